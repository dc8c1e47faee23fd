#pragma once
// A fresh temporary working directory for one test, and the file helpers the tests use in it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void writeFile(const std::filesystem::path& path, std::string_view bytes);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// The file's bytes, or nothing when it cannot be opened (a missing file, for one).
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

// The names in dir, sorted.
std::vector<std::string> entryNames(const std::filesystem::path& dir);
// The names in dir that begin with '.': the temporary files a safe write leaves when stopped.
std::vector<std::string> hiddenNames(const std::filesystem::path& dir);

}  // namespace testing_support
