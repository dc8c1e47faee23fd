#include "terminal/expand.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {
namespace {

// tparm's limits: a stack of 20 entries (a push onto a full one is lost) and nine parameters.
constexpr std::size_t kStackSize = 20;
constexpr std::size_t kParams = 9;
// A width or precision above this drops the whole form to its bare conversion.
constexpr int kWidestForm = 10000;

// The bytes of a string up to its first NUL: tparm's strings are C strings.
std::string_view cString(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// One entry of the stack: a string reads as 0 where a number is taken, and a number as the
// empty string where a string is.
struct Entry {
    bool isText = false;
    int number = 0;
    std::string_view text;
};

Entry entryOf(const CapParam& param) {
    if (const auto* text = std::get_if<std::string_view>(&param)) {
        return Entry{true, 0, cString(*text)};
    }
    return Entry{false, std::get<int>(param), {}};
}

// The printf form between % and its conversion: [:][flags][width][.precision], where the
// colon lets a '-' flag be told from the subtraction %-.
struct Form {
    std::string written;  // the form as printf would be given it (without the colon)
    bool left = false;
    bool alternate = false;  // '#'
    bool space = false;
    bool zero = false;        // a 0 before the width
    bool outOfOrder = false;  // a flag after the width or precision: printf prints it as written
    int width = 0;
    std::optional<int> precision;
};

// Reads the form at cap[at], which is past the %; at is left on the character that ends it.
Form readForm(std::string_view cap, std::size_t& at) {
    Form form;
    bool colon = false;
    bool dot = false;
    bool tooWide = false;
    bool digits = false;  // a digit of the width or precision has been read
    int value = 0;
    auto flag = [&](bool& which) {
        which = true;
        form.outOfOrder = form.outOfOrder || digits || dot;
        form.written += cap[at++];
    };
    while (at < cap.size()) {
        const char c = cap[at];
        if (c == 'c' || c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 's') {
            break;
        }
        if (c == '.') {
            form.written += cap[at++];
            tooWide = tooWide || dot;
            if (!dot) {
                form.width = value;
            }
            dot = true;
            digits = false;
            value = 0;
        } else if (c == '#') {
            flag(form.alternate);
        } else if (c == ' ') {
            flag(form.space);
        } else if (c == ':') {
            ++at;
            colon = true;
        } else if (c == '-' && colon) {
            flag(form.left);
        } else if (c >= '0' && c <= '9') {
            if (c == '0' && !digits && !dot) {
                form.zero = true;  // printf reads a 0 before the width as the flag
            } else {
                digits = true;
            }
            if (value <= kWidestForm) {
                value = value * 10 + (c - '0');
            }
            tooWide = tooWide || value > kWidestForm;
            form.written += cap[at++];
        } else {
            break;
        }
    }
    if (tooWide) {
        return Form{};
    }
    if (dot) {
        form.precision = value;
    } else {
        form.width = value;
    }
    return form;
}

// body laid out in width: spaces before (or after, for '-'), or zeros after the sign.
void pad(std::string& out, const Form& form, std::string_view sign, std::string_view body,
         bool zeroFill) {
    const std::size_t length = sign.size() + body.size();
    const std::size_t fill =
        static_cast<std::size_t>(form.width) > length ? form.width - length : 0;
    if (form.left) {
        out.append(sign).append(body).append(fill, ' ');
    } else if (zeroFill) {
        out.append(sign).append(fill, '0').append(body);
    } else {
        out.append(fill, ' ').append(sign).append(body);
    }
}

// A number as printf's %d, %o, %x or %X prints it in form.
void printNumber(std::string& out, const Form& form, char conversion, int value) {
    if (form.outOfOrder) {
        out += '%';
        out += form.written;
        out += conversion;
        return;
    }
    const bool isSigned = conversion == 'd';
    // %o and %x print the int's bits as unsigned, as printf does when given an int.
    const std::uint64_t magnitude =
        isSigned && value < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
        : isSigned            ? static_cast<std::uint64_t>(value)
                              : static_cast<std::uint32_t>(value);
    const unsigned base = conversion == 'o' ? 8 : conversion == 'd' ? 10 : 16;
    const char* numerals = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    for (std::uint64_t rest = magnitude; rest != 0; rest /= base) {
        digits.insert(digits.begin(), numerals[rest % base]);
    }
    const std::size_t precision = form.precision ? static_cast<std::size_t>(*form.precision) : 1;
    if (digits.size() < precision) {
        digits.insert(0, precision - digits.size(), '0');
    }
    if (conversion == 'o' && form.alternate && (digits.empty() || digits.front() != '0')) {
        digits.insert(digits.begin(), '0');
    }
    std::string_view sign;
    if (isSigned && value < 0) {
        sign = "-";
    } else if (isSigned && form.space) {
        sign = " ";
    } else if ((conversion == 'x' || conversion == 'X') && form.alternate && magnitude != 0) {
        sign = conversion == 'x' ? "0x" : "0X";
    }
    pad(out, form, sign, digits, form.zero && !form.left && !form.precision);
}

void printText(std::string& out, const Form& form, std::string_view text) {
    if (form.outOfOrder) {
        out += '%';
        out += form.written;
        out += 's';
        return;
    }
    if (form.precision) {
        text = text.substr(0, static_cast<std::size_t>(*form.precision));
    }
    pad(out, form, {}, text, false);
}

// Arithmetic as tparm's on ints, without C's undefined overflow: results wrap.
int wrap(std::int64_t value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// The operators that pop two numbers and push one result.
bool isBinaryOperator(char op) {
    return op != '\0' && std::string_view("+-*/mAO&|^=<>").find(op) != std::string_view::npos;
}

// What tparm learns of a string before expanding it: the highest parameter pushed (%p1 to
// %p9), and how many parameters a string with no %p takes from the stack (at most two).
struct Outline {
    int highestPushed = 0;
    int taken = 0;
};

Outline outline(std::string_view cap) {
    Outline found;
    int depth = -1;  // pushes less pops; below 0, a pop takes a parameter of a termcap string
    int lastPushed = -1;
    auto take = [&] {
        if (depth < 0 && found.taken < 2) {
            ++found.taken;
        }
    };
    for (std::size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] != '%') {
            continue;
        }
        ++i;
        readForm(cap, i);
        if (i >= cap.size()) {
            break;
        }
        if (isBinaryOperator(cap[i])) {
            take();
            --depth;
            lastPushed = -1;
            continue;
        }
        switch (cap[i]) {
            case 'd':
            case 'o':
            case 'x':
            case 'X':
            case 'c':
                if (lastPushed <= 0) {
                    take();
                }
                --depth;
                lastPushed = -1;
                break;
            case 'l':
            case 's':
                if (lastPushed > 0) {
                    --depth;
                }
                take();
                break;
            case 'p':
                if (++i < cap.size() && cap[i] >= '0' && cap[i] <= '9') {
                    ++depth;
                    lastPushed = cap[i] - '0';
                    found.highestPushed = std::max(found.highestPushed, lastPushed);
                }
                break;
            case 'P':
                ++i;
                break;
            case 'g':
                ++depth;
                ++i;
                break;
            case '\'':
                ++depth;
                i += 2;
                lastPushed = -1;
                break;
            case '{':
                ++depth;
                while (i + 1 < cap.size() && cap[i + 1] >= '0' && cap[i + 1] <= '9') {
                    ++i;
                }
                ++i;
                break;
            case '!':
            case '~':
                take();
                lastPushed = -1;
                break;
            default:
                break;
        }
    }
    return found;
}

struct Expansion {
    std::string_view cap;
    std::array<Entry, kParams> params{};
    std::array<Entry, kStackSize> stack{};
    std::size_t depth = 0;
    std::array<int, 26> fixed{};    // %PA .. %PZ
    std::array<int, 26> dynamic{};  // %Pa .. %Pz
    std::string out;

    char at(std::size_t i) const { return i < cap.size() ? cap[i] : '\0'; }

    void push(Entry entry) {
        if (depth < kStackSize) {
            stack[depth++] = entry;
        }
    }
    void push(int number) { push(Entry{false, number, {}}); }
    void push(bool truth) { push(truth ? 1 : 0); }
    Entry pop() { return depth == 0 ? Entry{} : stack[--depth]; }
    int popNumber() {
        const Entry entry = pop();
        return entry.isText ? 0 : entry.number;
    }
    std::string_view popText() {
        const Entry entry = pop();
        return entry.isText ? entry.text : std::string_view();
    }

    // The variable a letter names: A to Z and a to z are two sets; anything else none.
    int* variable(char name) {
        if (name >= 'A' && name <= 'Z') {
            return &fixed[static_cast<std::size_t>(name - 'A')];
        }
        if (name >= 'a' && name <= 'z') {
            return &dynamic[static_cast<std::size_t>(name - 'a')];
        }
        return nullptr;
    }

    // A byte: tparm sends a NUL as 0x80, which terminals take as NUL; a value whose low byte
    // is 0 ends the string, as tparm's C string ends there.
    void putByte(int value) { out += value == 0 ? '\x80' : static_cast<char>(value); }

    // From i, past the %t whose condition was false or the %e of a branch taken: on to the
    // matching %e (when elseToo) or %; of this level, not into nested ones. Leaves i on the e
    // or the ;, or at the end.
    std::size_t skip(std::size_t i, bool elseToo) const {
        int level = 0;
        for (++i; i < cap.size(); ++i) {
            if (cap[i] != '%') {
                continue;
            }
            const char op = at(++i);
            if (op == '?') {
                ++level;
            } else if (op == ';') {
                if (level == 0) {
                    return i;
                }
                --level;
            } else if (op == 'e' && elseToo && level == 0) {
                return i;
            }
        }
        return i;
    }

    void binary(char op) {
        const std::int64_t y = popNumber();
        const std::int64_t x = popNumber();
        switch (op) {
            case '+':
                push(wrap(x + y));
                break;
            case '-':
                push(wrap(x - y));
                break;
            case '*':
                push(wrap(x * y));
                break;
            case '/':
                push(y == 0 ? 0 : wrap(x / y));
                break;
            case 'm':
                push(y == 0 ? 0 : wrap(x % y));
                break;
            case 'A':
                push(x != 0 && y != 0);
                break;
            case 'O':
                push(x != 0 || y != 0);
                break;
            case '&':
                push(wrap(x & y));
                break;
            case '|':
                push(wrap(x | y));
                break;
            case '^':
                push(wrap(x ^ y));
                break;
            case '=':
                push(x == y);
                break;
            case '<':
                push(x < y);
                break;
            default:  // '>'
                push(x > y);
                break;
        }
    }

    void run() {
        const Outline shape = outline(cap);
        // A string that pushes no parameter takes them from the stack in order (termcap's way).
        const bool termcap = shape.highestPushed == 0;
        if (termcap) {
            for (int i = shape.taken - 1; i >= 0; --i) {
                push(params[static_cast<std::size_t>(i)]);
            }
        }
        bool incremented = false;
        for (std::size_t i = 0; i < cap.size(); ++i) {
            if (cap[i] != '%') {
                putByte(static_cast<unsigned char>(cap[i]));
                continue;
            }
            ++i;
            const Form form = readForm(cap, i);
            const char op = at(i);
            if (isBinaryOperator(op)) {
                binary(op);
                continue;
            }
            switch (op) {
                case '%':
                    out += '%';
                    break;
                case 'd':
                case 'o':
                case 'x':
                case 'X':
                    printNumber(out, form, op, popNumber());
                    break;
                case 'c':
                    putByte(popNumber());
                    break;
                case 's':
                    printText(out, form, popText());
                    break;
                case 'l':
                    push(static_cast<int>(popText().size()));
                    break;
                case 'p':
                    if (const char n = at(++i); n >= '1' && n <= '9') {
                        push(params[static_cast<std::size_t>(n - '1')]);
                    }
                    break;
                case 'P':
                case 'g':
                    if (int* slot = variable(at(++i)); slot && op == 'P') {
                        *slot = popNumber();
                    } else if (slot) {
                        push(*slot);
                    }
                    break;
                case '\'':
                    push(static_cast<int>(static_cast<unsigned char>(at(++i))));
                    ++i;  // the closing quote
                    break;
                case '{': {
                    std::uint32_t number = 0;
                    for (++i; at(i) >= '0' && at(i) <= '9'; ++i) {
                        number = number * 10 + static_cast<std::uint32_t>(at(i) - '0');
                    }
                    push(wrap(number));
                    break;  // i is on the closing brace
                }
                case '!':
                    push(popNumber() == 0);
                    break;
                case '~':
                    push(~popNumber());
                    break;
                case 'i':
                    // Once: the first two parameters that are numbers count from 1. In a
                    // termcap string tparm also writes them into the bottom two entries of
                    // the stack, which swaps two parameters already there.
                    if (!incremented) {
                        incremented = true;
                        for (std::size_t n = 0; n < 2; ++n) {
                            if (!params[n].isText) {
                                ++params[n].number;
                                if (termcap) {
                                    stack[n].number = params[n].number;
                                }
                            }
                        }
                    }
                    break;
                case 't':
                    if (popNumber() == 0) {
                        i = skip(i, true);
                    }
                    break;
                case 'e':
                    i = skip(i, false);
                    break;
                default:  // %? and %; mark places only; anything else is nothing
                    break;
            }
        }
        if (const auto nul = out.find('\0'); nul != std::string::npos) {
            out.resize(nul);
        }
    }
};

}  // namespace

std::string expandParams(std::string_view cap, std::span<const CapParam> params) {
    Expansion expansion;
    expansion.cap = cString(cap);
    for (std::size_t i = 0; i < params.size() && i < kParams; ++i) {
        expansion.params[i] = entryOf(params[i]);
    }
    expansion.run();
    return std::move(expansion.out);
}

std::string expand(const std::string& cap, int p1, int p2) {
    const std::array<CapParam, 2> params{p1, p2};
    return expandParams(cap, params);
}

}  // namespace terminal
