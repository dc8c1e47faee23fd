/*
 * Runs one command line through the system's interpreter and returns what it printed as code page
 * 437 text. runShellCommand gives the child a pipe for both output streams, drains it, waits for
 * the process and only then looks at files. copyNames recognises a copy with two names, and
 * checkCopy compares source and target byte by byte. A target on drive C that differs turns the
 * result into a write failure with its cause; an equal one is flushed to disk.
 */
#include "platform/windows/shell.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/ascii.hpp"
#include "platform/windows/errors.hpp"
#include "platform/windows/text.hpp"

namespace platform::windows {
namespace {

// The words are views into line, not copies, so line must outlive them. Runs of blanks and tabs
// separate words, and trailing blanks add none.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

bool onDriveC(std::string_view name) {
    // C:X.TXT, c:\x.txt and \x.txt count as drive C; a bare X.TXT or a:\x.txt does not, so a copy
    // to such a target is left unchecked.
    return (name.size() >= 2 && name[1] == ':' && lowerAscii(name[0]) == 'c') ||
           (!name.empty() && (name[0] == '\\' || name[0] == '/'));
}

// The whole contents of a file, or nothing when it cannot be read.
std::optional<std::string> contents(const std::filesystem::path& path) {
    FileError error = FileError::None;
    FileReader reader = FileReader::openRegular(path, error);
    if (!reader.isOpen()) {
        return std::nullopt;
    }
    std::string all;
    std::array<char, 16384> chunk{};
    long n = 0;
    while ((n = reader.read(chunk, error)) > 0) {
        all.append(chunk.data(), static_cast<std::size_t>(n));
    }
    // n below 0 is a read error and drops what was read so far; an empty file gives an empty
    // string, which is not the same as nothing.
    return n < 0 ? std::nullopt : std::optional<std::string>(std::move(all));
}

// The interpreter's copy stays in the system's cache: a restart must find it on the disk.
void flushToDisk(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(file);
        CloseHandle(file);
    }
}

// Why a file cannot be written: the error that opening it for writing gives.
FileError writeError(const std::filesystem::path& path) {
    if (isDirectory(path) || writeProtected(path)) {
        return FileError::AccessError;
    }
    // OPEN_ALWAYS also tries to create an absent target, so a failure to create is reported too.
    // Contents already there are not cut.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return fileErrorFromWin32(GetLastError());
    }
    CloseHandle(file);
    // The file opens for writing after all, so the failure is put down to the device.
    return FileError::DeviceIo;
}

// A copy onto drive C that left the target without the source's bytes failed to write.
void checkCopy(const CopyNames& names, const std::filesystem::path& driveC, CommandResult& result) {
    if (!onDriveC(names.target)) {
        return;
    }
    const DosPath source = resolveDosName(names.source, driveC);
    const DosPath target = resolveDosName(names.target, driveC);
    const auto from = source.error == FileError::None ? contents(source.path) : std::nullopt;
    if (!from) {
        result.outcome = CommandOutcome::Failed;  // nothing to copy: the copy had no effect
        return;
    }
    const auto to = target.error == FileError::None ? contents(target.path) : std::nullopt;
    if (to && *to == *from) {
        flushToDisk(target.path);
        return;
    }
    result.outcome = CommandOutcome::WriteFailed;
    result.failedName = names.target;
    // A name that did not resolve has its own error; target.path is tried only when there was
    // none.
    result.error = target.error != FileError::None ? target.error : writeError(target.path);
}

std::wstring interpreter() {
    const wchar_t* named = _wgetenv(L"COMSPEC");
    return named != nullptr && *named != L'\0' ? std::wstring(named)
                                               : std::wstring(L"\\COMMAND.COM");
}

// Reads everything the interpreter writes until it and every program it started are done.
std::string drain(HANDLE pipe) {
    std::string out;
    std::array<char, 4096> chunk{};
    DWORD n = 0;
    while (ReadFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr) && n > 0) {
        out.append(chunk.data(), n);
    }
    return out;
}

}  // namespace

std::optional<CopyNames> copyNames(std::string_view line) {
    const auto all = words(line);
    if (all.empty() || !equalsIgnoreCase(all.front(), "copy")) {
        return std::nullopt;
    }
    std::vector<std::string_view> names;
    for (std::size_t i = 1; i < all.size(); ++i) {
        const std::string_view word = all[i];
        if (word.front() == '>' || word.front() == '<') {
            // ">nul" carries its file name, while ">" or ">>" alone is followed by it, so one more
            // word is skipped.
            if (word.find_first_not_of("<>") == std::string_view::npos) {
                ++i;  // "> file": the name is the next word
            }
            continue;
        }
        if (word.front() != '/') {
            names.push_back(word);
        }
    }
    // copy /b a.txt c:\b.txt > nul leaves two names, a.txt and c:\b.txt; one name or three give
    // nothing and go unchecked.
    if (names.size() != 2) {
        return std::nullopt;
    }
    return CopyNames{std::string(names[0]), std::string(names[1])};
}

CommandResult runShellCommand(std::string_view line, const std::filesystem::path& driveC) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        return CommandResult("", CommandOutcome::Failed);
    }
    // inherit made both ends inheritable; the child must get only the writing one.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Reading NUL gives end of file at once, so a command that asks for input does not wait.
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &inherit, OPEN_EXISTING, 0, nullptr);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    const std::wstring program = interpreter();
    std::wstring commandLine = L"\"" + program + L"\" /C " + wideFromCp437(line);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    // Taken before the CloseHandle calls below, which may change the last error.
    const DWORD startError = started ? 0 : GetLastError();
    // While this end stayed open here, drain would never see the pipe end.
    CloseHandle(writeEnd);  // the interpreter holds the only writing end now
    if (nul != INVALID_HANDLE_VALUE) {
        CloseHandle(nul);
    }
    if (!started) {
        CloseHandle(readEnd);
        const bool missing =
            startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND;
        return CommandResult(
            missing ? "Bad command or file name\r\n" : "Program too big to fit in memory\r\n",
            CommandOutcome::Failed);
    }
    CloseHandle(process.hThread);
    // The pipe is emptied before the wait: a child with more output than the pipe holds would
    // block, and both processes would wait for each other.
    CommandResult result(cp437FromOem(drain(readEnd)), CommandOutcome::Done);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    if (const auto names = copyNames(line)) {
        checkCopy(*names, driveC, result);
    }
    return result;
}

}  // namespace platform::windows
