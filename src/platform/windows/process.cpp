#include "platform/process.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/text.hpp"

namespace platform {
namespace {

using windows::cp437FromWide;
using windows::wideFromCp437;

// The program's own text on Windows (arguments, the variables the options set, its output
// before it is written) is UTF-8.
using windows::utf8FromWide;
using windows::wideFromUtf8;
std::wstring widen(const std::string& text) {
    return wideFromUtf8(text);
}

// The argument as the C runtime splits a command line: quoted, with backslashes before a
// quote doubled.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. One before a
        // quote becomes three (1 * 2 + 1), two for itself and one for the quote; one before a
        // letter stays one.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::string lastErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    // FormatMessageW allocated the buffer, so it is freed here, once message holds a copy.
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : cp437FromWide(message);
}

// The console's output code page; the ANSI one without a console.
UINT outputCodePage() {
    const UINT codePage = GetConsoleOutputCP();
    return codePage != 0 ? codePage : GetACP();
}

}  // namespace

void setVariable(const char* name, const std::string& value) {
    // The C runtime keeps a copy of the environment, which _wgetenv() reads; it passes the
    // change on to the system's, which programs started later inherit.
    _wputenv_s(widen(name).c_str(), widen(value).c_str());
    // For an empty value the order matters: _wputenv_s removes the variable, then this call leaves
    // it defined but empty for child processes.
    SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}

std::string variable(const char* name) {
    const wchar_t* value = _wgetenv(widen(name).c_str());
    return value != nullptr ? utf8FromWide(value) : std::string();
}

std::string localeText(std::string_view text) {
    return utf8FromWide(wideFromCp437(text));
}

std::filesystem::path argumentPath(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

std::string argumentText(const std::string& argument) {
    return argument;
}

namespace {

// The system's error of the first write to a file or pipe that failed.
DWORD failedWrite = ERROR_SUCCESS;

int failedErrno = 0;

void writeBytes(std::FILE* stream, std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() &&
        failedWrite == ERROR_SUCCESS) {
        failedWrite = GetLastError();
        failedErrno = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void writeOutput(std::FILE* stream, std::string_view text) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // The console takes UTF-16 whatever its code page: every glyph as it is.
        std::fflush(stream);
        const std::wstring wide = wideFromUtf8(text);
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD n = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            if (!WriteConsoleW(handle, wide.data() + done, chunk, &n, nullptr) || n == 0) {
                break;
            }
            done += n;
        }
        return;
    }
    // A file or a pipe gets the console's output code page, as other console programs write
    // it; the ANSI one without a console.
    const UINT codePage = outputCodePage();
    if (codePage == CP_UTF8) {
        writeBytes(stream, text);
        return;
    }
    const std::wstring wide = wideFromUtf8(text);
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    writeBytes(stream, out);
}

int outputErrno() {
    return failedErrno;
}

bool outputReaderGone(int err) {
    // The C runtime reports a pipe closed at the far end without EPIPE
    // (EINVAL under Wine): the system's own error says it, kept from the write that failed.
    const DWORD why = failedWrite != ERROR_SUCCESS ? failedWrite : GetLastError();
    return err == EPIPE || why == ERROR_NO_DATA || why == ERROR_BROKEN_PIPE ||
           why == ERROR_PIPE_NOT_CONNECTED;
}

std::string startRestartProgram(const std::string& program, int slot) {
    // The quotes keep a path with spaces in one piece: C:\my tools\r.exe and slot 7 give "C:\my
    // tools\r.exe" 7. The string is not const because CreateProcessW may write into it.
    std::wstring line = quoted(widen(program)) + L" " + std::to_wstring(slot);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return lastErrorText(GetLastError());
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    std::fflush(nullptr);
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    std::exit(static_cast<int>(status));
}

ChildEnd runRestartProgram(const std::string& program, int slot) {
    std::wstring line = quoted(widen(program)) + L" " + std::to_wstring(slot);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    // A console's Ctrl+C and Ctrl+Break reach every process attached to it, the child too.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return {false, 0, lastErrorText(GetLastError())};
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return {true, static_cast<int>(status), {}};
}

}  // namespace platform
