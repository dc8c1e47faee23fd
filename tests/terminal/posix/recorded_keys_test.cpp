// The bytes real terminal emulators sent for each key (tests/terminal/keys/, recorded with
// their keypad-transmit modes in force), decoded as the program decodes them under each
// one's terminfo entry: every key gives the key a PC keyboard gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.hpp"
#include "platform/posix/terminfo.hpp"
#include "terminal/capabilities.hpp"
#include "terminal/key_decoder.hpp"

namespace {

using platform::extended;
using platform::Key;
using terminal::KeyDecoder;

const std::filesystem::path kRecorded =
    std::filesystem::path(BOOTMENU_SOURCE_DIR) / "tests" / "terminal" / "keys";

struct Row {
    std::string x11;  // the X key pressed
    std::string pc;   // the PC key
    std::string bytes;
};

struct Recording {
    std::string term;
    std::vector<Row> rows;
};

std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// "# TERM=name ..." heads the file; then the rows, tab-separated: x11 key, PC key, hex bytes
// ("-" or nothing where nothing arrived). The keypad file has no x11 column.
Recording read(const std::string& name) {
    std::ifstream in(kRecorded / name);
    Recording recording;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("# TERM=")) {
            recording.term = line.substr(7, line.find(' ', 7) - 7);
            continue;
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        std::vector<std::string> fields{""};
        for (char c : line) {
            if (c == '\t') {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        if (fields.size() == 2) {
            fields.insert(fields.begin(), "");
        }
        fields.resize(3);
        recording.rows.push_back(
            Row{fields[0], fields[1], fields[2] == "-" ? "" : fromHex(fields[2])});
    }
    return recording;
}

// The key a PC keyboard gives for the fixture's name of it; none for NumLock and for the
// keypad's 5 with NumLock off (no key on a PC). Modified keys by the PC's own scan codes.
std::optional<Key> pcKey(std::string name) {
    if (const auto open = name.find("(numlock-on:"); open != std::string::npos) {
        name = name.substr(open + 12, name.size() - open - 13);
    }
    struct Named {
        std::string_view name;
        std::uint8_t scan;
    };
    static constexpr Named kModified[] = {
        {"shift+f1", 84},   {"shift+f2", 85},  {"shift+f3", 86},  {"shift+f4", 87},
        {"shift+f10", 93},  {"ctrl+f1", 94},   {"ctrl+f10", 103}, {"ctrl+up", 141},
        {"ctrl+down", 145}, {"alt+left", 155},
    };
    for (const auto& named : kModified) {
        if (named.name == name) {
            return extended(named.scan);
        }
    }
    if (name == "numlock" || name == "kp5" || name == "shift+up" || name == "shift+left") {
        return std::nullopt;  // Shift with an arrow: no PC key of its own, and not the arrow
    }
    if (name == "backspace") {
        name = "bs";
    }
    const auto key = platform::keyFromName(name);
    EXPECT_TRUE(key) << "no key named " << name;
    return key;
}

std::string names(const std::vector<std::optional<Key>>& keys) {
    std::string out;
    for (const auto& key : keys) {
        if (key) {
            out += (out.empty() ? "" : " ") + platform::keyName(*key);
        }
    }
    return out;
}

std::string decode(KeyDecoder& decoder, std::string_view bytes) {
    for (char c : bytes) {
        decoder.add(static_cast<std::uint8_t>(c));
    }
    if (decoder.pending()) {
        decoder.timeout();
    }
    std::string out;
    while (auto input = decoder.take()) {
        out += (out.empty() ? "" : " ") + platform::keyName(input->key);
    }
    return out;
}

// The decoder as the program sets it up for the terminal.
KeyDecoder decoderFor(const std::string& term) {
    const auto entry = platform::posix::readTerminfo(term.c_str(), {});
    EXPECT_TRUE(entry) << term;
    KeyDecoder decoder;
    if (entry) {
        decoder.setTerminalKeys(entry->keys);
    }
    return decoder;
}

class RecordedKeys : public testing::TestWithParam<std::string> {};

TEST_P(RecordedKeys, EachGivesThePcKey) {
    const Recording recording = read(GetParam());
    ASSERT_FALSE(recording.rows.empty()) << GetParam();
    const auto entry = platform::posix::readTerminfo(recording.term.c_str(), {});
    ASSERT_TRUE(entry) << recording.term;
    KeyDecoder decoder;
    decoder.setTerminalKeys(entry->keys);
    for (std::size_t i = 0; i < recording.rows.size(); ++i) {
        const Row& row = recording.rows[i];
        if (row.bytes.empty()) {
            continue;  // nothing arrived (mlterm keeps Shift+F1 to itself): nothing to decode
        }
        std::string bytes = row.bytes;
        // A recording that ends with NumLock ends with the recorder's closing byte (Ctrl+], 1d).
        if (i + 1 == recording.rows.size() && row.pc == "numlock") {
            ASSERT_TRUE(bytes.ends_with('\x1d')) << GetParam();
            bytes.pop_back();
        }
        std::vector<std::optional<Key>> want{pcKey(row.pc)};
        // tmux and screen hold an Esc back and send it with the next key.
        if (i > 0 && recording.rows[i - 1].pc == "esc" && recording.rows[i - 1].bytes.empty()) {
            want.insert(want.begin(), platform::ordinary(27));
        }
        // Where the terminal sends one key's bytes for another (PuTTY's Ctrl+F1 is F1,
        // rxvt's Shift+F1 is F11), no decoder can tell them apart: the earlier key counts.
        for (std::size_t j = 0; j < i && !bytes.empty(); ++j) {
            if (recording.rows[j].bytes == row.bytes) {
                want = {pcKey(recording.rows[j].pc)};
                break;
            }
        }
        // PuTTY's keypad in application mode sends / * - as the VT100's PF2 to PF4, which
        // xterm's entry names as F2 to F4: they come only in that mode, which the program
        // never sets (see below), so the keypad sends its signs instead.
        if (row.x11.starts_with("KP_")) {
            for (const auto& key : entry->keys) {
                if (key.bytes == bytes && key.key.scan >= platform::scan::kF1 &&
                    key.key.scan <= platform::scan::kF4) {
                    want = {key.key};
                }
            }
        }
        EXPECT_EQ(decode(decoder, bytes), names(want))
            << GetParam() << ": " << row.x11 << " (" << row.pc << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Emulators, RecordedKeys,
                         testing::Values("xterm-utf8.tsv", "xterm-C.tsv", "xterm-utf8-tmux.tsv",
                                         "xterm-utf8-screen.tsv", "urxvt-utf8.tsv", "urxvt-C.tsv",
                                         "st-utf8.tsv", "mlterm-utf8.tsv", "pterm-utf8.tsv",
                                         "kitty-utf8.tsv", "alacritty-utf8.tsv"));

// PuTTY's keypad in application mode under xterm's entry, its default: NumLock sends xterm's
// F1 (ESC O P), which no decoder can tell from F1. The program therefore never asks for the
// application keypad (ESC =) under any entry; the keypad's own codes, where a terminal still
// sends them, are keypad keys and never F-keys.
TEST(RecordedKeys, PuttysApplicationKeypadUnderXtermsEntry) {
    const Recording recording = read("pterm-keypad.tsv");
    ASSERT_EQ(recording.term, "xterm");
    const auto xterm = platform::posix::readTerminfo("xterm", {});
    ASSERT_TRUE(xterm);
    std::string f1;
    for (const auto& key : xterm->keys) {
        f1 = key.key == extended(platform::scan::kF1) && f1.empty() ? key.bytes : f1;
    }
    KeyDecoder decoder = decoderFor("xterm");
    for (std::size_t i = 0; i < recording.rows.size(); ++i) {
        std::string bytes = recording.rows[i].bytes;
        if (i + 1 == recording.rows.size()) {
            ASSERT_TRUE(bytes.ends_with('\x1d'));
            bytes.pop_back();
        }
        // The NumLock the X server toggled around the key comes first.
        if (bytes.starts_with(f1)) {
            bytes.erase(0, f1.size());
        } else {
            EXPECT_NE(recording.rows[i].pc, "numlock");
        }
        const std::string keys = decode(decoder, bytes);
        EXPECT_EQ(keys.find('f'), std::string::npos) << recording.rows[i].pc << ": " << keys;
        EXPECT_EQ(keys.empty(), recording.rows[i].pc == "numlock") << keys;
    }
    EXPECT_EQ(terminal::numericKeypad(xterm->caps.smkx), "\x1b[?1h");
}

}  // namespace
