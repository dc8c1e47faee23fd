#pragma once
// FAT disk images made for a test with mformat and sfdisk, and read back with mtype, mdir
// and fsck.fat, independently of the program's own mtools layer.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct TestImage {
    std::string file;
    std::string driveC;         // what BOOTMENU_DRIVE_C names: the file, maybe with ":N"
    std::uint64_t offset = 0;   // of the file system the program should find, in bytes
    std::uint64_t sectors = 0;  // of that file system, for fsck.fat
};

TestImage makeFloppy(const std::string& file, int kilobytes);  // 1440 or 160
// A 32 MB hard disk: partition 1 FAT16 (not active), partition 2 FAT16 (active).
TestImage makeHardDisk(const std::string& file);

// Runs a command line through the shell; true when it exits 0. Tests only.
bool shell(const std::string& command);

// The bytes of a file inside the image, or nothing when mtype finds none.
std::optional<std::string> imageFile(const TestImage& image, const std::string& name);
// mdir's bare listing of the image's root: "::/NAME" lines, sorted.
std::vector<std::string> imageRoot(const TestImage& image);
// Writes a file into the image (overwriting).
void putInImage(const TestImage& image, const std::string& name, const std::string& bytes);
// fsck.fat -n on the file system: true when it finds nothing wrong.
bool fsckClean(const TestImage& image);

}  // namespace testing_support
