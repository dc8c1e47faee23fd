// Reads a terminal capture with colour sequences (tmux capture-pane -p -e) and prints one line
// per row with a letter per cell: "fg" gives the foreground as a PC colour number in hex
// (upper case when blinking), "bg" the background; '.' stands for the terminal's default.
// "attr" gives the attributes as a digit: bold 1, blink 2, reverse 4, added.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// ANSI colour index to PC colour number.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct State {
    int fg = -1;
    int bg = -1;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
};

void applySgr(State& s, const std::vector<int>& params) {
    if (params.empty()) {
        s = State{};
        return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int p = params[i];
        if (p == 0) {
            s = State{};
        } else if (p == 1) {
            s.bold = true;
        } else if (p == 22) {
            s.bold = false;
        } else if (p == 7) {
            s.reverse = true;
        } else if (p == 27) {
            s.reverse = false;
        } else if (p == 5 || p == 6) {
            s.blink = true;
        } else if (p == 25) {
            s.blink = false;
        } else if (p >= 30 && p <= 37) {
            s.fg = kAnsiToPc[p - 30];
        } else if (p >= 90 && p <= 97) {
            s.fg = kAnsiToPc[p - 90] + 8;
        } else if (p == 39) {
            s.fg = -1;
        } else if (p >= 40 && p <= 47) {
            s.bg = kAnsiToPc[p - 40];
        } else if (p >= 100 && p <= 107) {
            s.bg = kAnsiToPc[p - 100] + 8;
        } else if (p == 49) {
            s.bg = -1;
        } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
            int value = -1;
            if (params[i + 1] == 5 && i + 2 < params.size()) {
                const int n = params[i + 2];
                value = n < 8 ? kAnsiToPc[n] : (n < 16 ? kAnsiToPc[n - 8] + 8 : -2);
                i += 2;
            } else if (params[i + 1] == 2 && i + 4 < params.size()) {
                value = -2;  // exact colours are not told apart here
                i += 4;
            }
            (p == 38 ? s.fg : s.bg) = value;
        }
    }
}

char letter(int colour, bool upper) {
    if (colour < 0) {
        return colour == -1 ? '.' : '?';
    }
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    return digits[colour & 15];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc < 2 ? "fg" : argv[1];
    State s;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string out;
        for (std::size_t i = 0; i < line.size();) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t j = i + 2;
                std::vector<int> params;
                int value = -1;
                while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == ';')) {
                    if (line[j] == ';') {
                        params.push_back(value < 0 ? 0 : value);
                        value = -1;
                    } else {
                        value = (value < 0 ? 0 : value * 10) + (line[j] - '0');
                    }
                    ++j;
                }
                if (value >= 0) {
                    params.push_back(value);
                }
                if (j < line.size() && line[j] == 'm') {
                    applySgr(s, params);
                }
                i = j + 1;
                continue;
            }
            // One cell per character: skip UTF-8 continuation bytes.
            std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (mode == "attr") {
                out += static_cast<char>('0' + (s.bold ? 1 : 0) + (s.blink ? 2 : 0) +
                                         (s.reverse ? 4 : 0));
            } else {
                out += mode == "bg" ? letter(s.bg, false) : letter(s.fg, s.blink);
            }
            i += width;
        }
        std::cout << out << '\n';
    }
    return 0;
}
