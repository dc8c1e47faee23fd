#pragma once
// Finding the first of a few given bytes in a buffer, 64 bytes at a time: the scans of the
// field reader and of printing run at close to the speed of memchr.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

inline ByteBlock below32(const char* p) { return load(p) < 32; }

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

}  // namespace detail

// The first position in [p, end) holding one of Bytes, or end.
template <unsigned char... Bytes>
[[gnu::always_inline]] inline const char* findAnyOf(const char* p, const char* end) {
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
