// The program's entry point. Windows passes the arguments as UTF-16: taken on as UTF-8, so
// that no name outside the system's ANSI code page is lost.

#include "platform/entry.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

int wmain(int argc, wchar_t** argv) {
    console::allowAvx2(console::compilerSaysAvx2());
    std::vector<std::string> utf8;
    for (int i = 1; i < argc; ++i) {
        const std::u8string text = std::filesystem::path(argv[i]).u8string();
        utf8.emplace_back(text.begin(), text.end());
    }
    const std::vector<std::string_view> arguments(utf8.begin(), utf8.end());
    return programMain(arguments);
}
