// The keeping of start-up files where the names are taken by what it must not replace, where
// drive C has no room, and with files far larger than memory should hold: only the POSIX
// platform makes pipes, links, FAT images and address-space limits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/files.hpp"
#include "support/disk_images.hpp"
#include "support/temp_dir.hpp"
#include "switching/switch_pair.hpp"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using testing_support::readFile;
using testing_support::writeFile;

struct DriveC {
    testing_support::TempDir dir;
    fs::path c = dir.path() / "c";
    platform::FakePlatform machine;
    DriveC() {
        fs::create_directories(c);
        machine.driveCDir = c;
        writeFile(c / "autoexec.bat", "user batch\r\n");
        writeFile(c / "config.sys", "user config\r\n");
        writeFile("sysexec.001", "slot 1 batch\r\n");
        writeFile("syscfg.001", "slot 1 config\r\n");
        writeFile("syscfg.002", "slot 2 config\r\n");
    }
};

// What is at c:\config.bak decides where config.sys goes: anything that is no regular file
// is passed over; a copy a slot holds is replaced, unless the writer refuses it, and then the
// line says why and that nothing changed.
TEST(KeepUnsaved, WhatIsAtTheFirstNameDecides) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& bak);
        Names kept;
        const char* failure;
    };
    const Case cases[] = {
        {"a directory",
         [](const fs::path& bak) { fs::create_directory(bak); },
         {"c:\\autoexec.bak", "c:\\config.b01"},
         ""},
        {"a pipe",
         [](const fs::path& bak) { ::mkfifo(bak.c_str(), 0600); },
         {"c:\\autoexec.bak", "c:\\config.b01"},
         ""},
        {"a link to a file no slot holds",
         [](const fs::path& bak) { fs::create_symlink("config.sys", bak); },
         {"c:\\autoexec.bak", "c:\\config.b01"},
         ""},
        {"slot 2's config, read-only",
         [](const fs::path& bak) {
             writeFile(bak, "slot 2 config\r\n");
             ::chmod(bak.c_str(), 0444);
         },
         {},
         "c:\\config.bak: Path/File access error (a read-only file or one this user may not "
         "write is not replaced); nothing was kept and drive C was not changed"},
        {"slot 2's config, with a second name",
         [](const fs::path& bak) {
             writeFile(bak, "slot 2 config\r\n");
             fs::create_hard_link(bak, bak.parent_path() / "other.nam");
         },
         {},
         "c:\\config.bak: Path/File access error (a file with other hard links is not "
         "replaced); nothing was kept and drive C was not changed"},
    };
    for (const Case& c : cases) {
        DriveC drive;
        c.make(drive.c / "config.bak");
        console::Console con{drive.machine};
        const switching::SwitchResult result = switching::switchPair(con, 1);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_EQ(result.kept, c.kept) << c.name;
        const bool switched = *c.failure == '\0';
        EXPECT_EQ(readFile(drive.c / "config.sys"),
                  switched ? "slot 1 config\r\n" : "user config\r\n")
            << c.name;
        EXPECT_EQ(fs::exists(drive.c / "autoexec.bak"), switched) << c.name;
        if (switched) {
            EXPECT_EQ(readFile(drive.c / "config.b01"), "user config\r\n") << c.name;
        }
        EXPECT_TRUE(testing_support::hiddenNames(drive.c).empty()) << c.name;
    }
}

// A FAT image whose root has few entries left, or whose disk has few bytes left: the switch
// refuses whole before it writes anything, or goes through with exactly the room it needs.
TEST(KeepUnsaved, TheRoomInAnImageIsCheckedFirst) {
    struct Case {
        const char* name;
        bool pairSaved;           // drive C's pair is slot 2's
        int freeEntries;          // left in the root; -1: as many as there are
        std::uint64_t freeBytes;  // left on the disk; 0: as many as there are
        const char* failure;
    };
    const std::string big(20000, 'x');  // 40 sectors
    const Case cases[] = {
        {"pair saved, 1 entry", true, 1, 0,
         "c:\\: Too many files (the switch needs 2 directory entries, 1 is free); nothing was "
         "kept and drive C was not changed"},
        {"pair unsaved, 3 entries", false, 3, 0,
         "c:\\: Too many files (the kept copies and the switch need 4 directory entries, 3 are "
         "free); nothing was kept and drive C was not changed"},
        {"pair unsaved, 4 entries", false, 4, 0, ""},
        {"pair unsaved, room for three of the four files", false, -1, 3 * 20480,
         "c:\\: Disk full (the kept copies and the switch need 81920 bytes, 61440 are free); "
         "nothing was kept and drive C was not changed"},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        const testing_support::TestImage image = testing_support::makeFloppy("floppy.img", 1440);
        testing_support::putInImage(image, "AUTOEXEC.BAT", big + "user batch");
        testing_support::putInImage(image, "CONFIG.SYS", big + "user config");
        writeFile("sysexec.001", big + "slot 1 batch");
        writeFile("syscfg.001", big + "slot 1 config");
        if (c.pairSaved) {
            writeFile("sysexec.002", big + "user batch");
            writeFile("syscfg.002", big + "user config");
        }
        const platform::DosPath root = platform::resolveDosName("c:\\", image.driveC);
        platform::DiskRoom room = platform::roomIn(root);
        ASSERT_TRUE(room.freeEntries.has_value()) << c.name;
        std::string fill = "mcopy -i " + image.file;
        if (c.freeEntries >= 0) {
            fs::create_directory("fill");
            for (std::uint64_t i = c.freeEntries; i < *room.freeEntries; ++i) {
                const std::string name = "fill/F" + std::to_string(i) + ".TXT";
                writeFile(name, "");
                fill += " " + name;
            }
        }
        if (c.freeBytes > 0) {
            writeFile("FILLER.BIN", std::string(room.freeBytes - c.freeBytes, 'f'));
            fill += " FILLER.BIN";
        }
        ASSERT_EQ(std::system((fill + " ::/ >/dev/null").c_str()), 0) << c.name;
        room = platform::roomIn(root);
        if (c.freeEntries >= 0) {
            ASSERT_EQ(room.freeEntries, static_cast<std::uint64_t>(c.freeEntries)) << c.name;
        }
        if (c.freeBytes > 0) {
            ASSERT_EQ(room.freeBytes, c.freeBytes) << c.name;
        }
        const Names before = testing_support::imageRoot(image);

        platform::FakePlatform machine;
        machine.driveCDir = image.driveC;
        console::Console con{machine};
        const switching::SwitchResult result = switching::switchPair(con, 1);
        EXPECT_EQ(result.failure, c.failure) << c.name;
        if (*c.failure != '\0') {
            EXPECT_TRUE(result.kept.empty()) << c.name;
            EXPECT_EQ(testing_support::imageRoot(image), before) << c.name;
            EXPECT_EQ(testing_support::imageFile(image, "CONFIG.SYS"), big + "user config");
        } else {
            EXPECT_EQ(result.kept, (Names{"c:\\AUTOEXEC.BAK", "c:\\CONFIG.BAK"})) << c.name;
            EXPECT_EQ(testing_support::imageFile(image, "CONFIG.BAK"), big + "user config");
            EXPECT_EQ(testing_support::imageFile(image, "CONFIG.SYS"), big + "slot 1 config");
        }
        EXPECT_TRUE(testing_support::fsckClean(image)) << c.name;
    }
}

}  // namespace
