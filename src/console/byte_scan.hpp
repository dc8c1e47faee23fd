#pragma once
// Finding the first of a few given bytes in a buffer, 32 bytes at a time: the scans of the
// field reader and of printing run at close to the speed of memchr.

#include <bit>
#include <cstdint>
#include <cstring>

namespace console {

using ByteBlock = unsigned char __attribute__((vector_size(16)));

namespace detail {

template <unsigned char... Bytes>
ByteBlock matches(const char* p) {
    ByteBlock block;
    std::memcpy(&block, p, sizeof block);
    return ((block == Bytes) | ...);
}

inline ByteBlock below32(const char* p) {
    ByteBlock block;
    std::memcpy(&block, p, sizeof block);
    return block < 32;
}

inline bool anyLane(ByteBlock hits) {
    std::uint64_t words[2];
    std::memcpy(words, &hits, sizeof words);
    return (words[0] | words[1]) != 0;
}

// The index of the first lane that is set, or 16 when none is.
inline int firstLane(ByteBlock hits) {
    std::uint64_t words[2];
    std::memcpy(words, &hits, sizeof words);
    for (int i = 0; i < 2; ++i) {
        if (words[i] != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(words[i])
                                                                       : std::countl_zero(words[i]);
            return i * 8 + bit / 8;
        }
    }
    return 16;
}

}  // namespace detail

// The first position in [p, end) holding one of Bytes, or end.
template <unsigned char... Bytes>
[[gnu::always_inline]] inline const char* findAnyOf(const char* p, const char* end) {
    constexpr long kBlock = sizeof(ByteBlock);
    while (end - p >= 2 * kBlock) {
        const ByteBlock low = detail::matches<Bytes...>(p);
        const ByteBlock high = detail::matches<Bytes...>(p + kBlock);
        const int lane = detail::firstLane(low | high);
        if (lane < kBlock) {
            const int lowLane = detail::firstLane(low);
            return p + (lowLane < kBlock ? lowLane : kBlock + detail::firstLane(high));
        }
        p += 2 * kBlock;
    }
    if (end - p >= kBlock) {
        const int lane = detail::firstLane(detail::matches<Bytes...>(p));
        if (lane < kBlock) {
            return p + lane;
        }
        p += kBlock;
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
    constexpr long kSpan = 4 * sizeof(ByteBlock);
    while (end - p >= kSpan) {
        if (detail::anyLane(detail::below32(p) | detail::below32(p + 16) |
                            detail::below32(p + 32) | detail::below32(p + 48))) {
            const char* hit = findAnyOf<Bytes...>(p, p + kSpan);
            if (hit != p + kSpan) {
                return hit;
            }
        }
        p += kSpan;
    }
    return findAnyOf<Bytes...>(p, end);
}

}  // namespace console
