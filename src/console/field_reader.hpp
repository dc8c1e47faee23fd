#pragma once
// Sequential reading of a text file, with Ctrl-Z as its end, and the field rule every text
// file is read with.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.hpp"

namespace console {

class TextReader {
public:
    // Refill: reads up to buffer.size() bytes, returns the count (0 at the end of the data),
    // or -1 and sets the error.
    using Refill = std::function<long(std::span<char>, platform::FileError&)>;

    explicit TextReader(Refill refill);
    static TextReader fromString(std::string data);

    // The next byte, or nothing at the end of the data or at a Ctrl-Z.
    std::optional<unsigned char> peek();
    std::optional<unsigned char> get();
    bool atEnd() { return !peek().has_value(); }
    // The bytes buffered from the current position on, refilling when none are left; empty at
    // the end of the data or at a Ctrl-Z. advance() moves over the first n of them.
    std::string_view buffered();
    void advance(std::size_t n) { pos_ += n; }
    // The data's size in all, when known: a field found to be large is then given its room at
    // once instead of growing (and being copied) step by step.
    void expectSize(std::size_t total) { expected_ = total; }
    // How many bytes are still to come by that size, from the current position on.
    std::size_t expectedRest() const;
    // The error that stopped the last refill, if any.
    platform::FileError error() const { return error_; }

private:
    bool fill();

    Refill refill_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;  // the data is buffer_[pos_, end_)
    std::size_t filled_ = 0;    // bytes refilled in all
    std::size_t expected_ = 0;  // the data's size in all, 0 when not known
    bool ended_ = false;  // the data has ended, or a Ctrl-Z was met
    platform::FileError error_ = platform::FileError::None;
};

// Reads the next comma- or quote-delimited field. Nothing when only blanks stand before the
// end of the file.
std::optional<std::string> readField(TextReader& reader);
// Moves over the next field as readField reads it, without keeping its text; false where
// readField gives nothing.
bool skipField(TextReader& reader);

}  // namespace console
