/*
 * Gives a test a private directory as the process's working directory, so relative file names in
 * tests land there, and takes it away again afterwards. The helpers write and read whole files in
 * binary and list directories in sorted order. The working directory is shared by the whole
 * process, so two live TempDir objects must end in reverse order.
 */
#include "support/temp_dir.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

// The old directory is noted before the change, for the destructor to return to.
TempDir::TempDir() : previous_(std::filesystem::current_path()) {
    // A new directory under a random name: create_directory is false when the name is taken.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::filesystem::path candidate =
            base / ("bootmenu-test." + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
        }
    }
    if (path_.empty()) {
        throw std::runtime_error("no temporary directory could be made");
    }
    // Replaces the permission bits, leaving access to the owner alone.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // The error code overloads keep a failed clean-up from throwing out of a destructor. The
    // directory is left before it is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    // A bare name such as "syscfg.003" has no parent to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& path) {
    // A missing file and an empty one look alike here; readFileIfPresent tells them apart.
    return readFileIfPresent(path).value_or(std::string());
}

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> entryNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives entries in no set order, so sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> hiddenNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const std::string& name : entryNames(dir)) {
        if (name.front() == '.') {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace testing_support
