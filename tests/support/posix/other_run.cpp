/*
 * Forks a child that takes a lock and keeps it while the parent goes on. Over one pipe the child
 * reports in a single byte whether it got the lock; the other stays open until the destructor
 * closes it, which ends the child's blocking read and lets it exit.
 */
#include "support/posix/other_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.hpp"

namespace testing_support {

OtherRunHolds::OtherRunHolds(const std::filesystem::path& driveC)
    : OtherRunHolds([driveC]() -> std::shared_ptr<void> {
          platform::FileError error = platform::FileError::None;
          auto lock =
              std::make_shared<platform::DriveCLock>(platform::DriveCLock::take(driveC, 0, error));
          return lock->held() ? lock : nullptr;
      }) {}

OtherRunHolds::OtherRunHolds(const std::function<std::shared_ptr<void>()>& take) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) {
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const std::shared_ptr<void> held = take();
        const char byte = held ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        char end = 0;
        (void)!::read(release[0], &end, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    // Waits for the child's report; end of file, when the child died before writing, counts as not
    // held.
    held_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
}

OtherRunHolds::~OtherRunHolds() {
    if (release_ >= 0) {
        ::close(release_);
    }
    // Only after release_ is closed: the child exits once its read returns, so waiting earlier
    // would hang.
    if (child_ > 0) {
        ::waitpid(child_, nullptr, 0);
    }
}

}  // namespace testing_support
