/*
 * Copies the process's environment block into a list of code page 437 strings and frees it;
 * without a block the list is empty.
 */
#include "platform/windows/environment.hpp"

#include <windows.h>

#include <cwchar>

#include "platform/windows/text.hpp"

namespace platform::windows {

std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr) {
        return entries;
    }
    // An empty string ends the block.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        if (*entry != L'=') {
            entries.push_back(cp437FromWide(entry));
        }
    }
    FreeEnvironmentStringsW(block);
    return entries;
}

}  // namespace platform::windows
