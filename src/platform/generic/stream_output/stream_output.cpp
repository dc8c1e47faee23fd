// The program's output as bytes to the C streams, for a platform whose output is the text's
// bytes as they are (POSIX and the stdlib build; a Windows console takes its own characters).

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/process.hpp"

namespace platform {

namespace {
int gOutputErrno = 0;
}  // namespace

void writeOutput(std::FILE* stream, std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() && gOutputErrno == 0) {
        gOutputErrno = errno != 0 ? errno : EIO;
    }
}

int outputErrno() {
    return gOutputErrno;
}

bool outputReaderGone(int err) {
    return err == EPIPE;
}

}  // namespace platform
