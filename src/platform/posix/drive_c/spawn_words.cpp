// The argument vectors and environments of the programs this folder starts (spawn_words.hpp).

#include "platform/posix/drive_c/spawn_words.hpp"

#include <cstdlib>

namespace platform::posix {

std::vector<char*> spawnPointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    for (auto& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> qemuEnvironment() {
    std::vector<std::string> env{"LC_ALL=C"};
    for (const char* name : {"PATH", "TMPDIR"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

}  // namespace platform::posix
