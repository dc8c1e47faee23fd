#pragma once
// Another run of the program in the middle of a switch: a child process that holds the slot
// directory and drive C (platform::DriveCLock), or what take gives it, until the object goes.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace testing_support {

class OtherRunHolds {
  public:
    explicit OtherRunHolds(const std::filesystem::path& driveC);
    // take runs in the child; what it returns is held there, and none is a failure.
    explicit OtherRunHolds(const std::function<std::shared_ptr<void>()>& take);
    ~OtherRunHolds();
    OtherRunHolds(const OtherRunHolds&) = delete;
    OtherRunHolds& operator=(const OtherRunHolds&) = delete;
    // Whether the child took the locks.
    bool held() const { return held_; }

  private:
    pid_t child_ = -1;
    int release_ = -1;  // closed to let the child go
    bool held_ = false;
};

}  // namespace testing_support
