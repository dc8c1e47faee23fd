#pragma once
// Decodes the bytes a terminal sends for keystrokes into PC keystrokes: first the sequences
// the terminal's terminfo entry names, then the built-in table (xterm, VT220, rxvt and
// Linux-console forms), and UTF-8 characters. Bytes are pushed one at a time, so a sequence
// split over several reads decodes the same as one read whole.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace terminal {

// How long a lone Esc waits for the rest of a sequence before it is the Esc key, unless
// ESCDELAY (milliseconds, as curses reads it) says otherwise; at most kMaxEscWaitMs.
constexpr int kEscTimeoutMs = 50;
constexpr int kMaxEscWaitMs = 10000;

enum class Progress : std::uint8_t {
    None,      // nothing came of the byte: it ended a sequence that is dropped
    Partial,   // the byte began or continued a sequence that is not complete
    Complete,  // one input or more are ready to take
};

// A sequence read and dropped whole: a key the PC keyboard has no form for (Shift with an
// arrow, the keypad's 5 with NumLock off).
inline constexpr platform::Key kNoKey{};

// A key sequence the terminal's own description names.
struct TerminalKey {
    std::string bytes;
    platform::Key key;
};

// The wait after a lone Esc for ESCDELAY's value (empty or not a number: the default).
int escWaitMs(std::string_view escdelay);

// Sequences a kind of terminal sends that its terminfo entry does not name and that mean
// another key elsewhere, so that they are no part of the built-in table: st's keys with its
// keypad numeric, PuTTY's Ctrl+arrows (the arrow in the other cursor-key mode, so it depends
// on whether keypad transmit put the cursor keys in application mode), alacritty's keypad
// Enter.
std::vector<TerminalKey> familyKeys(std::string_view term, bool applicationCursorKeys);

class KeyDecoder {
  public:
    // The terminal's sequences, looked up before the built-in table.
    void setTerminalKeys(std::vector<TerminalKey> keys) { terminalKeys_ = std::move(keys); }
    // The 8-bit controls CSI (0x9B) and SS3 (0x8F) begin sequences (not in a UTF-8 locale,
    // where such bytes belong to characters).
    void setEightBitControls(bool on) { eightBit_ = on; }
    Progress add(std::uint8_t byte);
    // No more bytes came in time: a lone Esc becomes the Esc key, a half sequence is dropped,
    // half a character is unmappable.
    Progress timeout();
    // A sequence or character has begun and waits for more bytes.
    bool pending() const { return state_ != State::Ground || !matching_.empty(); }
    // The next decoded input, in arrival order.
    std::optional<platform::Input> take();
    bool ready() const { return !ready_.empty(); }
    // Drops the pending sequence and every input not yet taken.
    void reset();

  private:
    enum class State : std::uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };

    void escapes(int count) {
        for (int i = 0; i < count; ++i) {
            emitKey(platform::ordinary(0x1B));
        }
    }

    // Feeds the byte to the terminal's sequences; false when it goes to the built-in decoder.
    bool matchTerminal(std::uint8_t byte);
    void builtIn(std::uint8_t byte);
    void ground(std::uint8_t byte);
    void escape(std::uint8_t byte);
    // Both the CSI and the SS3 sequences: parameters, then one final byte.
    void sequence(std::uint8_t byte);
    void utf8(std::uint8_t byte);
    void startUtf8(std::uint8_t lead);
    void finishSequence(char final);
    void emit(platform::Input input) { ready_.push_back(input); }
    void emitKey(platform::Key key) {
        if (key != kNoKey) {
            emit(platform::Input{platform::InputKind::Key, key});
        }
    }

    State state_ = State::Ground;
    std::string params_;          // parameter bytes of the sequence so far
    bool overlong_ = false;       // more parameter bytes than any key has: dropped at its end
    bool altEscape_ = false;      // in Escape: an Esc came before this one (Alt with a sequence)
    bool alt_ = false;            // the sequence or character came after Alt's Esc
    std::string utf8_;            // the bytes of the character so far
    std::size_t utf8Length_ = 0;  // how many it has, from its first byte
    std::deque<platform::Input> ready_;
    std::vector<TerminalKey> terminalKeys_;
    std::string matching_;  // bytes that begin one of the terminal's sequences
    bool eightBit_ = false;
};

}  // namespace terminal
