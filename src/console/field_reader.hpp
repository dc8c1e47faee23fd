#pragma once
// Sequential reading of a text file, with Ctrl-Z as its end, and the field rule every text
// file is read with.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
    // Moves to p, a place in the bytes buffered() or their end.
    void advanceTo(const char* p) { pos_ = static_cast<std::size_t>(p - buffer_.data()); }
    // The first comma, carriage return, line feed or NUL at or after p, a place in the bytes
    // buffered(), or their end: where the text of an unquoted field stops. Found from marks
    // made when the bytes were buffered.
    const char* findStop(const char* p) const;
    // The data's size in all, when known: a field found to be large is then given its room at
    // once instead of growing (and being copied) step by step.
    void expectSize(std::size_t total) { expected_ = total; }
    // How many bytes are still to come by that size, from the current position on.
    std::size_t expectedRest() const;
    // The error that stopped the last refill, if any.
    platform::FileError error() const { return error_; }

  private:
    bool fill();
    void mark();

    Refill refill_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;               // the data is buffer_[pos_, end_)
    std::vector<std::uint64_t> marks_;  // findStop's bytes in buffer_[0, end_), a bit each
    std::size_t filled_ = 0;            // bytes refilled in all
    std::size_t expected_ = 0;          // the data's size in all, 0 when not known
    bool ended_ = false;                // the data has ended, or a Ctrl-Z was met
    platform::FileError error_ = platform::FileError::None;
};

// Reads the next comma- or quote-delimited field. Nothing when only blanks stand before the
// end of the file.
std::optional<std::string> readField(TextReader& reader);
// The same into text, which it replaces; the string's room is kept, so a caller reading field
// after field into one string allocates nothing for short fields. False where readField gives
// nothing (text is then empty).
bool readField(TextReader& reader, std::string& text);
// Moves over the next field as readField reads it, without keeping its text; false where
// readField gives nothing.
bool skipField(TextReader& reader);

}  // namespace console
