// Micro-benchmarks: the field reader against a memchr scan of the same bytes delivered the
// same way, reading fields (kept, as the menu's first twenty) and skipping them (the rest);
// printing a long text by rows against printing it cell by cell.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.hpp"
#include "console/field_reader.hpp"
#include "console/screen.hpp"
#include "platform/fake/fake_platform.hpp"
#include "text/byte_scan.hpp"

namespace {

constexpr std::size_t kBytes = 16 << 20;

// A menu file's kind of text: short descriptions, one to a line.
std::string manyFields() {
    std::string text;
    for (int i = 0; text.size() < kBytes; ++i) {
        text += "Configuration " + std::to_string(i) + ": network, sound and mouse drivers\r\n";
    }
    return text;
}

std::string oneField() {
    return std::string(kBytes - 2, 'x') + "\r\n";
}

// The bytes come 64 KiB at a time from memory, as from a file in the page cache.
console::TextReader::Refill refillFrom(const std::string& text) {
    std::size_t pos = 0;
    return [&text, pos](std::span<char> buffer, platform::FileError&) mutable {
        const std::size_t count = std::min(buffer.size(), text.size() - pos);
        std::memcpy(buffer.data(), text.data() + pos, count);
        pos += count;
        return static_cast<long>(count);
    };
}

// Every field read (Keep::Reuse: into one string per pass; Keep::Own: a new string each, as
// the menu reads its first twenty) or skipped (Keep::Skip, as the menu does the rest).
enum class Keep { Reuse, Own, Skip };

template <Keep keep>
void readAllFields(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        console::TextReader reader(refillFrom(text));
        reader.expectSize(text.size());
        std::size_t fields = 0;
        if constexpr (keep == Keep::Reuse) {
            std::string field;
            while (console::readField(reader, field)) {
                benchmark::DoNotOptimize(field.data());
                ++fields;
            }
        } else if constexpr (keep == Keep::Own) {
            while (auto field = console::readField(reader)) {
                benchmark::DoNotOptimize(field->data());
                ++fields;
            }
        } else {
            while (console::skipField(reader)) {
                ++fields;
            }
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What `wc -l` does with the same bytes: the same refills, memchr for each line feed.
void scanLineFeeds(benchmark::State& state, const std::string& text) {
    static char buffer[64 * 1024];
    for (auto _ : state) {
        auto refill = refillFrom(text);
        platform::FileError error = platform::FileError::None;
        std::size_t lines = 0;
        for (long count; (count = refill(std::span<char>(buffer), error)) > 0;) {
            const char* p = buffer;
            const char* end = buffer + count;
            while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
                p = static_cast<const char*>(found) + 1;
                ++lines;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const std::string& manyText() {
    static const std::string text = manyFields();
    return text;
}
const std::string& oneText() {
    static const std::string text = oneField();
    return text;
}

void BM_MemchrManyFields(benchmark::State& state) {
    scanLineFeeds(state, manyText());
}
void BM_FieldReaderManyFields(benchmark::State& state) {
    readAllFields<Keep::Reuse>(state, manyText());
}
void BM_FieldOwnManyFields(benchmark::State& state) {
    readAllFields<Keep::Own>(state, manyText());
}
void BM_FieldSkipManyFields(benchmark::State& state) {
    readAllFields<Keep::Skip>(state, manyText());
}
void BM_MemchrOneField(benchmark::State& state) {
    scanLineFeeds(state, oneText());
}
void BM_FieldReaderOneField(benchmark::State& state) {
    readAllFields<Keep::Reuse>(state, oneText());
}
void BM_FieldOwnOneField(benchmark::State& state) {
    readAllFields<Keep::Own>(state, oneText());
}
void BM_FieldSkipOneField(benchmark::State& state) {
    readAllFields<Keep::Skip>(state, oneText());
}

// A description of 1 MiB printed from a menu row, as the menu draws a slot.
template <bool byRows>
void printLongText(benchmark::State& state) {
    static const std::string text(1 << 20, 'd');
    platform::FakePlatform machine;
    console::Console con(machine);
    for (auto _ : state) {
        console::locate(con, 10, 10);
        if constexpr (byRows) {
            console::putText(con, text);
        } else {
            console::putTextCellByCell(con, text);
        }
        benchmark::DoNotOptimize(con.screen.cells.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void BM_PrintLongTextByRows(benchmark::State& state) {
    printLongText<true>(state);
}
void BM_PrintLongTextCellByCell(benchmark::State& state) {
    printLongText<false>(state);
}

}  // namespace

BENCHMARK(BM_MemchrManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReaderManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldOwnManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSkipManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReaderOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldOwnOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSkipOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLongTextByRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintLongTextCellByCell)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    console::allowAvx2(console::compilerSaysAvx2());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
