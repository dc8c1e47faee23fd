// The program's entry point: the arguments are bytes, as the system gives them.

#include "platform/entry.hpp"

#include <string_view>
#include <vector>

#include "text/byte_scan.hpp"

int main(int argc, char** argv) {
    console::allowAvx2(console::compilerSaysAvx2());
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return programMain(arguments);
}
