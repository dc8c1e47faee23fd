#pragma once
// What the pseudo-terminal benchmarks share: a program started in an 80x25 pseudo-terminal,
// its output read until it has been quiet, and key sequences written with C escapes.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace bench {

// "\x1b[B" -> ESC [ B; also \r, \n and \e.
std::string unescape(const std::string& text);

// Starts argv[0] with argv (null-ended) in an 80x25 pseudo-terminal; the child's pid and the
// master side in master, or -1 (with the reason on standard error).
pid_t startInPty(char** argv, int& master);

// Reads until the program has been quiet for quietMs or has ended; each chunk goes to onBytes.
void drain(int fd, int quietMs, const std::function<void(std::string_view)>& onBytes);

}  // namespace bench
