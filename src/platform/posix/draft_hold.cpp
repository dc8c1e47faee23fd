// A draft held by a lock file of this user's, beside the slot directory's own (user_lock.cpp).

#include <memory>
#include <string>
#include <utility>

#include "platform/files.hpp"
#include "platform/posix/user_lock.hpp"
#include "platform/user_notes.hpp"

namespace platform {

struct DraftHoldState {
    std::shared_ptr<posix::UserLockFile> lock;
};

DraftHold DraftHold::take(FileError& error) {
    DraftHold draft;
    std::string why;
    auto lock = posix::holdPlace({}, 0, error, why, nullptr, nullptr, ".draft");
    if (!lock) {
        if (!why.empty() && error == FileError::Locked) {
            noteForUser(why + "; nothing was changed");
        }
        return draft;
    }
    draft.hold_ = std::make_shared<DraftHoldState>(DraftHoldState{std::move(lock)});
    return draft;
}

}  // namespace platform
