// A switch with files far larger than the memory it may use: sizes are compared first and
// bytes a piece at a time, so the address space a switch adds stays small whatever the sizes.
// Sparse files keep the disk out of it; the address space is limited for the switch alone.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "platform/fake/fake_platform.hpp"
#include "support/temp_dir.hpp"
#include "switching/active_slot.hpp"
#include "switching/switch_pair.hpp"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing_support::readFile;
using testing_support::writeFile;

constexpr std::uint64_t kMiB = 1024 * 1024;

// The sanitizer's shadow memory needs an address space without a limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A file of size bytes, all holes but for tail at its end.
void sparseFile(const fs::path& path, std::uint64_t size, const std::string& tail) {
    { std::ofstream(path, std::ios::binary); }
    fs::resize_file(path, size - tail.size());
    std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

// The process's address space now, from /proc/self/status (VmSize, in kB).
std::uint64_t addressSpace() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::uint64_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
    }
    return 0;
}

// The address space limited to what the process has now and room besides, while it lives.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::uint64_t room) {
        ::getrlimit(RLIMIT_AS, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = addressSpace() + room;
        ::setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  private:
    rlimit saved_{};
};

// Slot 9 holds 2 x 1 GiB that nobody switches to; drive C's config.sys (96 MiB) has the size
// of slot 2's and slot 3's, slot 2's differs in its last byte and slot 3's is the same; drive
// C's autoexec.bat (96 MiB), in no slot, is kept. Reading any of them whole would take far
// more than the 32 MiB the switch is given.
TEST(BoundedMemory, ASwitchReadsInPiecesAndNeverTheSlotsOfOtherSizes) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's shadow memory needs an unlimited address space";
    }
    testing_support::TempDir dir;
    const fs::path c = dir.path() / "c";
    fs::create_directories(c);
    sparseFile("sysexec.009", 1024 * kMiB, "slot 9 batch");
    sparseFile("syscfg.009", 1024 * kMiB, "slot 9 config");
    sparseFile(c / "config.sys", 96 * kMiB, "drive C config");
    sparseFile("syscfg.002", 96 * kMiB, "drive C confiG");
    sparseFile("syscfg.003", 96 * kMiB, "drive C config");
    sparseFile(c / "autoexec.bat", 96 * kMiB, "drive C batch");
    writeFile("sysexec.001", "slot 1 batch\r\n");
    writeFile("syscfg.001", "slot 1 config\r\n");
    platform::FakePlatform machine;
    machine.driveCDir = c;
    console::Console con{machine};
    switching::SwitchResult result;
    {
        const AddressSpaceLimit limit(32 * kMiB);
        result = switching::switchPair(con, 1);
    }
    EXPECT_FALSE(result.failed()) << result.failure;
    EXPECT_EQ(result.kept, Names{"c:\\autoexec.bak"});
    EXPECT_EQ(fs::file_size(c / "autoexec.bak"), 96 * kMiB);
    EXPECT_FALSE(fs::exists(c / "config.bak"));  // slot 3 holds it
    EXPECT_EQ(readFile(c / "config.sys"), "slot 1 config\r\n");
}

}  // namespace
