#include "platform/process.hpp"

#include <windows.h>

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

// The program's own text on Windows (arguments, the variables the options set) is UTF-8.
std::wstring widen(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), length);
    return out;
}

std::string narrow(std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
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
    SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str());
}

std::string variable(const char* name) {
    const wchar_t* value = _wgetenv(widen(name).c_str());
    return value != nullptr ? narrow(value) : std::string();
}

std::string localeText(std::string_view text) {
    const std::wstring wide = wideFromCp437(text);
    const UINT codePage = outputCodePage();
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::filesystem::path argumentPath(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

std::string argumentText(const std::string& argument) {
    const std::wstring wide = widen(argument);
    const int size = static_cast<int>(wide.size());
    const UINT codePage = outputCodePage();
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::string startRestartProgram(const std::string& program, int slot) {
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
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    std::fflush(nullptr);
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
