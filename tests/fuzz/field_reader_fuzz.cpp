// Arbitrary file contents through the field reader: it always ends, never returns a NUL or a
// Ctrl-Z, and reading in one piece or byte by byte gives the same fields.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/field_reader.hpp"

namespace {

std::vector<std::string> fields(console::TextReader reader, std::size_t limit) {
    std::vector<std::string> out;
    while (!reader.atEnd()) {
        auto field = console::readField(reader);
        if (!field) {
            break;
        }
        out.push_back(std::move(*field));
        if (out.size() > limit) {
            std::abort();  // more fields than bytes: the reader did not move on
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto whole = fields(console::TextReader::fromString(bytes), size + 1);

    std::size_t pos = 0;
    console::TextReader trickle([&](std::span<char> buffer, platform::FileError&) -> long {
        if (pos >= bytes.size() || buffer.empty()) {
            return 0;
        }
        buffer[0] = bytes[pos++];
        return 1;
    });
    if (fields(std::move(trickle), size + 1) != whole) {
        std::abort();
    }
    for (const std::string& field : whole) {
        if (field.find('\0') != std::string::npos || field.find('\x1a') != std::string::npos ||
            field.size() > size) {
            std::abort();
        }
    }
    return 0;
}
