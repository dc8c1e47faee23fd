#include "platform/user_notes.hpp"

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

UserNotesMuted::UserNotesMuted() noexcept {
    ++quietDepth;
}

UserNotesMuted::~UserNotesMuted() {
    --quietDepth;
}

void noteForUser(std::string line) {
    if (quietDepth > 0) {
        return;
    }
    // Names from the machine may hold control codes: none of them reaches the terminal.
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

std::vector<std::string> takeNotesForUser() {
    return std::exchange(notes(), {});
}

}  // namespace platform
