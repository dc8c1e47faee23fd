#include "console/field_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/byte_scan.hpp"

namespace {

using console::TextReader;
using platform::FileError;
using namespace std::string_literals;

// A reader that is handed its data chunk bytes at a time, so that every refill boundary
// falls somewhere else.
TextReader chunked(std::string data, std::size_t chunk) {
    auto source = std::make_shared<std::string>(std::move(data));
    auto pos = std::make_shared<std::size_t>(0);
    return TextReader([source, pos, chunk](std::span<char> buffer, FileError&) -> long {
        std::size_t count = std::min({chunk, buffer.size(), source->size() - *pos});
        std::memcpy(buffer.data(), source->data() + *pos, count);
        *pos += count;
        return static_cast<long>(count);
    });
}

std::vector<std::string> allFields(TextReader& reader) {
    std::vector<std::string> fields;
    while (auto field = console::readField(reader)) {
        fields.push_back(std::move(*field));
    }
    return fields;
}

struct FieldCase {
    std::string bytes;
    std::vector<std::string> fields;
};

const std::vector<FieldCase> kFieldCases = {
    // Quotes keep commas; blanks around fields go.
    {" a , \"b,c\" ,d", {"a", "b,c", "d"}},
    // A comma with nothing after it, then the line end: an empty last field.
    {"a,\r\n", {"a", ""}},
    // Three commas are four fields.
    {",,,\r\n", {"", "", "", ""}},
    // Text after a closing quote begins the next field.
    {"\"ab\"cd\r\n", {"ab", "cd"}},
    // Only blanks: no field at all.
    {"   ", {}},
    {"", {}},
    // Empty lines are empty fields.
    {"\r\n\r\n", {"", ""}},
    {"one\r\ntwo\r\n", {"one", "two"}},
    // Lines ended by a line feed alone are joined.
    {"a\nb\nc\n", {"abc"}},
    // A line feed inside a field takes a carriage return after it along.
    {"a\n\rb\r\n", {"ab"}},
    // A carriage return without a line feed still ends the field.
    {"a\rb", {"a", "b"}},
    // NULs are dropped, quoted or not.
    {"a\0b,\"c\0d\"\r\n"s, {"ab", "cd"}},
    // Ctrl-Z ends the data; nothing after it is read.
    {"a,b\x1a,c\r\n", {"a", "b"}},
    {"\"open\x1aquote\"", {"open"}},
    // Leading blanks and tabs go; only blanks go at the end.
    {"\t a b  \t\r\n", {"a b  \t"}},
    {"a b   \r\n", {"a b"}},
    {"\t\t\r\n", {""}},
    // A quote reached after tabs: the text between the quotes.
    {"\t \"x y\"z\r\n", {"x y"}},
    {"\t\"unclosed, still one\r\n", {"unclosed", "still one"}},
    {"\t\"no close\r\n", {"no close"}},
    // A quote inside an unquoted field is an ordinary character.
    {"ab\"c\"\r\n", {"ab\"c\""}},
    // A quoted field runs over line ends up to the closing quote or the end.
    {"\"l1\r\nl2\",x\r\n", {"l1\r\nl2", "x"}},
    {"\"unterminated, text\r\n", {"unterminated, text\r\n"}},
    // After the closing quote: blanks, then a comma or a line end is consumed.
    {"\"a\"  ,b\r\n", {"a", "b"}},
    {"\"a\"\r\nb\r\n", {"a", "b"}},
    {"\"a\"\r\r\nb", {"a", "", "b"}},
    {"\"a\"\n b", {"a", "b"}},
    {"\"\"\r\n", {""}},
    // Bytes above 127 are ordinary characters.
    {"\xe9t\xe9,\xff\r\n", {"\xe9t\xe9", "\xff"}},
};

TEST(FieldReader, ReadsEachCaseWhateverTheRefillBoundaries) {
    for (const auto& c : kFieldCases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto whole = TextReader::fromString(c.bytes);
        EXPECT_EQ(allFields(whole), c.fields);
        for (std::size_t chunk : {1, 2, 3}) {
            auto reader = chunked(c.bytes, chunk);
            EXPECT_EQ(allFields(reader), c.fields) << "chunk " << chunk;
        }
    }
}

TEST(FieldReader, EndTestFollowsTheFields) {
    auto blanks = TextReader::fromString("   ");
    EXPECT_FALSE(blanks.atEnd());
    EXPECT_EQ(console::readField(blanks), std::nullopt);
    EXPECT_TRUE(blanks.atEnd());

    // The line end after the last field is consumed with it; one more empty line is one
    // more field.
    auto oneLine = TextReader::fromString("a\r\n");
    EXPECT_EQ(console::readField(oneLine), "a");
    EXPECT_TRUE(oneLine.atEnd());
    auto extraLine = TextReader::fromString("a\r\n\r\n");
    EXPECT_EQ(console::readField(extraLine), "a");
    EXPECT_FALSE(extraLine.atEnd());
    EXPECT_EQ(console::readField(extraLine), "");
    EXPECT_TRUE(extraLine.atEnd());

    auto ctrlZ = TextReader::fromString("a\r\n\x1atrailing text\r\n");
    EXPECT_EQ(console::readField(ctrlZ), "a");
    EXPECT_TRUE(ctrlZ.atEnd());
    EXPECT_EQ(ctrlZ.get(), std::nullopt);
}

TEST(FieldReader, RefillErrorStopsReadingAndIsKept) {
    int calls = 0;
    TextReader reader([&calls](std::span<char> buffer, FileError& error) -> long {
        if (++calls == 1) {
            std::memcpy(buffer.data(), "ab,c", 4);
            return 4;
        }
        error = FileError::DiskNotReady;
        return -1;
    });
    EXPECT_EQ(console::readField(reader), "ab");
    EXPECT_EQ(reader.error(), FileError::None);
    EXPECT_EQ(console::readField(reader), "c");
    EXPECT_EQ(reader.error(), FileError::DiskNotReady);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(console::readField(reader), std::nullopt);
    EXPECT_EQ(calls, 2);  // never asked again after the error
}

TEST(FieldReader, RefillsInLargeBlocks) {
    std::vector<std::size_t> asked;
    TextReader reader([&asked](std::span<char> buffer, FileError&) -> long {
        asked.push_back(buffer.size());
        return 0;
    });
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(asked, std::vector<std::size_t>{64 * 1024});
}

TEST(FieldReader, ReadsHugeLinesAndManyLinesQuickly) {
    auto start = std::chrono::steady_clock::now();

    // One line of 16 MB: no length limit, and no cost growing with the square of it.
    std::string huge(8 * 1024 * 1024, 'x');
    auto line = chunked(huge + ",\"" + huge + "\"\r\n", 64 * 1024);
    auto first = console::readField(line);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), huge.size());
    auto second = console::readField(line);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, huge);
    EXPECT_TRUE(line.atEnd());

    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "line " + std::to_string(i) + ",\"quoted, " + std::to_string(i) + "\"\r\n";
    }
    auto lines = chunked(text, 64 * 1024);
    auto fields = allFields(lines);
    ASSERT_EQ(fields.size(), 20000u);
    EXPECT_EQ(fields[19998], "line 9999");
    EXPECT_EQ(fields[19999], "quoted, 9999");

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(FieldReader, SpecialBytesAtEveryPlaceOfABlockAgreeWithBytewiseReading) {
    // The reader scans 32 bytes at a time: each special byte is put at every offset around
    // those blocks, in plain and quoted fields, whole and refilled 32 or 33 bytes at a time.
    const std::vector<std::string> specials = {",",   "\r\n", "\r", "\n",   "\n\r",
                                               "\0"s, "\x1a", "\"", "\t\"", "  "};
    for (const std::string& special : specials) {
        for (std::size_t n = 0; n <= 100; ++n) {
            for (const char* open : {"", "\"", "\t\""}) {
                const std::string bytes =
                    open + std::string(n, 'x') + special + std::string(n % 7, 'y') + "\r\nz";
                SCOPED_TRACE(testing::PrintToString(bytes));
                auto bytewise = chunked(bytes, 1);
                const auto expected = allFields(bytewise);
                auto whole = TextReader::fromString(bytes);
                EXPECT_EQ(allFields(whole), expected);
                for (std::size_t chunk : {32, 33}) {
                    auto reader = chunked(bytes, chunk);
                    EXPECT_EQ(allFields(reader), expected) << "chunk " << chunk;
                }
            }
        }
    }
    // A known answer at a block edge, so that both paths cannot be wrong alike.
    auto edge =
        TextReader::fromString(std::string(31, 'x') + ",\0"s + std::string(40, 'y') + "\n\r");
    EXPECT_EQ(allFields(edge),
              (std::vector<std::string>{std::string(31, 'x'), std::string(40, 'y')}));
}

TEST(FieldReader, ALargeFieldIsReadTheSameWhateverSizeIsExpected) {
    // The expected size only gives a large field its room; a file that grew or shrank since
    // its size was taken is still read as it is.
    const std::string large(3 * 1024 * 1024 + 5, 'q');
    const std::string bytes = "\t" + large + "  ,\"" + large + "\"\r\nend";
    for (std::size_t expected : {std::size_t{0}, bytes.size(), std::size_t{10}, 4 * bytes.size()}) {
        SCOPED_TRACE(expected);
        auto reader = chunked(bytes, 64 * 1024);
        reader.expectSize(expected);
        EXPECT_EQ(allFields(reader), (std::vector<std::string>{large, large, "end"}));
    }
}

TEST(FieldReader, ArbitraryBytesAlwaysEndAndAgreeAcrossBoundaries) {
    // Weighted towards the characters the rule treats specially.
    const std::string alphabet =
        "\"\"\",,, \t\r\r\n\n\0\x1a\xff"
        "ab"s;
    std::mt19937 random(20240611);
    for (int round = 0; round < 500; ++round) {
        std::string bytes(random() % 300, '\0');
        for (char& c : bytes) {
            c = alphabet[random() % alphabet.size()];
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        auto whole = TextReader::fromString(bytes);
        std::vector<std::string> fields;
        while (auto field = console::readField(whole)) {
            // Every field consumes at least one byte.
            ASSERT_LE(fields.size(), bytes.size());
            EXPECT_EQ(field->find('\0'), std::string::npos);
            EXPECT_EQ(field->find('\x1a'), std::string::npos);
            fields.push_back(std::move(*field));
        }
        EXPECT_TRUE(whole.atEnd());
        auto bytewise = chunked(bytes, 1);
        EXPECT_EQ(allFields(bytewise), fields);
        // Skipping a field moves over exactly the bytes reading it does.
        auto skipping = chunked(bytes, 7);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i % 2 == 0) {
                EXPECT_TRUE(console::skipField(skipping));
            } else {
                EXPECT_EQ(console::readField(skipping), fields[i]);
            }
        }
        EXPECT_FALSE(console::skipField(skipping));
    }
}

TEST(FieldReader, ReadingIntoOneStringReplacesWhatItHeld) {
    // Each case read after a long field into the same string; the end leaves it empty.
    for (const auto& c : kFieldCases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        for (std::size_t chunk : {1, 64 * 1024}) {
            auto reader = chunked(std::string(200, 'w') + "\r\n" + c.bytes, chunk);
            std::string text;
            std::vector<std::string> fields;
            while (console::readField(reader, text)) {
                fields.push_back(text);
            }
            EXPECT_EQ(text, "");
            ASSERT_FALSE(fields.empty());
            EXPECT_EQ(fields.front(), std::string(200, 'w'));
            fields.erase(fields.begin());
            EXPECT_EQ(fields, c.fields) << "chunk " << chunk;
        }
    }
}

TEST(FieldReader, PortableScansAgreeWithTheFastOnes) {
    // Where the processor has AVX2 the scans use it; the portable ones (other processors)
    // must find and mark the same bytes, at every length around their 16- to 64-byte steps.
    std::mt19937 random(7);
    const std::string alphabet = ",\r\n\"ab \xff"s + '\0';
    for (std::size_t size = 0; size <= 200; ++size) {
        std::string bytes(size, 'a');
        for (char& c : bytes) {
            c = random() % 8 == 0 ? alphabet[random() % alphabet.size()] : 'a';
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        std::vector<std::uint64_t> marks[2];
        std::size_t found[2][2] = {};
        for (int fast = 0; fast < 2; ++fast) {
#if defined(BOOTMENU_AVX2_SCAN)
            const bool saved = console::detail::useAvx2;
            console::detail::useAvx2 = fast == 1 && console::compilerSaysAvx2();
#endif
            const char* p = bytes.data();
            const char* end = p + size;
            marks[fast].assign((size + 63) / 64, ~std::uint64_t{0});
            console::markAnyOf<',', '\r', '\n', '\0'>(p, size, marks[fast].data());
            found[fast][0] = console::findAnyOf<',', '\r', '\n', '\0'>(p, end) - p;
            found[fast][1] = console::findAnyOf<'"', '\0'>(p + size / 3, end) - p;
#if defined(BOOTMENU_AVX2_SCAN)
            console::detail::useAvx2 = saved;
#endif
        }
        EXPECT_EQ(marks[0], marks[1]);
        EXPECT_EQ(found[0][0], found[1][0]);
        EXPECT_EQ(found[0][1], found[1][1]);
        // And both agree with a byte at a time.
        for (std::size_t i = 0; i < size; ++i) {
            const char c = bytes[i];
            const bool stop = c == ',' || c == '\r' || c == '\n' || c == '\0';
            EXPECT_EQ((marks[0][i / 64] >> i % 64 & 1) != 0, stop) << i;
        }
        const std::size_t tail = size % 64;
        if (tail != 0) {
            EXPECT_EQ(marks[0].back() >> tail, 0U);
        }
        EXPECT_EQ(found[0][0], bytes.find_first_of(",\r\n\0"s) == std::string::npos
                                   ? size
                                   : bytes.find_first_of(",\r\n\0"s));
    }
}

}  // namespace
