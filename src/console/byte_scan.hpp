#pragma once
// Finding the first of a few given bytes in a buffer, 32 bytes at a time: the scans of the
// field reader and of printing run at close to the speed of memchr.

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

inline bool anyLane(ByteBlock hits) {
    std::uint64_t words[2];
    std::memcpy(words, &hits, sizeof words);
    return (words[0] | words[1]) != 0;
}

}  // namespace detail

// The first position in [p, end) holding one of Bytes, or end.
template <unsigned char... Bytes>
const char* findAnyOf(const char* p, const char* end) {
    constexpr long kStep = 2 * sizeof(ByteBlock);
    while (end - p >= kStep) {
        if (detail::anyLane(detail::matches<Bytes...>(p) |
                            detail::matches<Bytes...>(p + sizeof(ByteBlock)))) {
            break;
        }
        p += kStep;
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

}  // namespace console
