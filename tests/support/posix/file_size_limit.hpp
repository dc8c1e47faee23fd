#pragma once
// A full disk for a while: the process's file-size limit lowered, so that writes past it fail
// with EFBIG, and SIGXFSZ ignored so that they fail rather than end the process. The old limit
// and handler come back when the object goes, on every way out of a test.

#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

}  // namespace testing_support
