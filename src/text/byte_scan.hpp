#pragma once
// Finding the first of a few given bytes in a buffer, 64 bytes at a time, or marking all of
// them: the scans of the field reader and of printing run at close to the speed of memchr.
// Processors with AVX2 scan 32 bytes a step with it once the program's entry point has said
// the processor has it (allowAvx2); the others use the portable scans (SSE2 or a byte loop).

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BOOTMENU_AVX2_SCAN 1
#include <immintrin.h>
#endif

namespace console {

using ByteBlock = unsigned char __attribute__((vector_size(16)));

namespace detail {

constexpr long kBlock = sizeof(ByteBlock);

inline ByteBlock load(const char* p) {
    ByteBlock block;
    std::memcpy(&block, p, sizeof block);
    return block;
}

template <unsigned char... Bytes>
ByteBlock matches(const char* p) {
    const ByteBlock block = load(p);
    return ((block == Bytes) | ...);
}

inline ByteBlock below32(const char* p) {
    return load(p) < 32;
}

// One bit for each lane that is set, the first lane in the lowest bit.
inline std::uint32_t laneBits(ByteBlock hits) {
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &hits, sizeof v);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
#else
    std::uint32_t bits = 0;
    for (int i = 0; i < kBlock; ++i) {
        bits |= static_cast<std::uint32_t>(hits[i] != 0) << i;
    }
    return bits;
#endif
}

// The first of 64 bytes at p for which hit is set, or 64.
template <class Hit>
int firstOf64(const char* p, Hit hit) {
    const ByteBlock a = hit(p);
    const ByteBlock b = hit(p + kBlock);
    const ByteBlock c = hit(p + 2 * kBlock);
    const ByteBlock d = hit(p + 3 * kBlock);
    if (laneBits(a | b | c | d) == 0) {
        return 64;
    }
    const std::uint64_t bits = laneBits(a) | std::uint64_t{laneBits(b)} << 16 |
                               std::uint64_t{laneBits(c)} << 32 | std::uint64_t{laneBits(d)} << 48;
    return std::countr_zero(bits);
}

// A set of bytes below 128 with different low four bits each is found with one table look-up
// per 32 bytes: the table holds each byte at its low four bits' place, and a byte is in the set
// when the look-up gives it back. The other places hold 0xff, which no look-up is compared
// with (a byte with the top bit set looks up 0).
template <unsigned char... Bytes>
constexpr bool byNibble() {
    unsigned seen = 0;
    for (const unsigned char b : {Bytes...}) {
        if (b >= 128 || (seen & 1U << (b & 15U)) != 0) {
            return false;
        }
        seen |= 1U << (b & 15U);
    }
    return true;
}

template <unsigned char... Bytes>
constexpr std::array<char, 16> nibbleTable() {
    std::array<char, 16> table{};
    table.fill(static_cast<char>(0xff));
    ((table[Bytes & 15U] = static_cast<char>(Bytes)), ...);
    return table;
}

#if defined(BOOTMENU_AVX2_SCAN)

// The processor's answer through the compiler's runtime, for an entry point without a cheaper
// one: a program that calls it links libgcc's constructor, which asks the processor for all
// its features before main (tens of microseconds in a virtual machine).
inline bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
// Whether the AVX2 scans are used: off until allowAvx2 (tests turn it off and on to check the
// portable scans against them).
inline bool useAvx2 = false;

// One bit for each of the 32 bytes at p that is in the set.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint32_t nibbleHits(__m256i table,
                                                                            const char* p) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hits = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, block), block);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

template <unsigned char... Bytes>
[[gnu::target("avx2")]] const char* findByNibbleAvx2(const char* p, const char* end) {
    static constexpr std::array<char, 16> kTable = nibbleTable<Bytes...>();
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTable.data()));
    const __m256i table = _mm256_broadcastsi128_si256(half);
    // A short field ends in its first 32 bytes; a long one is passed over 64 at a time.
    if (end - p >= 32) {
        if (const std::uint32_t bits = nibbleHits(table, p)) {
            return p + std::countr_zero(bits);
        }
        p += 32;
    }
    while (end - p >= 64) {
        const std::uint64_t bits = nibbleHits(table, p) | std::uint64_t{nibbleHits(table, p + 32)}
                                                              << 32;
        if (bits != 0) {
            return p + std::countr_zero(bits);
        }
        p += 64;
    }
    if (end - p >= 32) {
        if (const std::uint32_t bits = nibbleHits(table, p)) {
            return p + std::countr_zero(bits);
        }
        p += 32;
    }
    for (; p < end; ++p) {
        if (((static_cast<unsigned char>(*p) == Bytes) || ...)) {
            return p;
        }
    }
    return end;
}

template <unsigned char... Bytes>
[[gnu::target("avx2")]] void markByNibbleAvx2(const char* p, std::size_t words,
                                              std::uint64_t* marks) {
    static constexpr std::array<char, 16> kTable = nibbleTable<Bytes...>();
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTable.data()));
    const __m256i table = _mm256_broadcastsi128_si256(half);
    for (std::size_t i = 0; i < words; ++i, p += 64) {
        marks[i] = nibbleHits(table, p) | std::uint64_t{nibbleHits(table, p + 32)} << 32;
    }
}

#endif

// One bit for each of the 64 bytes at p that is one of Bytes, the first byte in the lowest bit.
template <unsigned char... Bytes>
std::uint64_t marks64(const char* p) {
    return laneBits(matches<Bytes...>(p)) |
           std::uint64_t{laneBits(matches<Bytes...>(p + kBlock))} << 16 |
           std::uint64_t{laneBits(matches<Bytes...>(p + 2 * kBlock))} << 32 |
           std::uint64_t{laneBits(matches<Bytes...>(p + 3 * kBlock))} << 48;
}

}  // namespace detail

// The entry point's word on whether the processor has AVX2 (and the system keeps its
// registers), where the scans have an AVX2 form.
inline void allowAvx2([[maybe_unused]] bool processorHasIt) {
#if defined(BOOTMENU_AVX2_SCAN)
    detail::useAvx2 = processorHasIt;
#endif
}

// The compiler runtime's answer on AVX2 (see detail::cpuHasAvx2), false where the scans have
// no AVX2 form.
inline bool compilerSaysAvx2() {
#if defined(BOOTMENU_AVX2_SCAN)
    return detail::cpuHasAvx2();
#else
    return false;
#endif
}

// Marks the bytes of [p, p + n) that are one of Bytes: bit i % 64 of marks[i / 64] for p[i],
// the other bits of the (n + 63) / 64 words clear. A scan of the marks finds the next of them
// with a few instructions whatever it is searched from.
template <unsigned char... Bytes>
void markAnyOf(const char* p, std::size_t n, std::uint64_t* marks) {
    const std::size_t whole = n / 64;
    std::size_t i = 0;
#if defined(BOOTMENU_AVX2_SCAN)
    if constexpr (detail::byNibble<Bytes...>()) {
        if (detail::useAvx2) {
            detail::markByNibbleAvx2<Bytes...>(p, whole, marks);
            i = whole;
        }
    }
#endif
    for (; i < whole; ++i) {
        marks[i] = detail::marks64<Bytes...>(p + 64 * i);
    }
    if (const std::size_t rest = n % 64) {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < rest; ++k) {
            const auto c = static_cast<unsigned char>(p[64 * whole + k]);
            bits |= std::uint64_t{((c == Bytes) || ...)} << k;
        }
        marks[whole] = bits;
    }
}

// The first position in [p, end) holding one of Bytes, or end.
template <unsigned char... Bytes>
[[gnu::always_inline]] inline const char* findAnyOf(const char* p, const char* end) {
#if defined(BOOTMENU_AVX2_SCAN)
    if constexpr (detail::byNibble<Bytes...>()) {
        if (detail::useAvx2) {
            return detail::findByNibbleAvx2<Bytes...>(p, end);
        }
    }
#endif
    while (end - p >= 64) {
        const int at = detail::firstOf64(p, detail::matches<Bytes...>);
        if (at < 64) {
            return p + at;
        }
        p += 64;
    }
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (((c == Bytes) || ...)) {
            return p;
        }
        ++p;
    }
    return end;
}

// The same for control codes (all of Bytes below 32), in text where they are rare: 64 bytes
// with none below 32 are passed over with one comparison per 16.
template <unsigned char... Bytes>
const char* findAnyControlOf(const char* p, const char* end) {
    static_assert(((Bytes < 32) && ...));
    while (end - p >= 64) {
        if (detail::firstOf64(p, detail::below32) < 64) {
            const char* hit = findAnyOf<Bytes...>(p, p + 64);
            if (hit != p + 64) {
                return hit;
            }
        }
        p += 64;
    }
    return findAnyOf<Bytes...>(p, end);
}

}  // namespace console
