#pragma once
// A file's bytes at an offset, read and written with pread and pwrite whole (again after a
// signal), and the little-endian numbers the disks' headers hold: what the virtual disks'
// headers and the file systems read in place share.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::posix {

// Reads size bytes at the offset at into bytes; the number read, fewer at the end of the file
// or on an error (error then holds its errno, else 0).
std::size_t readFullyAt(int fd, std::uint64_t at, void* bytes, std::size_t size, int& error);

// Writes size bytes at the offset at; false on an error or a write that takes nothing.
bool writeFullyAt(int fd, std::uint64_t at, const void* bytes, std::size_t size);

// size bytes at the offset at, fewer at the end of the file or on an error.
std::string bytesAt(int fd, std::uint64_t at, std::size_t size);

// The number of width bytes at `at`, least significant first; bytes past the end count as 0.
std::uint64_t littleEndian(const std::string& bytes, std::size_t at, std::size_t width);

}  // namespace platform::posix
