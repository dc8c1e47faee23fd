#include "console/field_reader.hpp"

#include <utility>

namespace console {

namespace {

constexpr std::size_t kRefillSize = 64 * 1024;
constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kNul = 0;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr unsigned char kBlank = ' ';
constexpr unsigned char kQuote = '"';
constexpr unsigned char kComma = ',';

void skipBlanks(TextReader& reader) {
    while (reader.peek() == kBlank) {
        reader.get();
    }
}

// Consumes a line feed directly after a carriage return already read.
void skipLineFeed(TextReader& reader) {
    if (reader.peek() == kLf) {
        reader.get();
    }
}

// After the opening quote: everything up to the closing quote, which is consumed, then the
// separator that follows it.
std::string readQuoted(TextReader& reader) {
    std::string text;
    while (auto c = reader.get()) {
        if (*c == kQuote) {
            break;
        }
        if (*c != kNul) {
            text.push_back(static_cast<char>(*c));
        }
    }
    skipBlanks(reader);
    auto next = reader.peek();
    if (next == kComma) {
        reader.get();
    } else if (next == kCr) {
        reader.get();
        skipLineFeed(reader);
    }
    return text;
}

std::string readUnquoted(TextReader& reader) {
    std::string text;
    while (auto c = reader.get()) {
        if (*c == kComma) {
            break;
        }
        if (*c == kCr) {
            skipLineFeed(reader);
            break;
        }
        if (*c == kLf) {
            // A line feed does not end the field; it takes a carriage return after it along.
            if (reader.peek() == kCr) {
                reader.get();
            }
            continue;
        }
        if (*c != kNul) {
            text.push_back(static_cast<char>(*c));
        }
    }

    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    std::size_t last = text.find_last_not_of(' ');
    std::string_view kept(text.data() + first, last + 1 - first);
    if (static_cast<unsigned char>(kept.front()) == kQuote) {
        kept.remove_prefix(1);
        kept = kept.substr(0, kept.find('"'));
    }
    return std::string(kept);
}

}  // namespace

TextReader::TextReader(Refill refill) : refill_(std::move(refill)) {}

TextReader TextReader::fromString(std::string data) {
    TextReader reader([](std::span<char>, platform::FileError&) -> long { return 0; });
    reader.buffer_ = std::move(data);
    return reader;
}

bool TextReader::fill() {
    if (ended_) {
        return false;
    }
    buffer_.resize(kRefillSize);
    pos_ = 0;
    platform::FileError error = platform::FileError::None;
    long count = refill_(std::span<char>(buffer_.data(), buffer_.size()), error);
    if (count <= 0) {
        if (count < 0) {
            error_ = error == platform::FileError::None ? platform::FileError::DeviceIo : error;
        }
        buffer_.clear();
        ended_ = true;
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(count));
    return true;
}

std::optional<unsigned char> TextReader::peek() {
    if (pos_ >= buffer_.size() && !fill()) {
        return std::nullopt;
    }
    auto c = static_cast<unsigned char>(buffer_[pos_]);
    if (c == kCtrlZ) {
        // Nothing after a Ctrl-Z is ever read, so the rest of the data is dropped.
        ended_ = true;
        buffer_.clear();
        pos_ = 0;
        return std::nullopt;
    }
    return c;
}

std::optional<unsigned char> TextReader::get() {
    auto c = peek();
    if (c) {
        ++pos_;
    }
    return c;
}

std::optional<std::string> readField(TextReader& reader) {
    skipBlanks(reader);
    auto first = reader.peek();
    if (!first) {
        return std::nullopt;
    }
    if (*first == kQuote) {
        reader.get();
        return readQuoted(reader);
    }
    return readUnquoted(reader);
}

}  // namespace console
