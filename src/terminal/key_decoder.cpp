#include "terminal/key_decoder.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "text/cp437.hpp"

namespace terminal {

using platform::extended;
using platform::Input;
using platform::InputKind;
using platform::Key;
using platform::ordinary;
namespace cp437 = platform::cp437;
namespace scan = platform::scan;

namespace {

struct KeySequence {
    std::string_view bytes;
    Key key;
};

// The sequences in the form they are looked up in: modifier parameters are taken off first
// (CSI 1;5D is looked up as CSI D, CSI 5;2~ as CSI 5~), and rxvt's endings $ ^ @ become ~.
constexpr std::array kKeySequences{
    KeySequence{"\x1bOP", extended(scan::kF1)},  // xterm, VT100
    KeySequence{"\x1bOQ", extended(scan::kF2)},
    KeySequence{"\x1bOR", extended(scan::kF3)},
    KeySequence{"\x1bOS", extended(scan::kF4)},
    // xterm's modified F1..F4 (CSI 1;2P): only with a modifier, since the bare CSI P is
    // another key elsewhere (Delete in st, F4 in SCO keyboards); a terminal that sends it
    // for F1 names it in its terminfo entry.
    KeySequence{"\x1b[P", extended(scan::kF1)},
    KeySequence{"\x1b[Q", extended(scan::kF2)},
    KeySequence{"\x1b[R", extended(scan::kF3)},
    KeySequence{"\x1b[S", extended(scan::kF4)},
    KeySequence{"\x1bOT", extended(scan::kF5)},  // VT100+ keyboards (PuTTY): F5..F10 in SS3
    KeySequence{"\x1bOU", extended(scan::kF6)},
    KeySequence{"\x1bOV", extended(scan::kF7)},
    KeySequence{"\x1bOW", extended(scan::kF8)},
    KeySequence{"\x1bOY", extended(scan::kF10)},   // OX is the keypad's = below
    KeySequence{"\x1b[11~", extended(scan::kF1)},  // VT220, rxvt
    KeySequence{"\x1b[12~", extended(scan::kF2)},
    KeySequence{"\x1b[13~", extended(scan::kF3)},
    KeySequence{"\x1b[14~", extended(scan::kF4)},
    KeySequence{"\x1b[15~", extended(scan::kF5)},
    KeySequence{"\x1b[17~", extended(scan::kF6)},  // 16 is skipped by every terminal
    KeySequence{"\x1b[18~", extended(scan::kF7)},
    KeySequence{"\x1b[19~", extended(scan::kF8)},
    KeySequence{"\x1b[20~", extended(scan::kF9)},
    KeySequence{"\x1b[21~", extended(scan::kF10)},
    KeySequence{"\x1b[23~", extended(scan::kF11)},  // 22 is skipped as well
    KeySequence{"\x1b[24~", extended(scan::kF12)},
    // rxvt's and PuTTY's Shift+F3..F10 (Shift+F1 and F2 are F11 and F12 there).
    KeySequence{"\x1b[25~", extended(scan::kShiftF1 + 2)},
    KeySequence{"\x1b[26~", extended(scan::kShiftF1 + 3)},
    KeySequence{"\x1b[28~", extended(scan::kShiftF1 + 4)},
    KeySequence{"\x1b[29~", extended(scan::kShiftF1 + 5)},
    KeySequence{"\x1b[31~", extended(scan::kShiftF1 + 6)},
    KeySequence{"\x1b[32~", extended(scan::kShiftF1 + 7)},
    KeySequence{"\x1b[33~", extended(scan::kShiftF1 + 8)},
    KeySequence{"\x1b[34~", extended(scan::kShiftF1 + 9)},
    KeySequence{"\x1b[[A", extended(scan::kF1)},  // Linux console
    KeySequence{"\x1b[[B", extended(scan::kF2)},
    KeySequence{"\x1b[[C", extended(scan::kF3)},
    KeySequence{"\x1b[[D", extended(scan::kF4)},
    KeySequence{"\x1b[[E", extended(scan::kF5)},
    KeySequence{"\x1b[A", extended(scan::kUp)},
    KeySequence{"\x1b[B", extended(scan::kDown)},
    KeySequence{"\x1b[C", extended(scan::kRight)},
    KeySequence{"\x1b[D", extended(scan::kLeft)},
    KeySequence{"\x1bOA", extended(scan::kUp)},  // cursor keys in application mode
    KeySequence{"\x1bOB", extended(scan::kDown)},
    KeySequence{"\x1bOC", extended(scan::kRight)},
    KeySequence{"\x1bOD", extended(scan::kLeft)},
    KeySequence{"\x1b[a", kNoKey},  // rxvt's Shift+arrows: no PC key
    KeySequence{"\x1b[b", kNoKey},
    KeySequence{"\x1b[c", kNoKey},
    KeySequence{"\x1b[d", kNoKey},
    KeySequence{"\x1bOa", extended(scan::kCtrlUp)},  // rxvt's Ctrl+arrows
    KeySequence{"\x1bOb", extended(scan::kCtrlDown)},
    KeySequence{"\x1bOc", extended(scan::kCtrlRight)},
    KeySequence{"\x1bOd", extended(scan::kCtrlLeft)},
    KeySequence{"\x1b[1~", extended(scan::kHome)},  // VT220 Find, Linux console, screen
    KeySequence{"\x1b[7~", extended(scan::kHome)},  // rxvt
    KeySequence{"\x1b[H", extended(scan::kHome)},
    KeySequence{"\x1bOH", extended(scan::kHome)},
    KeySequence{"\x1b[4~", extended(scan::kEnd)},  // VT220 Select, Linux console, screen
    KeySequence{"\x1b[8~", extended(scan::kEnd)},  // rxvt
    KeySequence{"\x1b[F", extended(scan::kEnd)},
    KeySequence{"\x1bOF", extended(scan::kEnd)},
    KeySequence{"\x1b[2~", extended(scan::kIns)},
    KeySequence{"\x1b[3~", extended(scan::kDel)},
    KeySequence{"\x1b[5~", extended(scan::kPgUp)},
    KeySequence{"\x1b[6~", extended(scan::kPgDn)},
    KeySequence{"\x1b[Z", extended(scan::kShiftTab)},
    // The numeric keypad in application mode, which the program never sets but a terminal
    // may be left in: the keys of a PC keypad with NumLock off (the codes do not say whether
    // it is on), its signs and Enter. PuTTY sends its + key as the VT100 keypad's comma.
    KeySequence{"\x1bOM", ordinary('\r')},
    KeySequence{"\x1bOj", ordinary('*')},
    KeySequence{"\x1bOk", ordinary('+')},
    KeySequence{"\x1bOl", ordinary('+')},
    KeySequence{"\x1bOm", ordinary('-')},
    KeySequence{"\x1bOn", extended(scan::kDel)},
    KeySequence{"\x1bOo", ordinary('/')},
    KeySequence{"\x1bOp", extended(scan::kIns)},
    KeySequence{"\x1bOq", extended(scan::kEnd)},
    KeySequence{"\x1bOr", extended(scan::kDown)},
    KeySequence{"\x1bOs", extended(scan::kPgDn)},
    KeySequence{"\x1bOt", extended(scan::kLeft)},
    KeySequence{"\x1bOv", extended(scan::kRight)},
    KeySequence{"\x1bOw", extended(scan::kHome)},
    KeySequence{"\x1bOx", extended(scan::kUp)},
    KeySequence{"\x1bOy", extended(scan::kPgUp)},
    KeySequence{"\x1bOX", ordinary('=')},
    // The keypad's 5 with NumLock off (xterm, st, the Linux console, rxvt): no key on a PC.
    KeySequence{"\x1bOE", kNoKey},
    KeySequence{"\x1b[E", kNoKey},
    KeySequence{"\x1b[G", kNoKey},
    KeySequence{"\x1bOu", kNoKey},
};

// The sequences st sends while its keypad is in numeric mode, as the program leaves it (its
// other forms are xterm's), each with the key it stands for; Shift with a key is no PC key.
constexpr std::array kStNumericKeypad{
    KeySequence{"\x1b[P", extended(scan::kDel)},      // Delete
    KeySequence{"\x1b[M", extended(scan::kCtrlDel)},  // Ctrl+Delete
    KeySequence{"\x1b[2K", kNoKey},                   // Shift+Delete
    KeySequence{"\x1b[4h", extended(scan::kIns)},     // Insert
    KeySequence{"\x1b[L", extended(scan::kCtrlIns)},  // Ctrl+Insert
    KeySequence{"\x1b[4l", kNoKey},                   // Shift+Insert
    KeySequence{"\x1b[J", extended(scan::kCtrlEnd)},  // Ctrl+End
    KeySequence{"\x1b[K", kNoKey},                    // Shift+End
    KeySequence{"\x1b[2J", kNoKey},                   // Shift+Home
};

// PuTTY sends Ctrl with an arrow as the arrow in the other cursor-key mode, whatever entry
// it runs under (its default is xterm's). No other terminal sends those forms in that mode.
constexpr std::array kCtrlArrowsNormal{
    KeySequence{"\x1bOA", extended(scan::kCtrlUp)},
    KeySequence{"\x1bOB", extended(scan::kCtrlDown)},
    KeySequence{"\x1bOD", extended(scan::kCtrlLeft)},
    KeySequence{"\x1bOC", extended(scan::kCtrlRight)},
};
constexpr std::array kCtrlArrowsApplication{
    KeySequence{"\x1b[A", extended(scan::kCtrlUp)},
    KeySequence{"\x1b[B", extended(scan::kCtrlDown)},
    KeySequence{"\x1b[D", extended(scan::kCtrlLeft)},
    KeySequence{"\x1b[C", extended(scan::kCtrlRight)},
};

// alacritty's keypad Enter is a line feed, which is Ctrl+J elsewhere.
constexpr std::array kAlacrittyKeys{
    KeySequence{"\n", ordinary('\r')},
};

bool isFamily(std::string_view term, std::string_view family) {
    return term == family || (term.starts_with(family) && term[family.size()] == '-');
}

template <std::size_t N>
void addAll(std::vector<TerminalKey>& keys, const std::array<KeySequence, N>& table) {
    for (const auto& entry : table) {
        keys.push_back(TerminalKey{std::string(entry.bytes), entry.key});
    }
}

// The scan codes the PC keyboard reports for a key with Shift, Ctrl or Alt (0: no PC key).
// Where several are held, Alt counts before Ctrl and Ctrl before Shift, as on the PC.
struct ModifiedForms {
    std::uint8_t scan;
    std::uint8_t shift;
    std::uint8_t ctrl;
    std::uint8_t alt;
};
constexpr std::array kModifiedForms{
    ModifiedForms{scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11},
    ModifiedForms{scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12},
    ModifiedForms{scan::kUp, 0, scan::kCtrlUp, scan::kAltUp},
    ModifiedForms{scan::kDown, 0, scan::kCtrlDown, scan::kAltDown},
    ModifiedForms{scan::kLeft, 0, scan::kCtrlLeft, scan::kAltLeft},
    ModifiedForms{scan::kRight, 0, scan::kCtrlRight, scan::kAltRight},
    ModifiedForms{scan::kHome, 0, scan::kCtrlHome, scan::kAltHome},
    ModifiedForms{scan::kEnd, 0, scan::kCtrlEnd, scan::kAltEnd},
    ModifiedForms{scan::kPgUp, 0, scan::kCtrlPgUp, scan::kAltPgUp},
    ModifiedForms{scan::kPgDn, 0, scan::kCtrlPgDn, scan::kAltPgDn},
    ModifiedForms{scan::kIns, 0, scan::kCtrlIns, scan::kAltIns},
    ModifiedForms{scan::kDel, 0, scan::kCtrlDel, scan::kAltDel},
};

// Alt with a character: the scan code of the PC key that types it unshifted (0: none).
std::uint8_t altScan(std::uint8_t ch) {
    constexpr std::array<std::string_view, 4> kRows{"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                                    "zxcvbnm,./"};
    constexpr std::array<std::uint8_t, 4> kFirst{120, 16, 30, 44};
    if (ch >= 'A' && ch <= 'Z') {
        ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
    }
    if (ch == '\\') {
        return 43;
    }
    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const std::size_t at = kRows[row].find(static_cast<char>(ch));
        if (at != std::string_view::npos) {
            return static_cast<std::uint8_t>(kFirst[row] + at);
        }
    }
    return 0;
}

// The PC reports Ctrl+@ (Ctrl+2) as code 0 with this scan code.
constexpr std::uint8_t kCtrlAtScan = 3;

// No key sequence has more parameter bytes than this ("1;5" and the like).
constexpr std::size_t kMaxParams = 16;

constexpr std::uint8_t kEsc = 0x1B;

std::optional<Key> lookup(std::string_view bytes) {
    for (const auto& entry : kKeySequences) {
        if (entry.bytes == bytes) {
            return entry.key;
        }
    }
    return std::nullopt;
}

// xterm's modifier parameter is 1 plus the sum of Shift 1, Alt 2, Ctrl 4 and Meta 8 (taken
// as Alt). A modified key is never the plain key: without a PC form of its own it is none.
Key withModifier(Key key, int modifier) {
    if (modifier <= 1 || !key.extended()) {
        return key;
    }
    const int held = modifier - 1;
    const bool alt = (held & 10) != 0;
    const bool ctrl = (held & 4) != 0;
    if (key.scan >= scan::kF1 && key.scan <= scan::kF10) {
        const int base = alt ? scan::kAltF1 : ctrl ? scan::kCtrlF1 : scan::kShiftF1;
        return extended(static_cast<std::uint8_t>(base + key.scan - scan::kF1));
    }
    for (const auto& form : kModifiedForms) {
        if (form.scan == key.scan) {
            const std::uint8_t code = alt ? form.alt : ctrl ? form.ctrl : form.shift;
            return code != 0 ? extended(code) : kNoKey;
        }
    }
    return kNoKey;
}

// "1;5" as {1, 5}; an empty parameter counts as 1. Empty for anything but digits and ';'
// (private forms such as "?1" are no keys).
std::optional<std::vector<int>> numbers(std::string_view params) {
    std::vector<int> values;
    if (params.empty()) {
        return values;
    }
    values.push_back(0);
    bool empty = true;
    for (char c : params) {
        if (c == ';') {
            values.back() = empty ? 1 : values.back();
            values.push_back(0);
            empty = true;
        } else if (c >= '0' && c <= '9') {
            // No key has a parameter this large; the cap keeps a long run of digits in range.
            values.back() = std::min(values.back() * 10 + (c - '0'), 99999);
            empty = false;
        } else {
            return std::nullopt;
        }
    }
    values.back() = empty ? 1 : values.back();
    return values;
}

bool isFinal(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

std::vector<TerminalKey> familyKeys(std::string_view term, bool applicationCursorKeys) {
    std::vector<TerminalKey> keys;
    if (isFamily(term, "st") || isFamily(term, "stterm")) {
        addAll(keys, kStNumericKeypad);
    }
    if (applicationCursorKeys) {
        addAll(keys, kCtrlArrowsApplication);
    } else if (term.starts_with("putty")) {
        addAll(keys, kCtrlArrowsNormal);
    }
    if (isFamily(term, "alacritty")) {
        addAll(keys, kAlacrittyKeys);
    }
    return keys;
}

int escWaitMs(std::string_view escdelay) {
    if (escdelay.empty() || escdelay.size() > 6) {
        return kEscTimeoutMs;
    }
    int ms = 0;
    for (char c : escdelay) {
        if (c < '0' || c > '9') {
            return kEscTimeoutMs;
        }
        ms = ms * 10 + (c - '0');
    }
    return std::min(ms, kMaxEscWaitMs);
}

Progress KeyDecoder::add(std::uint8_t byte) {
    const std::size_t before = ready_.size();
    if (!matchTerminal(byte)) {
        builtIn(byte);
    }
    if (ready_.size() > before) {
        return Progress::Complete;
    }
    return pending() ? Progress::Partial : Progress::None;
}

bool KeyDecoder::matchTerminal(std::uint8_t byte) {
    if (state_ != State::Ground || terminalKeys_.empty()) {
        return false;
    }
    std::string bytes = matching_;
    if (eightBit_ && byte == 0x9B) {
        bytes += "\x1b[";  // the 8-bit CSI and SS3 are looked up in their 7-bit forms
    } else if (eightBit_ && byte == 0x8F) {
        bytes += "\x1bO";
    } else {
        bytes += static_cast<char>(byte);
    }
    bool prefix = false;
    for (const auto& entry : terminalKeys_) {
        if (entry.bytes == bytes) {
            matching_.clear();
            emitKey(entry.key);
            return true;
        }
        prefix = prefix || entry.bytes.starts_with(bytes);
    }
    if (prefix) {
        matching_ = std::move(bytes);
        return true;
    }
    if (matching_.empty()) {
        return false;
    }
    // None of the terminal's sequences: the bytes go to the built-in decoder as they came.
    matching_.clear();
    for (char c : bytes) {
        builtIn(static_cast<std::uint8_t>(c));
    }
    return true;
}

void KeyDecoder::builtIn(std::uint8_t byte) {
    switch (state_) {
        case State::Ground:
            ground(byte);
            break;
        case State::Escape:
            escape(byte);
            break;
        case State::Csi:
        case State::LinuxFunction:
        case State::Ss3:
            sequence(byte);
            break;
        case State::Utf8:
            utf8(byte);
            break;
    }
}

Progress KeyDecoder::timeout() {
    const std::size_t before = ready_.size();
    if (!matching_.empty()) {
        // Half of one of the terminal's sequences: what the built-in decoder makes of it.
        const std::string bytes = std::move(matching_);
        matching_.clear();
        for (char c : bytes) {
            builtIn(static_cast<std::uint8_t>(c));
        }
    }
    if (state_ == State::Escape) {
        escapes(altEscape_ ? 2 : 1);
        altEscape_ = false;
    } else if (state_ == State::Utf8) {
        emit(Input{InputKind::Unmappable, {}});
    }
    state_ = State::Ground;
    return ready_.size() > before ? Progress::Complete : Progress::None;
}

std::optional<Input> KeyDecoder::take() {
    if (ready_.empty()) {
        return std::nullopt;
    }
    Input input = ready_.front();
    ready_.pop_front();
    return input;
}

void KeyDecoder::reset() {
    state_ = State::Ground;
    altEscape_ = false;
    matching_.clear();
    ready_.clear();
}

void KeyDecoder::ground(std::uint8_t byte) {
    if (byte == kEsc) {
        state_ = State::Escape;
        altEscape_ = false;
    } else if (byte == 0) {
        emitKey(extended(kCtrlAtScan));
    } else if (byte == 0x7F || byte == 0x08) {
        emitKey(ordinary(8));  // Backspace, whichever of the two the terminal sends
    } else if (byte < 0x80) {
        emitKey(ordinary(byte));  // CR is Enter (13); LF stays Ctrl+J (10)
    } else if (eightBit_ && (byte == 0x9B || byte == 0x8F)) {
        params_.clear();
        overlong_ = false;
        alt_ = false;
        state_ = byte == 0x9B ? State::Csi : State::Ss3;
    } else {
        alt_ = false;
        startUtf8(byte);
    }
}

void KeyDecoder::escape(std::uint8_t byte) {
    params_.clear();
    overlong_ = false;
    // A terminal sends Alt with a key as Esc and the key's bytes: Esc Esc [ D is Alt+Left.
    alt_ = altEscape_;
    altEscape_ = false;
    if (byte == '[') {
        state_ = State::Csi;
    } else if (byte == 'O') {
        state_ = State::Ss3;
    } else if (byte == kEsc) {
        escapes(alt_ ? 1 : 0);  // of three Escs the first is a key
        altEscape_ = true;
    } else if (byte < 0x20 || byte == 0x7F) {
        // Esc then a control key: two keys (tmux and screen send an Esc pressed right
        // before a key so, and Alt with Enter, Tab or Backspace has no use here).
        escapes(alt_ ? 2 : 1);
        state_ = State::Ground;
        ground(byte);
    } else if (byte < 0x80) {
        // Alt with a character, whole: the PC's Alt form of the key, or none.
        escapes(alt_ ? 1 : 0);
        state_ = State::Ground;
        const std::uint8_t scanCode = altScan(byte);
        emitKey(scanCode != 0 ? extended(scanCode) : kNoKey);
    } else {
        // Alt with a character beyond ASCII: no PC key. The character is read and dropped.
        escapes(alt_ ? 1 : 0);
        alt_ = true;
        state_ = State::Ground;
        startUtf8(byte);
    }
}

void KeyDecoder::sequence(std::uint8_t byte) {
    if (byte == kEsc) {
        state_ = State::Escape;  // the sequence broke off and a new one begins
        altEscape_ = false;
        return;
    }
    if (byte < 0x20 || byte >= 0x7F) {
        // A byte no sequence holds: the broken sequence is dropped, the byte is a key of its own.
        state_ = State::Ground;
        ground(byte);
        return;
    }
    if (state_ == State::LinuxFunction) {
        state_ = State::Ground;
        if (isFinal(byte)) {
            if (auto key = lookup(std::string("\x1b[[") + static_cast<char>(byte))) {
                emitKey(withModifier(*key, alt_ ? 3 : 1));
            }
        }
        return;
    }
    if (state_ == State::Csi && params_.empty() && !overlong_ && byte == '[') {
        state_ = State::LinuxFunction;
        return;
    }
    // rxvt ends Shift forms with '$', which is no final byte elsewhere in what a keyboard sends.
    if (isFinal(byte) || (state_ == State::Csi && byte == '$')) {
        finishSequence(static_cast<char>(byte));
        return;
    }
    if (params_.size() < kMaxParams) {
        params_ += static_cast<char>(byte);
    } else {
        overlong_ = true;
    }
}

void KeyDecoder::finishSequence(char final) {
    const bool ss3 = state_ == State::Ss3;
    state_ = State::Ground;
    const auto params = overlong_ ? std::nullopt : numbers(params_);
    if (!params || params->size() > 2) {
        return;  // unknown: dropped whole
    }
    std::string canonical = ss3 ? "\x1bO" : "\x1b[";
    int modifier = 1;
    if (!ss3 && (final == '~' || final == '$' || final == '^' || final == '@')) {
        if (params->empty()) {
            return;
        }
        canonical += std::to_string(params->front());
        canonical += '~';
        if (params->size() == 2) {
            modifier = params->back();  // xterm: CSI 5;5~
        } else if (final == '$') {
            modifier = 2;  // rxvt: Shift
        } else if (final == '^') {
            modifier = 5;  // rxvt: Ctrl
        } else if (final == '@') {
            modifier = 6;  // rxvt: Ctrl+Shift
        }
    } else {
        // CSI 1;5D (xterm), SS3 5D and CSI 5D (older forms), SS3 0;5t (mlterm's keypad):
        // the modifier comes last.
        if (params->size() == 2 && params->front() > 1) {
            return;
        }
        if (!params->empty()) {
            modifier = params->back();
        }
        if (!ss3 && final >= 'P' && final <= 'S' && modifier < 2) {
            return;  // CSI P..S without a modifier: no key here (see the table)
        }
        canonical += final;
    }
    const auto key = lookup(canonical);
    if (!key || *key == kNoKey) {
        return;
    }
    if (alt_) {
        modifier = ((std::max(modifier, 1) - 1) | 2) + 1;  // Alt held as well
    }
    emitKey(withModifier(*key, modifier));
}

void KeyDecoder::startUtf8(std::uint8_t lead) {
    utf8Length_ = lead >= 0xC2 && lead <= 0xDF   ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
    if (utf8Length_ == 0) {
        // Not the first byte of a UTF-8 character.
        state_ = State::Ground;
        emit(Input{InputKind::Unmappable, {}});
        return;
    }
    utf8_.assign(1, static_cast<char>(lead));
    state_ = State::Utf8;
}

void KeyDecoder::utf8(std::uint8_t byte) {
    if ((byte & 0xC0u) != 0x80u) {
        // The character broke off: it is unmappable, and the byte starts afresh.
        state_ = State::Ground;
        alt_ = false;
        emit(Input{InputKind::Unmappable, {}});
        ground(byte);
        return;
    }
    utf8_ += static_cast<char>(byte);
    if (utf8_.size() < utf8Length_) {
        return;
    }
    state_ = State::Ground;
    if (alt_) {
        alt_ = false;
        return;  // Alt with the character (see escape)
    }
    // A complete character: code 0 stands for one that is not UTF-8 (an overlong form, a
    // surrogate) or not in code page 437; no character of two bytes or more is code 0.
    // The glyphs of the codes below 32 cannot be typed either: as keystrokes those codes are
    // the control keys, and a typed ♥ or § must not act as Ctrl+C (break) or Ctrl+U (erase).
    const std::string code = cp437::fromUtf8(utf8_, '\0');
    if (code.size() == 1 && static_cast<std::uint8_t>(code[0]) >= 0x20) {
        emitKey(ordinary(static_cast<std::uint8_t>(code[0])));
    } else {
        emit(Input{InputKind::Unmappable, {}});
    }
}

}  // namespace terminal
