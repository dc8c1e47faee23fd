#include "terminal/expand.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::CapParam;
using terminal::expandParams;

struct Case {
    const char* cap;
    std::vector<CapParam> params;
    std::string want;
};

void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(expandParams(c.cap, c.params), c.want) << testing::PrintToString(c.cap);
    }
}

TEST(Expand, PrintsAsPrintfForms) {
    expectAll({
        {"a%%b", {}, "a%b"},
        {"%p1%d", {42}, "42"},
        {"%p1%5d|%p1%05d|%p1%:-5d|", {42}, "   42|00042|42   |"},
        {"%p1%.3d|%p1%5.3d|%p1%05.3d", {7}, "007|  007|  007"},
        {"%p1% d|%p2% d|%p2%d", {42, -42}, " 42|-42|-42"},
        {"[%p1%.0d]", {0}, "[]"},
        {"%p1%x|%p1%X|%p1%#x|%p1%o|%p1%#o", {255}, "ff|FF|0xff|377|0377"},
        {"%p1%#x|%p1%#o", {0}, "0|0"},
        {"%p1%2.2X%p2%2.2X", {10, 200}, "0AC8"},
        {"%p1%x", {-1}, "ffffffff"},
        {"%p1%10001d", {5}, "5"},   // a width above 10000: the bare conversion
        {"%p1%5#x", {5}, "%5#x"},   // a flag after the width: printed as written
        {"%p1%:-3c|", {65}, "A|"},  // %c takes no form
        {"%p1%s|%p1%5s|%p1%:-5s|%p1%.1s", {"ab"}, "ab|   ab|ab   |a"},
        {"%p1%05s", {"ab"}, "   ab"},  // strings are padded with blanks
        {"[%p1%s]", {7}, "[]"},        // a number taken as a string is empty
        {"[%p1%d]", {"ab"}, "[0]"},    // and a string taken as a number 0
    });
}

TEST(Expand, BytesAndTheirEnd) {
    expectAll({
        {"%p1%c%p2%c", {65, 'z'}, "Az"},
        {"%p1%c", {0}, "\x80"},   // a NUL goes out as 0x80
        {"x%p1%cy", {256}, "x"},  // a low byte of 0 ends the string
        {"%p1%c", {-1}, "\xff"},
        {"%p1%s|", {std::string_view("a\0b", 3)}, "a|"},  // a string ends at its NUL
    });
}

TEST(Expand, ParametersConstantsAndVariables) {
    expectAll({
        {"%p9%d%p1%d%p5%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "915"},
        {"%p3%d%p9%d", {1, 2}, "00"},  // parameters not given are 0
        {"%p0%d|%p1%l%d", {"abc"}, "0|3"},
        {"%'A'%d|%{123}%d|%{0}%d", {}, "65|123|0"},
        {"%p1%Pa%ga%ga%+%d", {5}, "10"},
        {"%{3}%PZ%gZ%d|%gb%d|%gY%d", {}, "3|0|0"},
        {"%d", {}, "0"},  // a pop from an empty stack is 0
        // The stack holds 20: the 21st push is lost.
        {"%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}"
         "%{19}%{20}%{21}%d",
         {},
         "20"},
        {"a%zb%", {}, "ab"},  // an unknown operation, and a % at the end, are nothing
    });
}

TEST(Expand, Arithmetic) {
    expectAll({
        {"%p1%p2%+%d|%p1%p2%-%d|%p1%p2%*%d|%p1%p2%/%d|%p1%p2%m%d", {7, 3}, "10|4|21|2|1"},
        {"%p1%{0}%/%d|%p1%{0}%m%d", {7}, "0|0"},  // by zero: 0
        {"%p1%p2%&%d|%p1%p2%|%d|%p1%p2%^%d|%p1%~%d|%p1%!%d", {6, 3}, "2|7|5|-7|0"},
        {"%p1%!%d", {0}, "1"},
        {"%p1%p2%=%d%p1%p2%>%d%p1%p2%<%d", {3, 5}, "001"},
        {"%p1%p2%A%d%p1%p2%O%d", {1, 0}, "01"},
        {"%p1%p1%*%d", {65536}, "0"},  // ints wrap
        {"%p1%{2}%*%{1}%+%d", {-3}, "-5"},
    });
}

TEST(Expand, IncrementAndConditions) {
    expectAll({
        {"\x1b[%i%p1%d;%p2%dH", {0, 9}, "\x1b[1;10H"},
        {"%p1%d%i%p1%d%i%p1%d", {0}, "011"},  // once, and on what is pushed after it
        {"%i%p1%s%p2%d", {"a", 4}, "a5"},     // a string is not counted up
        {"%?%p1%t yes%e no%;", {1}, " yes"},
        {"%?%p1%t yes%e no%;", {0}, " no"},
        {"%?%p1%t yes%;.", {0}, "."},
        {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {2}, "two"},
        {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {3}, "other"},
        {"%?%p1%t%?%p2%ta%eb%;%ec%;", {0, 1}, "c"},  // a nested condition is skipped whole
        {"%?%p1%t%?%p2%ta%eb%;%ec%;", {1, 0}, "b"},
        {"%?%p1%t%%e%e%%;%;", {0}, "%;"},  // a %% in a skipped branch is no operation
    });
}

TEST(Expand, TermcapStringsTakeParametersFromTheStack) {
    expectAll({
        {"\x1b[%d;%dH", {1, 2}, "\x1b[1;2H"},
        // %i also rewrites the bottom of the stack, p1 first, as tparm does: the two swap.
        {"\x1b[%i%d;%dH", {1, 2}, "\x1b[3;2H"},
        {"\x1b=%+%c", {1, 32}, "\x1b=!"},
    });
}

}  // namespace
