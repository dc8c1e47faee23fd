#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"

namespace {

using platform::InputKind;
using terminal::KeyDecoder;
using terminal::Progress;

// The names of the inputs decoded so far, blank-separated ("unmappable" for a character code
// page 437 cannot hold).
std::string takeAll(KeyDecoder& decoder) {
    std::string names;
    while (auto input = decoder.take()) {
        names += names.empty() ? "" : " ";
        names +=
            input->kind == InputKind::Unmappable ? "unmappable" : platform::keyName(input->key);
    }
    return names;
}

// Feeds the bytes as one read, then lets the Esc timeout run out.
std::string decode(std::string_view bytes) {
    KeyDecoder decoder;
    for (char c : bytes) {
        decoder.add(static_cast<std::uint8_t>(c));
    }
    if (decoder.pending()) {
        decoder.timeout();
    }
    return takeAll(decoder);
}

struct DecodeCase {
    std::string_view bytes;
    std::string_view keys;
};

// Names a failing row by its bytes, control bytes written out in hex.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    for (char ch : c.bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            *os << ch;
        } else {
            *os << "\\x"
                << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 15];
        }
    }
    *os << " -> " << c.keys;
}

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, GivesTheKeys) {
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    PlainBytes, Decoding,
    testing::Values(DecodeCase{"a", "a"}, DecodeCase{"\r", "enter"}, DecodeCase{"\n", "ctrl+j"},
                    DecodeCase{"\x7f", "bs"}, DecodeCase{"\x08", "bs"},
                    DecodeCase{"\x03", "ctrl+c"}, DecodeCase{"\t", "tab"},
                    DecodeCase{"\x1c\x1d", "code28 code29"},
                    DecodeCase{std::string_view("\0", 1), "scan3"},  // Ctrl+@ as the PC reports it
                    DecodeCase{"\x1b", "esc"}, DecodeCase{"ab\x1b", "a b esc"}));

INSTANTIATE_TEST_SUITE_P(FunctionKeys, Decoding,
                         testing::Values(DecodeCase{"\x1bOP", "f1"}, DecodeCase{"\x1b[11~", "f1"},
                                         DecodeCase{"\x1b[[A", "f1"}, DecodeCase{"\x1b[13~", "f3"},
                                         DecodeCase{"\x1bOS", "f4"}, DecodeCase{"\x1b[[E", "f5"},
                                         DecodeCase{"\x1b[17~", "f6"}, DecodeCase{"\x1b[20~", "f9"},
                                         DecodeCase{"\x1b[21~", "f10"},
                                         DecodeCase{"\x1b[23~", "f11"},
                                         DecodeCase{"\x1b[24~", "f12"}));

INSTANTIATE_TEST_SUITE_P(
    CursorAndEditingKeys, Decoding,
    testing::Values(
        DecodeCase{"\x1b[A", "up"}, DecodeCase{"\x1bOB", "down"}, DecodeCase{"\x1b[C", "right"},
        DecodeCase{"\x1bOD", "left"}, DecodeCase{"\x1b[1~", "home"}, DecodeCase{"\x1b[7~", "home"},
        DecodeCase{"\x1b[H", "home"}, DecodeCase{"\x1bOH", "home"}, DecodeCase{"\x1b[4~", "end"},
        DecodeCase{"\x1b[8~", "end"}, DecodeCase{"\x1b[F", "end"}, DecodeCase{"\x1bOF", "end"},
        DecodeCase{"\x1b[2~", "ins"}, DecodeCase{"\x1b[3~", "del"}, DecodeCase{"\x1b[5~", "pgup"},
        DecodeCase{"\x1b[6~", "pgdn"}, DecodeCase{"\x1b[Z", "shift+tab"}));

INSTANTIATE_TEST_SUITE_P(
    Modifiers, Decoding,
    testing::Values(DecodeCase{"\x1b[1;5D", "ctrl+left"}, DecodeCase{"\x1b[1;5C", "ctrl+right"},
                    DecodeCase{"\x1b[1;5F", "ctrl+end"}, DecodeCase{"\x1b[1;5H", "ctrl+home"},
                    DecodeCase{"\x1b[6;5~", "ctrl+pgdn"}, DecodeCase{"\x1b[5;5~", "ctrl+pgup"},
                    DecodeCase{"\x1b[1;6D", "ctrl+left"},  // Ctrl+Shift
                    DecodeCase{"\x1b[5D", "ctrl+left"},    // an older xterm form
                    DecodeCase{"\x1bOd", "ctrl+left"}, DecodeCase{"\x1bOc", "ctrl+right"},  // rxvt
                    DecodeCase{"\x1b[8^", "ctrl+end"}, DecodeCase{"\x1b[7^", "ctrl+home"},
                    // A modified key is never the plain key: the PC's own code for it
                    // (Shift+F1 84, Ctrl+F10 103, Alt+Left 155, Ctrl+Up 141), or none.
                    DecodeCase{"\x1b[1;2P", "scan84"}, DecodeCase{"\x1bO2Q", "scan85"},
                    DecodeCase{"\x1b[15;5~", "scan98"}, DecodeCase{"\x1b[21;2~", "scan93"},
                    DecodeCase{"\x1b[21;5~", "scan103"}, DecodeCase{"\x1b[11^", "scan94"},
                    DecodeCase{"\x1b[34~", "scan93"},  // rxvt's Shift+F10
                    DecodeCase{"\x1b[24;3~", "scan140"}, DecodeCase{"\x1b[1;3C", "scan157"},
                    DecodeCase{"\x1b[1;5A", "scan141"}, DecodeCase{"\x1b[1;7D", "scan155"},
                    DecodeCase{"\x1bOa", "scan141"}, DecodeCase{"\x1b[3;5~", "scan147"},
                    DecodeCase{"\x1b[1;2A", ""}, DecodeCase{"\x1b[a", ""},
                    DecodeCase{"\x1b[3$", ""}, DecodeCase{"\x1b[1;2H", ""}));

INSTANTIATE_TEST_SUITE_P(SeveralInOneRead, Decoding,
                         testing::Values(DecodeCase{"\x1b[B\x1b[Bx", "down down x"},
                                         DecodeCase{"\x1b\x1b\x1b[A",
                                                    "esc scan152"},  // Esc, then Alt+Up
                                         DecodeCase{"\x1bOP\x1b[21~\r", "f1 f10 enter"}));

INSTANTIATE_TEST_SUITE_P(
    UnknownSequencesAreDroppedWhole, Decoding,
    testing::Values(DecodeCase{"\x1b[99~x", "x"}, DecodeCase{"\x1b[?1;2cq", "q"},
                    DecodeCase{"\x1b[1;2;3Az", "z"}, DecodeCase{"\x1b[2;5Ay", "y"},
                    DecodeCase{"\x1b[[Zk", "k"}, DecodeCase{"\x1bOzk", "k"},
                    DecodeCase{"\x1b[11111111111111~x", "x"},   // digits beyond any int
                    DecodeCase{"\x1b[200~hi\x1b[201~", "h i"},  // a bracketed paste's markers
                    DecodeCase{"\x1b[1234567890123456789012345678901234567890~a", "a"},
                    // A broken sequence is dropped; the byte that broke it still counts.
                    DecodeCase{"\x1b[1\r", "enter"}, DecodeCase{"\x1b[1;\x1b[A", "up"},
                    DecodeCase{"\x1b[", ""}, DecodeCase{"\x1bO", ""}));

INSTANTIATE_TEST_SUITE_P(
    Utf8, Decoding,
    testing::Values(DecodeCase{"\xc3\xa9", "code130"},      // é
                    DecodeCase{"\xe2\x94\x80", "code196"},  // box drawing ─
                    DecodeCase{"\xe2\x8c\x82", "code127"},  // ⌂
                    // The glyphs of the control codes are no control keys: ♥ (3, Ctrl+C),
                    // § (21, Ctrl+U), ♪ (13, Enter), ← (27, Esc), ↑ (24, Ctrl+X).
                    DecodeCase{"\xe2\x99\xa5", "unmappable"}, DecodeCase{"\xc2\xa7", "unmappable"},
                    DecodeCase{"\xe2\x99\xaa", "unmappable"},
                    DecodeCase{"\xe2\x86\x90", "unmappable"},
                    DecodeCase{"\xe2\x86\x91", "unmappable"},
                    DecodeCase{"\xe2\x82\xac", "unmappable"},  // € is not in code page 437
                    DecodeCase{"\xf0\x9f\x98\x80!", "unmappable !"},
                    DecodeCase{"\xff", "unmappable"},
                    DecodeCase{"\xc0\xaf", "unmappable unmappable"},
                    DecodeCase{"\xed\xa0\x80", "unmappable"},  // a surrogate
                    DecodeCase{"\xc3"
                               "a",
                               "unmappable a"},          // broken off by an ASCII byte
                    DecodeCase{"\xc3", "unmappable"}));  // still incomplete at the timeout

// Alt with a key comes as Esc and the key's bytes, and arrives whole: the PC's Alt form of
// the key (Alt+A 30, Alt+1 120, Alt+Left 155, Alt+F1 104) or none, never Esc then the key.
// Esc then a control key stays two keys (tmux and screen send an Esc held back so).
INSTANTIATE_TEST_SUITE_P(
    AltWithAKey, Decoding,
    testing::Values(DecodeCase{"\x1b"
                               "ab",
                               "scan30 b"},
                    DecodeCase{"\x1b"
                               "A\x1b"
                               "1\x1b/",
                               "scan30 scan120 scan53"},
                    DecodeCase{"\x1b\x1b[D\x1b\x1bOD", "scan155 scan155"},  // rxvt, PuTTY
                    DecodeCase{"\x1b\x1bOP\x1b\x1b[[A", "scan104 scan104"},
                    DecodeCase{"\x1b!\x1b\xc3\xa9"
                               "a",
                               "a"},  // no PC key: read and dropped
                    DecodeCase{"\x1b\r", "esc enter"}, DecodeCase{"\x1b\t", "esc tab"},
                    DecodeCase{"\x1b\x7f", "esc bs"}, DecodeCase{"\x1b\x03", "esc ctrl+c"},
                    DecodeCase{"\x1b\x1b", "esc esc"},
                    DecodeCase{"\x1b\x1b"
                               "x",
                               "esc scan45"}));

TEST(Decoder, EscTimeoutTellsALoneEscFromASequence) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.add(0x1b), Progress::Partial);
    EXPECT_FALSE(decoder.ready());
    EXPECT_EQ(decoder.timeout(), Progress::Complete);
    EXPECT_EQ(takeAll(decoder), "esc");

    // The same Esc followed in time by the rest of a sequence is no Esc key.
    EXPECT_EQ(decoder.add(0x1b), Progress::Partial);
    EXPECT_EQ(decoder.add('['), Progress::Partial);
    EXPECT_EQ(decoder.add('A'), Progress::Complete);
    EXPECT_EQ(takeAll(decoder), "up");
    EXPECT_FALSE(decoder.pending());
}

TEST(Decoder, SequenceSplitAcrossReadsDecodesTheSame) {
    KeyDecoder decoder;
    for (char c : std::string_view("\x1b[1;")) {
        EXPECT_EQ(decoder.add(static_cast<std::uint8_t>(c)), Progress::Partial);
    }
    EXPECT_FALSE(decoder.ready());
    EXPECT_EQ(decoder.add('5'), Progress::Partial);
    EXPECT_EQ(decoder.add('D'), Progress::Complete);
    EXPECT_EQ(takeAll(decoder), "ctrl+left");

    // An unknown sequence answers None at its end and leaves nothing behind.
    for (char c : std::string_view("\x1b[9")) {
        decoder.add(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(decoder.add('9'), Progress::Partial);
    EXPECT_EQ(decoder.add('~'), Progress::None);
    EXPECT_FALSE(decoder.pending());
    EXPECT_FALSE(decoder.ready());
}

TEST(Decoder, ResetDropsPendingAndDecodedInput) {
    KeyDecoder decoder;
    for (char c : std::string_view("ab\x1b[")) {
        decoder.add(static_cast<std::uint8_t>(c));
    }
    decoder.reset();
    EXPECT_FALSE(decoder.pending());
    EXPECT_FALSE(decoder.ready());
    decoder.add('A');  // no longer the end of a sequence
    EXPECT_EQ(takeAll(decoder), "A");
}

}  // namespace

namespace {

using platform::extended;
namespace scan = platform::scan;

// scoansi's function keys and a few others, as its terminfo entry gives them.
std::vector<terminal::TerminalKey> scoKeys() {
    return {{"\x1b[M", extended(scan::kF1)},  {"\x1b[N", extended(scan::kF2)},
            {"\x1b[O", extended(scan::kF3)},  {"\x1b[P", extended(scan::kF4)},
            {"\x1b[V", extended(scan::kF10)}, {"\x1b[I", extended(scan::kPgUp)},
            {"\x1b[G", extended(scan::kPgDn)}};
}

std::string decodeWith(const std::vector<terminal::TerminalKey>& keys, std::string_view bytes,
                       bool eightBit = false) {
    KeyDecoder decoder;
    decoder.setTerminalKeys(keys);
    decoder.setEightBitControls(eightBit);
    for (char c : bytes) {
        decoder.add(static_cast<std::uint8_t>(c));
    }
    if (decoder.pending()) {
        decoder.timeout();
    }
    return takeAll(decoder);
}

TEST(TerminalKeys, TheTerminalsOwnSequencesComeFirst) {
    EXPECT_EQ(decodeWith(scoKeys(), "\x1b[M\x1b[N\x1b[O\x1b[P\x1b[V"), "f1 f2 f3 f4 f10");
    EXPECT_EQ(decodeWith(scoKeys(), "\x1b[I\x1b[G"), "pgup pgdn");
    // Without the entry, CSI P is no key at all (xterm's F1 with a modifier is CSI 1;2P).
    EXPECT_EQ(decode("\x1b[P"), "");
}

TEST(TerminalKeys, WhatTheEntryDoesNotNameGoesToTheBuiltInTable) {
    EXPECT_EQ(decodeWith(scoKeys(), "\x1b[A\x1b[1;5D\x1bOP\x1b[21~"), "up ctrl+left f1 f10");
    EXPECT_EQ(decodeWith(scoKeys(),
                         "a\x1b"
                         "b\r"),
              "a scan48 enter");
    EXPECT_EQ(decodeWith(scoKeys(), "\x1b"), "esc");
    EXPECT_EQ(decodeWith(scoKeys(), "\x1b["), "");  // half a sequence is dropped at the timeout
}

TEST(TerminalKeys, EightBitControlsOutsideUtf8) {
    EXPECT_EQ(decodeWith({},
                         "\x9b"
                         "A\x8fP\x9b"
                         "21~",
                         true),
              "up f1 f10");
    EXPECT_EQ(decodeWith(scoKeys(), "\x9bM", true), "f1");  // looked up in its 7-bit form
    EXPECT_EQ(decodeWith({},
                         "\x9b"
                         "A",
                         false),
              "unmappable A");  // in UTF-8 no key
}

}  // namespace

namespace {

using terminal::escWaitMs;
using terminal::familyKeys;

// Keys as a kind of terminal sends them in each of its modes, decoded with what the program
// adds for that terminal (an entry's own keys come from terminfo and are tested there).
struct FamilyCase {
    std::string_view term;
    bool applicationCursorKeys;  // keypad transmit on and DECCKM in it
    std::string_view bytes;
    std::string_view keys;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << c.term << (c.applicationCursorKeys ? " (application) " : " (normal) ");
    PrintTo(DecodeCase{c.bytes, c.keys}, os);
}

class FamilyDecoding : public testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyDecoding, GivesTheKeys) {
    const FamilyCase& c = GetParam();
    EXPECT_EQ(decodeWith(familyKeys(c.term, c.applicationCursorKeys), c.bytes), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    St, FamilyDecoding,
    testing::Values(
        // Keypad transmit on: xterm's forms.
        FamilyCase{"st-256color", true, "\x1b[3~\x1b[2~\x1b[1;5F", "del ins ctrl+end"},
        FamilyCase{"st-256color", true, "\x1bOP\x1b[21~\x1bOD", "f1 f10 left"},
        // Keypad transmit off: its own forms, Delete never F1.
        FamilyCase{"st-256color", false, "\x1b[P\x1b[4h\x1b[J", "del ins ctrl+end"},
        FamilyCase{"st", false, "\x1b[M\x1b[2K\x1b[L\x1b[4l", "scan147 scan146"},
        FamilyCase{"st-256color", false, "\x1b[K\x1b[2J\x1b[H\x1b[4~", "home end"},
        FamilyCase{"st-256color", false, "\x1b[D\x1b[2~\x1b[3~", "left ins del"}));

INSTANTIATE_TEST_SUITE_P(
    Putty, FamilyDecoding,
    testing::Values(
        // Ctrl with an arrow is the arrow in the other cursor-key mode.
        FamilyCase{"putty", false, "\x1b[D\x1b[C\x1bOD\x1bOC", "left right ctrl+left ctrl+right"},
        FamilyCase{"putty-256color", true, "\x1bOD\x1bOC\x1b[D\x1b[C",
                   "left right ctrl+left ctrl+right"},
        FamilyCase{"putty", true, "\x1bOA\x1b[A\x1bOB\x1b[B", "up scan141 down scan145"},
        // Under xterm's entry (PuTTY's default) the same, since xterm never sends CSI D
        // with its cursor keys in application mode.
        FamilyCase{"xterm", true, "\x1bOD\x1b[D\x1b[C\x1b[1;5D",
                   "left ctrl+left ctrl+right ctrl+left"},
        FamilyCase{"xterm", false, "\x1bOD\x1b[D", "left left"},
        // Its keyboard modes: ESC [n~ (the default), Linux, VT100+ (SS3 P to Y), xterm R6.
        FamilyCase{"putty", true, "\x1b[11~\x1b[21~\x1b[[A\x1b[[E", "f1 f10 f1 f5"},
        FamilyCase{"putty", true, "\x1bOP\x1bOT\x1bOX\x1bOY", "f1 f5 = f10"},
        // SCO mode's F1 to F4 (CSI M to P) are no keys under an entry that does not name them:
        // never F1, nor anything that ends the program.
        FamilyCase{"putty", true, "\x1b[M\x1b[N\x1b[O\x1b[Px", "x"}));

// Bytes that must never be F1 (nor F10) on the terminals where they mean something else.
INSTANTIATE_TEST_SUITE_P(NeverF1, FamilyDecoding,
                         testing::Values(FamilyCase{"xterm-256color", true, "\x1b[Pa", "a"},
                                         FamilyCase{"xterm", false, "\x1b[P\x1b[Q\x1b[R\x1b[S", ""},
                                         FamilyCase{"st-256color", false, "\x1b[P", "del"},
                                         FamilyCase{"rxvt-unicode-256color", false, "\x1b[P", ""},
                                         FamilyCase{"xterm", true, "\x1b[1;2P\x1b[1;5S",
                                                    "scan84 scan97"},  // Shift+F1, Ctrl+F4
                                         FamilyCase{"putty", false, "\x1b[1P", ""}));

// The keypad's application codes, where a terminal sends them: the keys of a PC keypad with
// NumLock off, never F-keys; its 5 is no key.
INSTANTIATE_TEST_SUITE_P(Keypad, Decoding,
                         testing::Values(DecodeCase{"\x1bOM", "enter"},
                                         DecodeCase{"\x1bOq\x1bOk\x1bOy\x1bOl", "end + pgup +"},
                                         DecodeCase{"\x1bOj\x1bOm\x1bOo\x1bOn", "* - / del"},
                                         DecodeCase{"\x1bOp\x1bOx\x1bOr\x1bOt\x1bOv\x1bOw\x1bOs",
                                                    "ins up down left right home pgdn"},
                                         DecodeCase{"\x1bOu\x1bOE\x1b[E\x1b[G", ""},
                                         DecodeCase{"\x1bO0;5t", "ctrl+left"}));  // mlterm

TEST(EscDelay, FollowsTheVariableInMilliseconds) {
    EXPECT_EQ(escWaitMs(""), terminal::kEscTimeoutMs);
    EXPECT_EQ(escWaitMs("300"), 300);
    EXPECT_EQ(escWaitMs("0"), 0);
    EXPECT_EQ(escWaitMs("99999"), terminal::kMaxEscWaitMs);
    for (std::string_view bad : {"-5", "1e3", "fast", "12 ", "99999999999999"}) {
        EXPECT_EQ(escWaitMs(bad), terminal::kEscTimeoutMs) << bad;
    }
}

}  // namespace
