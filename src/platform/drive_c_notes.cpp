#include "platform/drive_c_notes.hpp"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

std::vector<std::string>& notes() {
    static std::vector<std::string> kept;
    return kept;
}

int quietDepth = 0;

}  // namespace

QuietDriveCNotes::QuietDriveCNotes() noexcept {
    ++quietDepth;
}

QuietDriveCNotes::~QuietDriveCNotes() {
    --quietDepth;
}

void noteDriveC(std::string line) {
    if (quietDepth > 0) {
        return;
    }
    // Names from the system (a mount point, a program's name) reach a terminal: no control
    // code of theirs may move its cursor or send it a sequence.
    for (char& c : line) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            c = '?';
        }
    }
    auto& kept = notes();
    if (std::find(kept.begin(), kept.end(), line) == kept.end()) {
        kept.push_back(std::move(line));
    }
}

std::vector<std::string> takeDriveCNotes() {
    return std::exchange(notes(), {});
}

}  // namespace platform
