#include "console/field_reader.hpp"

#include <cstring>
#include <utility>

#include "console/byte_scan.hpp"

namespace console {

namespace {

constexpr std::size_t kRefillSize = 64 * 1024;
constexpr char kCtrlZ = 26;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCr = 13;
constexpr unsigned char kBlank = ' ';
constexpr unsigned char kQuote = '"';

// A field that grows past this size is given room for the rest of the data at once.
constexpr std::size_t kLargeField = 1 << 20;

// Keeps a large field from growing by doubling, which copies it and for a moment holds it
// twice over; the room left unused at the end is given back.
struct FieldRoom {
    bool reserved = false;
    void grow(std::string& text, const TextReader& reader) {
        if (!reserved && text.size() >= kLargeField) {
            reserved = true;
            text.reserve(text.size() + reader.expectedRest());
        }
    }
    void finish(std::string& text) const {
        if (reserved && text.capacity() / 2 > text.size()) {
            text.shrink_to_fit();
        }
    }
};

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
template <bool keep>
std::string readQuoted(TextReader& reader) {
    std::string text;
    FieldRoom room;
    for (std::string_view bytes = reader.buffered(); !bytes.empty(); bytes = reader.buffered()) {
        const char* stop = findAnyOf<'"', '\0'>(bytes.data(), bytes.data() + bytes.size());
        if constexpr (keep) {
            room.grow(text, reader);
            text.append(bytes.data(), stop);
        }
        const auto taken = static_cast<std::size_t>(stop - bytes.data());
        if (taken == bytes.size()) {
            reader.advance(taken);
            continue;
        }
        reader.advance(taken + 1);
        if (*stop == '"') {
            break;
        }
    }
    room.finish(text);
    skipBlanks(reader);
    auto next = reader.peek();
    if (next == ',') {
        reader.get();
    } else if (next == kCr) {
        reader.get();
        skipLineFeed(reader);
    }
    return text;
}

// Where an unquoted field stands in its kept characters (those left once NULs and line feeds
// are dropped): before the first that is neither a blank nor a tab; in ordinary text; after a
// quote that came first, up to the closing quote; after that closing quote, where nothing more
// is kept.
enum class Kept : unsigned char { Lead, Text, Quoted, Closed };

// The first byte at or after p at which the field's state changes or the field ends.
const char* nextStop(Kept state, const char* p, const char* end) {
    switch (state) {
        case Kept::Lead:
            return p;
        case Kept::Text:
            return findAnyOf<',', '\r', '\n', '\0'>(p, end);
        case Kept::Quoted:
            return findAnyOf<',', '\r', '\n', '\0', '"'>(p, end);
        case Kept::Closed:
            return findAnyOf<',', '\r', '\n'>(p, end);
    }
    return end;
}

bool endsOrDrops(char c) { return c == ',' || c == '\r' || c == '\n' || c == '\0'; }

// The field as kept: trailing blanks go, except after a closing quote.
std::string finishUnquoted(std::string text, Kept state, const FieldRoom& room) {
    if (state != Kept::Closed) {
        text.erase(text.find_last_not_of(' ') + 1);
    }
    room.finish(text);
    return text;
}

// The text is built in one string as it is read, trimmed while it grows and at the end in
// place, so a field is never copied a second time.
template <bool keep>
std::string readUnquoted(TextReader& reader) {
    std::string text;
    FieldRoom room;
    Kept state = Kept::Lead;
    for (std::string_view bytes = reader.buffered(); !bytes.empty(); bytes = reader.buffered()) {
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        auto used = [&] { return static_cast<std::size_t>(p - bytes.data()); };
        while (p < end) {
            if (state == Kept::Lead) {
                while (p < end && (*p == ' ' || *p == '\t')) {
                    ++p;
                }
                if (p == end) {
                    break;
                }
                if (*p == '"') {
                    ++p;
                    state = Kept::Quoted;
                    continue;
                }
                if (!endsOrDrops(*p)) {
                    state = Kept::Text;
                }
            }
            const char* stop = nextStop(state, p, end);
            if (keep && (state == Kept::Text || state == Kept::Quoted)) {
                room.grow(text, reader);
                text.append(p, stop);
            }
            p = stop;
            if (p == end) {
                break;
            }
            const char c = *p++;
            if (c == ',' || c == '\r') {
                reader.advance(used());
                if (c == '\r') {
                    skipLineFeed(reader);
                }
                return finishUnquoted(std::move(text), state, room);
            }
            if (c == '\n') {
                // A line feed does not end the field; it takes a carriage return after it along.
                if (p == end) {
                    break;  // the carriage return is looked for after the refill
                }
                if (*p == '\r') {
                    ++p;
                }
            } else if (c == '"') {
                state = Kept::Closed;
            }
            // A NUL is dropped.
        }
        reader.advance(used());
        if (p > bytes.data() && p[-1] == '\n' && p == end && reader.peek() == kCr) {
            reader.get();
        }
    }
    return finishUnquoted(std::move(text), state, room);
}

}  // namespace

TextReader::TextReader(Refill refill) : refill_(std::move(refill)) {}

TextReader TextReader::fromString(std::string data) {
    TextReader reader([](std::span<char>, platform::FileError&) -> long { return 0; });
    reader.buffer_ = std::move(data);
    reader.end_ = reader.buffer_.size();
    if (const void* z = std::memchr(reader.buffer_.data(), kCtrlZ, reader.end_)) {
        reader.end_ = static_cast<std::size_t>(static_cast<const char*>(z) - reader.buffer_.data());
        reader.ended_ = true;
    }
    return reader;
}

bool TextReader::fill() {
    if (ended_) {
        return false;
    }
    buffer_.resize(kRefillSize);
    pos_ = 0;
    end_ = 0;
    platform::FileError error = platform::FileError::None;
    long count = refill_(std::span<char>(buffer_.data(), buffer_.size()), error);
    if (count <= 0) {
        if (count < 0) {
            error_ = error == platform::FileError::None ? platform::FileError::DeviceIo : error;
        }
        buffer_.clear();
        buffer_.shrink_to_fit();
        ended_ = true;
        return false;
    }
    end_ = static_cast<std::size_t>(count);
    filled_ += end_;
    // Nothing after a Ctrl-Z is ever read: the data ends there.
    if (const void* z = std::memchr(buffer_.data(), kCtrlZ, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(z) - buffer_.data());
        ended_ = true;
    }
    return end_ > 0;
}

std::size_t TextReader::expectedRest() const {
    const std::size_t rest = end_ - pos_;
    return expected_ > filled_ ? expected_ - filled_ + rest : rest;
}

std::string_view TextReader::buffered() {
    if (pos_ >= end_ && !fill()) {
        return {};
    }
    return std::string_view(buffer_.data() + pos_, end_ - pos_);
}

std::optional<unsigned char> TextReader::peek() {
    if (pos_ >= end_ && !fill()) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

std::optional<unsigned char> TextReader::get() {
    auto c = peek();
    if (c) {
        ++pos_;
    }
    return c;
}

namespace {

template <bool keep>
std::optional<std::string> nextField(TextReader& reader) {
    skipBlanks(reader);
    auto first = reader.peek();
    if (!first) {
        return std::nullopt;
    }
    if (*first == kQuote) {
        reader.get();
        return readQuoted<keep>(reader);
    }
    return readUnquoted<keep>(reader);
}

}  // namespace

std::optional<std::string> readField(TextReader& reader) { return nextField<true>(reader); }

bool skipField(TextReader& reader) { return nextField<false>(reader).has_value(); }

}  // namespace console
