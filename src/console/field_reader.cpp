#include "console/field_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "text/byte_scan.hpp"

namespace console {

namespace {

constexpr std::size_t kRefillSize = 64 * 1024;
// A file known to be small is read into a buffer this small: the menu's file, a few hundred
// bytes, then costs no fresh pages of memory.
constexpr std::size_t kSmallRefill = 4 * 1024;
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
void readQuoted(TextReader& reader, std::string& text) {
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
}

// Where an unquoted field stands in its kept characters (those left once NULs and line feeds
// are dropped): before the first that is neither a blank nor a tab; in ordinary text; after a
// quote that came first, up to the closing quote; after that closing quote, where nothing more
// is kept.
enum class Kept : unsigned char { Lead, Text, Quoted, Closed };

// The first byte at or after p at which the field's state changes or the field ends.
[[gnu::always_inline]] inline const char* nextStop(const TextReader& reader, Kept state,
                                                   const char* p, const char* end) {
    switch (state) {
        case Kept::Lead:
            return p;
        case Kept::Text:
            return reader.findStop(p);
        case Kept::Quoted:
            return findAnyOf<',', '\r', '\n', '\0', '"'>(p, end);
        case Kept::Closed:
            return findAnyOf<',', '\r', '\n'>(p, end);
    }
    return end;
}

bool endsOrDrops(char c) {
    return c == ',' || c == '\r' || c == '\n' || c == '\0';
}

// The field as kept: trailing blanks go, except after a closing quote.
void finishUnquoted(std::string& text, Kept state, const FieldRoom& room) {
    if (state != Kept::Closed) {
        text.erase(text.find_last_not_of(' ') + 1);
    }
    room.finish(text);
}

// The text is built in one string as it is read, trimmed while it grows and at the end in
// place, so a field is never copied a second time.
template <bool keep>
void readUnquoted(TextReader& reader, std::string& text) {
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
            const char* stop = nextStop(reader, state, p, end);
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
                finishUnquoted(text, state, room);
                return;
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
    finishUnquoted(text, state, room);
}

// The common field taken straight from the buffer: unquoted, with its comma or carriage return
// among the bytes buffered and no line feed or NUL before it. False, with nothing moved over,
// for any other field: the full rules then read it from the start.
template <bool keep>
bool readPlain(TextReader& reader, std::string& text) {
    const std::string_view bytes = reader.buffered();
    if (bytes.empty()) {
        return false;
    }
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Blanks and tabs are not stops: the search need not wait for them to be passed over.
    const char* stop = reader.findStop(p);
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    if (p == end || *p == '"' || endsOrDrops(*p)) {
        return false;
    }
    if (stop == end || *stop == '\n' || *stop == '\0') {
        return false;
    }
    if constexpr (keep) {
        const char* last = stop;
        while (last[-1] == ' ') {  // stops at p, which is not a blank
            --last;
        }
        text.append(p, last);
    }
    const bool lineEnd = *stop++ == '\r';
    if (lineEnd && stop < end && *stop == '\n') {
        ++stop;
    }
    reader.advanceTo(stop);
    if (lineEnd && stop == end) {
        skipLineFeed(reader);
    }
    return true;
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
    reader.mark();
    return reader;
}

void TextReader::mark() {
    marks_.resize((end_ + 63) / 64);
    markAnyOf<',', '\r', '\n', '\0'>(buffer_.data(), end_, marks_.data());
}

const char* TextReader::findStop(const char* p) const {
    const char* const base = buffer_.data();
    const auto at = static_cast<std::size_t>(p - base);
    if (at >= end_) {
        return base + end_;
    }
    std::size_t word = at / 64;
    std::uint64_t bits = marks_[word] & ~std::uint64_t{0} << at % 64;
    while (bits == 0) {
        if (++word == marks_.size()) {
            return base + end_;
        }
        bits = marks_[word];
    }
    return base + (word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

[[gnu::noinline]] bool TextReader::fill() {
    if (ended_) {
        return false;
    }
    // What is still to come and one byte over, so that the end is found by the same refill;
    // data of no known size, and a file that has grown past its size, in full refills.
    const std::size_t rest =
        expected_ != 0 && expected_ >= filled_ ? expected_ - filled_ + 1 : kRefillSize;
    buffer_.resize(std::clamp(rest, kSmallRefill, kRefillSize));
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
    mark();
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

// Any field, by the full rules; out of line, so that the plain path stays small.
template <bool keep>
[[gnu::noinline]] bool readByRules(TextReader& reader, std::string& text) {
    skipBlanks(reader);
    auto first = reader.peek();
    if (!first) {
        return false;
    }
    if (*first == kQuote) {
        reader.get();
        readQuoted<keep>(reader, text);
    } else {
        readUnquoted<keep>(reader, text);
    }
    return true;
}

template <bool keep>
bool nextField(TextReader& reader, std::string& text) {
    text.clear();
    return readPlain<keep>(reader, text) || readByRules<keep>(reader, text);
}

}  // namespace

bool readField(TextReader& reader, std::string& text) {
    return nextField<true>(reader, text);
}

std::optional<std::string> readField(TextReader& reader) {
    std::string text;
    if (!readField(reader, text)) {
        return std::nullopt;
    }
    return text;
}

bool skipField(TextReader& reader) {
    std::string unused;
    return nextField<false>(reader, unused);
}

}  // namespace console
