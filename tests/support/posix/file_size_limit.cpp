/*
 * Sets the file-size limit and SIGXFSZ handler in the constructor and puts both back in the
 * destructor.
 */
#include "support/posix/file_size_limit.hpp"

#include <csignal>

namespace testing_support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    // Only the soft limit moves; an unprivileged process could not raise a lowered hard limit
    // again.
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace testing_support
