// Micro-benchmarks: the field reader against a memchr scan of the same bytes, and printing a
// long text by rows against printing it cell by cell.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/screen.hpp"
#include "console/text_reader.hpp"
#include "platform/fake/fake_platform.hpp"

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

std::string oneField() { return std::string(kBytes - 2, 'x') + "\r\n"; }

// The reader is refilled 64 KiB at a time from memory, as from a file in the page cache.
console::TextReader readerOver(const std::string& text) {
    std::size_t pos = 0;
    return console::TextReader([&text, pos](std::span<char> buffer, platform::FileError&) mutable {
        const std::size_t count = std::min(buffer.size(), text.size() - pos);
        std::memcpy(buffer.data(), text.data() + pos, count);
        pos += count;
        return static_cast<long>(count);
    });
}

void readAllFields(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto reader = readerOver(text);
        std::size_t fields = 0;
        while (auto field = console::readField(reader)) {
            benchmark::DoNotOptimize(field->data());
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What `wc -l` does: memchr for each line feed.
void scanLineFeeds(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            p = static_cast<const char*>(found) + 1;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FieldReaderManyFields(benchmark::State& state) {
    static const std::string text = manyFields();
    readAllFields(state, text);
}
void BM_MemchrManyFields(benchmark::State& state) {
    static const std::string text = manyFields();
    scanLineFeeds(state, text);
}
void BM_FieldReaderOneField(benchmark::State& state) {
    static const std::string text = oneField();
    readAllFields(state, text);
}
void BM_MemchrOneField(benchmark::State& state) {
    static const std::string text = oneField();
    scanLineFeeds(state, text);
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
void BM_PrintLongTextByRows(benchmark::State& state) { printLongText<true>(state); }
void BM_PrintLongTextCellByCell(benchmark::State& state) { printLongText<false>(state); }

}  // namespace

BENCHMARK(BM_FieldReaderManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrManyFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldReaderOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrOneField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLongTextByRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintLongTextCellByCell)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
