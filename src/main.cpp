// bootmenu: a full-screen menu of twenty boot configurations.

#include <cstdio>
#include <memory>
#include <string>

#include "menu/program.hpp"
#include "platform/posix/posix_platform.hpp"

int main() {
    std::string error;
    const std::unique_ptr<platform::PosixPlatform> machine = platform::PosixPlatform::open(error);
    if (!machine) {
        std::fprintf(stderr, "bootmenu: %s\n", error.c_str());
        return 2;
    }
    return menu::runProgram(*machine);
}
