// Drive C inside a disk image: the images are made here with mformat and sfdisk, written
// through the interpreter and the F10 and F1 paths, and checked with mtype and fsck.fat.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "disk/fat_volume.hpp"
#include "disk/partition_table.hpp"
#include "dos/interpreter.hpp"
#include "platform/fake/fake_platform.hpp"
#include "platform/posix/drive_c/drive_c.hpp"
#include "platform/user_notes.hpp"
#include "support/disk_images.hpp"
#include "support/temp_dir.hpp"
#include "switching/apply.hpp"
#include "switching/quit_report.hpp"

namespace {

namespace fs = std::filesystem;
using platform::CommandOutcome;
using platform::FileError;
using testing_support::fsckClean;
using testing_support::imageFile;
using testing_support::imageRoot;
using testing_support::putInImage;
using testing_support::readFile;
using testing_support::TestImage;
using testing_support::writeFile;

const std::string kOldAutoexec = "@echo off\r\nPATH C:\\OLD\r\n";
const std::string kOldConfig = "Old level\r\nFILES=20\r\n";
const std::string kKeep = "kept as it was\r\n";

// A batch file with every byte value, CR LF and Ctrl-Z inside, and more than one cluster.
std::string newAutoexec() {
    std::string bytes = "@echo off\r\nPATH C:\\DOS;C:\\\r\n\x1a";
    for (int round = 0; round < 40; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes;
}
const std::string kNewConfig = "New level, with EMS\r\nDEVICE=C:\\DOS\\HIMEM.SYS\r\n\x1a";

bool isFile(const fs::path& path) {
    return fs::is_regular_file(path);
}

class DriveCImage : public ::testing::Test {
  protected:
    testing_support::TempDir dir;

    // The start-up files and one other file in the image, and the slot files beside it. The
    // pair in the image is slot 2's, so a switch has nothing to keep first.
    void fill(const TestImage& image) {
        putInImage(image, "AUTOEXEC.BAT", kOldAutoexec);
        putInImage(image, "CONFIG.SYS", kOldConfig);
        putInImage(image, "KEEP.TXT", kKeep);
        writeFile("sysexec.001", newAutoexec());
        writeFile("syscfg.001", kNewConfig);
        writeFile("sysexec.002", kOldAutoexec);
        writeFile("syscfg.002", kOldConfig);
    }

    static void expectUnchanged(const TestImage& image) {
        EXPECT_EQ(imageFile(image, "AUTOEXEC.BAT"), kOldAutoexec);
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), kOldConfig);
        EXPECT_EQ(imageFile(image, "KEEP.TXT"), kKeep);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        EXPECT_TRUE(fsckClean(image));
    }

    static platform::CommandResult run(const std::string& driveC, std::string_view line) {
        return platform::interpret(line, platform::InterpreterContext{driveC, {"PATH=C:\\DOS"}});
    }
};

TEST(DiskImageName, SplitsAPartitionSuffixOnlyWhenTheWholeNameIsNoFile) {
    static const std::vector<std::string> files{"disk.img", "odd:1", "a:b.img"};
    struct Case {
        const char* value;
        const char* file;  // nullptr: not an image
        int partition;
    };
    const Case cases[] = {
        {"disk.img", "disk.img", 0}, {"disk.img:2", "disk.img", 2}, {"disk.img:4", "disk.img", 4},
        {"disk.img:5", nullptr, 0},  {"disk.img:0", nullptr, 0},    {"disk.img:12", nullptr, 0},
        {"odd:1", "odd:1", 0},       {"odd:1:3", "odd:1", 3},       {"a:b.img", "a:b.img", 0},
        {"gone.img", nullptr, 0},    {"gone.img:1", nullptr, 0},    {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto choice = platform::splitImageName(
            c.value, +[](const fs::path& p) {
                return std::find(files.begin(), files.end(), p.string()) != files.end();
            });
        ASSERT_EQ(choice.has_value(), c.file != nullptr) << c.value;
        if (choice) {
            EXPECT_EQ(choice->file, c.file) << c.value;
            EXPECT_EQ(choice->partition, c.partition) << c.value;
        }
    }
}

TEST_F(DriveCImage, FindsTheFileSystemOfEachKindOfImage) {
    testing_support::makeFloppy("floppy.img", 1440);
    testing_support::makeFloppy("small.img", 160);
    testing_support::makeFloppy("odd:1", 1440);
    testing_support::makeHardDisk("hd.img");
    testing_support::shell("head -c 1474560 /dev/urandom > random.img");
    testing_support::shell(
        "truncate -s 8M linux.img && printf 'label: dos\\nstart=2048, "
        "type=83, bootable\\n' | sfdisk -q linux.img");
    struct Case {
        const char* driveC;
        bool isImage;
        FileError error;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"floppy.img", true, FileError::None, 0},
        {"small.img", true, FileError::None, 0},
        {"odd:1", true, FileError::None, 0},             // a name ending like a suffix
        {"odd:1:1", true, FileError::PathNotFound, 0},   // a floppy has no partitions
        {"hd.img", true, FileError::None, 18432 * 512},  // the active FAT partition
        {"hd.img:1", true, FileError::None, 2048 * 512},
        {"hd.img:2", true, FileError::None, 18432 * 512},
        {"hd.img:3", true, FileError::PathNotFound, 0},  // an empty entry
        {"random.img", true, FileError::PathNotFound, 0},
        {"linux.img", true, FileError::PathNotFound, 0},    // no FAT partition
        {"linux.img:1", true, FileError::PathNotFound, 0},  // chosen, but no FAT inside
        {"gone.img", false, FileError::None, 0},
        {".", false, FileError::None, 0},  // a directory: no image
    };
    for (const auto& c : cases) {
        const auto found = platform::findDiskImage(c.driveC);
        EXPECT_EQ(found.isImage, c.isImage) << c.driveC;
        EXPECT_EQ(found.error, c.error) << c.driveC;
        if (c.isImage && c.error == FileError::None) {
            EXPECT_EQ(found.disk.offset, c.offset) << c.driveC;
        }
    }
}

// F10 and F1 on each kind of image, through the same console and platform functions the
// program uses; the slot's files land byte for byte and nothing else changes.
TEST_F(DriveCImage, F10WritesBothFilesByteForByteAndF1ReadsTheImage) {
    const TestImage hd = testing_support::makeHardDisk("hd.img");
    TestImage first = hd;
    first.driveC = "hd.img:1";
    first.offset = 2048 * 512;
    first.sectors = 16384;
    const TestImage images[] = {
        testing_support::makeFloppy("floppy.img", 1440),
        testing_support::makeFloppy("small.img", 160),
        testing_support::makeFloppy("we@@ird:img", 1440),  // mtools' own separator in the name
        hd,
        first,
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.driveC);
        fill(image);
        platform::FakePlatform machine;
        machine.driveCDir = image.driveC;
        console::Console con{machine};
        const auto after = switching::applyConfiguration(con, 1, "New");
        EXPECT_EQ(after.exitStatus, 0);
        EXPECT_TRUE(imageFile(image, "AUTOEXEC.BAT") == newAutoexec());
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), kNewConfig);
        EXPECT_EQ(imageFile(image, "KEEP.TXT"), kKeep);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        EXPECT_TRUE(fsckClean(image));
        if (image.driveC == "hd.img") {
            EXPECT_TRUE(imageRoot(first).empty());  // the other partition is not touched
        }

        platform::FakePlatform reader;
        reader.driveCDir = image.driveC;
        console::Console report{reader};
        switching::quitWithReport(report);
        std::string row;
        for (int col = 30; col < 50; ++col) {
            row += static_cast<char>(report.screen.at(14, col).ch);
        }
        EXPECT_EQ(row, "New level           ");
    }
}

// A CONFIG.SYS in the image that no slot holds is copied to CONFIG.BAK inside it before F10
// replaces it; its AUTOEXEC.BAT, slot 2's, is not copied.
TEST_F(DriveCImage, F10KeepsAFileNoSlotHoldsInTheImage) {
    const TestImage image = testing_support::makeFloppy("floppy.img", 1440);
    fill(image);
    fs::remove("syscfg.002");
    platform::FakePlatform machine;
    machine.driveCDir = image.driveC;
    console::Console con{machine};
    EXPECT_EQ(switching::applyConfiguration(con, 1, "New").exitStatus, 0);
    EXPECT_EQ(imageFile(image, "CONFIG.BAK"), kOldConfig);
    EXPECT_EQ(imageFile(image, "CONFIG.SYS"), kNewConfig);
    EXPECT_EQ(imageRoot(image), (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.BAK",
                                                          "::/CONFIG.SYS", "::/KEEP.TXT"}));
    EXPECT_TRUE(fsckClean(image));
}

struct Fault {
    const char* what;
    const char* message;         // the copy's message
    bool hasFileSystem;          // the old files can be compared with mtype afterwards
    const char* note = nullptr;  // what the line for the user says, in part
};

const Fault kFaults[] = {
    {"full", "Insufficient disk space", true},
    {"flock held", "Sharing violation", true, "c.img is locked by "},
    {"record lock held", "Sharing violation", true},
    {"read-only", "Access denied", true},
    {"read-only, whoever runs it", "Access denied", true, "has no write permission in its mode"},
    {"held open", "Sharing violation", true, "c.img is open in "},
    {"root directory full", "Too many open files", true},
    {"missing", "Path not found", false},
    {"random bytes", "Path not found", false},
    {"no FAT partition", "Path not found", false},
};

// A case's name: what the fault is, its words joined by '_' ("read_only_whoever_runs_it").
std::string faultName(const ::testing::TestParamInfo<Fault>& info) {
    std::string name;
    for (const char* c = info.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
            name += *c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name;
}

class DriveCImageFault : public DriveCImage, public ::testing::WithParamInterface<Fault> {};

// Each fault ends with its message; the image's files, the old start-up files among them,
// stay as they were, no temporary name is left and fsck.fat finds nothing.
TEST_P(DriveCImageFault, EndsWithItsMessageAndLeavesTheImageAsItWas) {
    const Fault& fault = GetParam();
    const std::string what = fault.what;
    TestImage image = testing_support::makeFloppy("c.img", what == "full" ? 160 : 1440);
    if (fault.hasFileSystem) {
        fill(image);
    } else {
        writeFile("sysexec.001", newAutoexec());
        writeFile("syscfg.001", kNewConfig);
    }
    int holder = -1;
    pid_t holderProcess = -1;
    if (what == "held open" || what == "flock held") {
        // Another process holds the image open for writing, without any lock as DOSBox does,
        // or with a flock.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holderProcess = ::fork();
        if (holderProcess == 0) {
            const int image = ::open("c.img", O_RDWR);
            const bool locked = what != "flock held" || ::flock(image, LOCK_EX) == 0;
            char byte = image >= 0 && locked ? 'y' : 'n';
            (void)!::write(ready[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
    } else if (what == "root directory full") {
        // 224 entries in a 1.44 MB floppy's root: three files and 221 more leave none free.
        testing_support::shell(
            "mkdir fill && cd fill && for i in $(seq 1 221); do : > F$i.TXT; done && "
            "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null mcopy -i ../c.img ./* ::/");
    } else if (what == "full") {
        // Fill the disk to within a few clusters: the 10 KB batch file cannot fit.
        testing_support::shell("head -c 150000 /dev/zero > filler");
        putInImage(image, "FILLER.DAT", readFile("filler"));
    } else if (what == "record lock held") {
        holder = ::open("c.img", O_RDWR);
        struct flock shared {};
        shared.l_type = F_RDLCK;
        shared.l_start = 100;
        shared.l_len = 1;
        ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &shared), 0);
    } else if (what == "missing") {
        fs::remove("c.img");
    } else if (what == "random bytes") {
        testing_support::shell("head -c 1474560 /dev/urandom > c.img");
    } else if (what == "no FAT partition") {
        testing_support::shell(
            "rm c.img && truncate -s 8M c.img && printf 'label: dos\\n"
            "start=2048, type=83, bootable\\n' | sfdisk -q c.img");
    }
    const std::string before = readFile("c.img");
    std::vector<std::string> expectedRoot;
    if (what == "full" || what == "root directory full") {
        expectedRoot = imageRoot(image);
    }
    platform::takeNotesForUser();

    platform::CommandResult result;
    if (what == "read-only, whoever runs it") {
        ::chmod("c.img", 0444);
        result = run("c.img", "copy sysexec.001 c:\\autoexec.bat");
    } else if (what == "read-only") {
        ::chmod("c.img", 0444);
        if (::geteuid() == 0) {
            // As root any file can be written: the copy runs as an unprivileged user.
            ::chmod(".", 0755);
            int out[2];
            ASSERT_EQ(::pipe(out), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(out[0]);
                const bool dropped =
                    ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
                const auto r = run("c.img", "copy sysexec.001 c:\\autoexec.bat");
                const std::string text = dropped ? r.output : "could not drop root";
                (void)!::write(out[1], text.data(), text.size());
                ::_exit(r.outcome == CommandOutcome::WriteFailed ? 0 : 1);
            }
            ::close(out[1]);
            char chunk[512];
            ssize_t n;
            while ((n = ::read(out[0], chunk, sizeof chunk)) > 0) {
                result.output.append(chunk, static_cast<std::size_t>(n));
            }
            ::close(out[0]);
            int status = 0;
            ::waitpid(child, &status, 0);
            result.outcome = WIFEXITED(status) && WEXITSTATUS(status) == 0
                                 ? CommandOutcome::WriteFailed
                                 : CommandOutcome::Done;
        } else {
            result = run("c.img", "copy sysexec.001 c:\\autoexec.bat");
        }
    } else {
        result = run("c.img", "copy sysexec.001 c:\\autoexec.bat");
    }
    EXPECT_EQ(result.output, std::string(fault.message) + "\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(result.outcome, CommandOutcome::WriteFailed);

    // F10 as a whole ends with status 1.
    platform::FakePlatform machine;
    machine.driveCDir = "c.img";
    console::Console con{machine};
    if (what != "read-only") {
        EXPECT_EQ(switching::applyConfiguration(con, 1, "New").exitStatus, 1);
    }
    const auto notes = platform::takeNotesForUser();
    if (fault.note != nullptr) {
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_NE(notes[0].find(fault.note), std::string::npos) << notes[0];
    }
    if (holderProcess > 0) {
        EXPECT_NE(notes[0].find("(process " + std::to_string(holderProcess) + "); close it first"),
                  std::string::npos)
            << notes[0];
        ::kill(holderProcess, SIGKILL);
        ::waitpid(holderProcess, nullptr, 0);
    }
    if (holder >= 0) {
        ::close(holder);
    }
    ::chmod("c.img", 0644);
    if (fault.note != nullptr && what != "held open") {
        EXPECT_TRUE(readFile("c.img") == before);  // not one byte written
    }
    if (what == "full" || what == "root directory full") {
        EXPECT_EQ(imageFile(image, "AUTOEXEC.BAT"), kOldAutoexec);
        EXPECT_EQ(imageRoot(image), expectedRoot);
        EXPECT_TRUE(fsckClean(image));
    } else if (fault.hasFileSystem) {
        expectUnchanged(image);
    } else {
        EXPECT_EQ(isFile("c.img"), what != "missing");
        EXPECT_EQ(readFile("c.img"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Image, DriveCImageFault, ::testing::ValuesIn(kFaults), faultName);

// Writes value as the FAT entry of cluster (FAT12 or FAT16) in the first copy of the FAT,
// or in every copy, of the file system at offset.
void setFatEntry(const TestImage& image, int cluster, unsigned value, bool everyCopy) {
    const int fd = ::open(image.file.c_str(), O_RDWR);
    unsigned char boot[512];
    ASSERT_EQ(::pread(fd, boot, sizeof boot, static_cast<off_t>(image.offset)), 512);
    const off_t sector = boot[11] | (boot[12] << 8);
    const off_t fatStart = static_cast<off_t>(image.offset) + (boot[14] | (boot[15] << 8)) * sector;
    const off_t fatBytes = (boot[22] | (boot[23] << 8)) * sector;
    const bool fat12 = image.sectors <= 2880;
    for (int copy = 0; copy < (everyCopy ? boot[16] : 1); ++copy) {
        const off_t at = fatStart + copy * fatBytes + (fat12 ? cluster + cluster / 2 : cluster * 2);
        unsigned char bytes[2];
        ASSERT_EQ(::pread(fd, bytes, 2, at), 2);
        unsigned entry = bytes[0] | (bytes[1] << 8);
        if (!fat12) {
            entry = value;
        } else if (cluster % 2 == 0) {
            entry = (entry & 0xf000) | (value & 0xfff);
        } else {
            entry = (entry & 0x000f) | ((value & 0xfff) << 4);
        }
        bytes[0] = static_cast<unsigned char>(entry & 0xff);
        bytes[1] = static_cast<unsigned char>(entry >> 8);
        ASSERT_EQ(::pwrite(fd, bytes, 2, at), 2);
    }
    ::close(fd);
}

// A damaged FAT file system is refused before anything is written, on a floppy (where
// fsck.fat -n checks it too) and in a partition (the program's own checks alone); the line
// for the user says what was found and to repair it with fsck.fat.
TEST_F(DriveCImage, ADamagedFileSystemIsLeftAsItWas) {
    struct Case {
        const char* what;
        bool partition;
        int cluster;  // the files hold clusters 2 (AUTOEXEC.BAT), 3 (CONFIG.SYS), 4 (KEEP.TXT)
        unsigned value;
        bool everyCopy;
        const char* found;
    };
    const Case cases[] = {
        {"FAT copies differ", false, 3, 0, false, "the copies of its FAT differ"},
        {"FAT copies differ", true, 3, 0, false, "the copies of its FAT differ"},
        {"another file's cluster marked free", false, 4, 0, true, "its chain holds a free cluster"},
        {"another file's cluster marked free", true, 4, 0, true, "its chain holds a free cluster"},
        {"a cross-link", false, 4, 2, true, "shares a cluster with another file"},
        {"a loop in CONFIG.SYS's chain", true, 3, 3, true, "its chain loops"},
        {"a garbage FAT sector", false, 0, 0x5a5, true,
         "does not begin with the disk's media byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.partition ? " in a partition" : " on a floppy"));
        testing_support::TempDir caseDir;
        TestImage image = c.partition ? testing_support::makeHardDisk("c.img")
                                      : testing_support::makeFloppy("c.img", 1440);
        fill(image);
        ASSERT_TRUE(fsckClean(image));
        setFatEntry(image, c.cluster, c.value, c.everyCopy);
        EXPECT_FALSE(fsckClean(image));
        const std::string before = readFile("c.img");
        platform::takeNotesForUser();

        EXPECT_EQ(run("c.img", "copy syscfg.001 c:\\config.sys").output,
                  "Unknown media type\r\n        0 file(s) copied\r\n");
        EXPECT_EQ(run("c.img", "del c:\\keep.txt").output, "Unknown media type\r\n");
        EXPECT_EQ(run("c.img", "ren c:\\keep.txt kept.txt").output, "Unknown media type\r\n");
        platform::FakePlatform machine;
        machine.driveCDir = "c.img";
        console::Console con{machine};
        EXPECT_EQ(switching::applyConfiguration(con, 1, "New").exitStatus, 1);
        const auto notes = platform::takeNotesForUser();
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_NE(notes[0].find(c.found), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find("nothing was written; repair it with fsck.fat"), std::string::npos);
        EXPECT_TRUE(readFile("c.img") == before);
        EXPECT_FALSE(fsckClean(image));
    }
}

TEST_F(DriveCImage, AnImageWithoutAFileSystemFailsF1WithPathNotFound) {
    testing_support::shell("head -c 1474560 /dev/urandom > c.img");
    platform::FakePlatform machine;
    machine.driveCDir = "c.img";
    console::Console con{machine};
    try {
        console::openRead(con, "c:\\config.sys", 1);
        ADD_FAILURE() << "opened";
    } catch (const console::Failure& failure) {
        EXPECT_EQ(failure.message, "Path not found");
    }
}

// A replacement stopped after one of its steps, as a killed run would be, and the next run.
TEST_F(DriveCImage, TheNextRunFinishesAnInterruptedReplacement) {
    struct Case {
        platform::ReplaceStep stopAfter;
        bool oldRemoved;           // the kill came inside the last rename, after the removal
        std::string leftName;      // what the stopped run leaves beside the old file
        std::string afterNextRun;  // config.sys as the next run finds it
        const char* field;         // and the first field F1 shows of it
    };
    const Case cases[] = {
        {platform::ReplaceStep::Copied, false, "::/" + platform::partialName("CONFIG.SYS"),
         kOldConfig, "Old level"},
        // Whole and compared, but not marked ready: nothing was begun, the copy goes.
        {platform::ReplaceStep::Verified, false, "::/" + platform::partialName("CONFIG.SYS"),
         kOldConfig, "Old level"},
        {platform::ReplaceStep::Ready, false, "::/" + platform::finishedName("CONFIG.SYS"),
         kNewConfig, "New level"},
        {platform::ReplaceStep::Ready, true, "::/" + platform::finishedName("CONFIG.SYS"),
         kNewConfig, "New level"},
    };
    for (const auto& c : cases) {
        testing_support::TempDir caseDir;
        const TestImage image = testing_support::makeFloppy("c.img", 1440);
        fill(image);
        const auto resolved = platform::resolveDosName("c:\\CONFIG.SYS", "c.img");
        ASSERT_TRUE(resolved.image.has_value());
        {
            FileError error = FileError::None;
            const auto lock = platform::ImageWriteLock::take(resolved.image->disk, error);
            ASSERT_EQ(error, FileError::None);
            static platform::ReplaceStep stopAt;
            stopAt = c.stopAfter;
            platform::replaceImageFile(*resolved.image, "syscfg.001", lock,
                                       [](platform::ReplaceStep step) { return step != stopAt; });
        }
        if (c.oldRemoved) {
            testing_support::shell("MTOOLS_SKIP_CHECK=1 mdel -i c.img ::/CONFIG.SYS");
        }
        const auto left = imageRoot(image);
        EXPECT_NE(std::find(left.begin(), left.end(), c.leftName), left.end()) << c.leftName;
        if (c.stopAfter != platform::ReplaceStep::Copied) {
            // The new file is whole under its temporary name.
            EXPECT_EQ(imageFile(image, c.leftName.substr(3)), kNewConfig);
        }
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"),
                  c.oldRemoved ? std::nullopt : std::optional<std::string>(kOldConfig));
        EXPECT_TRUE(fsckClean(image));

        // The next run's F1 reads config.sys: what was left is finished first.
        platform::FakePlatform machine;
        machine.driveCDir = "c.img";
        console::Console con{machine};
        console::openRead(con, "c:\\config.sys", 1);
        EXPECT_EQ(console::readField(con, 1), c.field);
        console::closeFiles(con, {1});
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), c.afterNextRun);
        // Reading alone, it still says what it finished or removed.
        EXPECT_EQ(platform::takeNotesForUser().size(), 1U);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        EXPECT_TRUE(fsckClean(image));
    }
}

TEST_F(DriveCImage, TheInterpretersOtherVerbsWorkOnTheImage) {
    const TestImage image = testing_support::makeFloppy("c.img", 1440);
    fill(image);
    testing_support::shell("MTOOLS_SKIP_CHECK=1 mmd -i c.img ::/DOS");
    putInImage(image, "LOCKED.SYS", "read-only\r\n");
    testing_support::shell("MTOOLS_SKIP_CHECK=1 mattrib +r -i c.img ::/LOCKED.SYS");
    struct Step {
        const char* line;
        std::string output;
    };
    const Step steps[] = {
        {"copy c:\\config.sys c:\\cfg.bak", "        1 file(s) copied\r\n"},
        {"copy c:\\config.sys c:\\CONFIG.SYS",
         "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
        {"copy c:\\config.sys c:\\dos", "        1 file(s) copied\r\n"},
        {"copy c:\\dos\\config.sys out.sys", "        1 file(s) copied\r\n"},
        {"copy c:\\nothere.sys out2.sys",
         "File not found - c:\\nothere.sys\r\n        0 file(s) copied\r\n"},
        {"copy syscfg.001 c:\\nodir\\x.sys", "Path not found\r\n        0 file(s) copied\r\n"},
        {"ren c:\\cfg.bak cfg.old", ""},
        {"ren c:\\cfg.old keep.txt", "Duplicate file name or file not found\r\n"},
        {"ren c:\\nothere.sys x.sys", "Duplicate file name or file not found\r\n"},
        {"del c:\\cfg.old", ""},
        {"del c:\\cfg.old", "File not found\r\n"},
        {"del c:\\dos", "Access denied\r\n"},
        {"del c:\\locked.sys", "Access denied\r\n"},
        {"copy syscfg.001 c:\\locked.sys", "Access denied\r\n        0 file(s) copied\r\n"},
        {"set > c:\\env.txt", ""},
        {"set >> c:\\env.txt", ""},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(run("c.img", step.line).output, step.output) << step.line;
    }
    EXPECT_EQ(imageFile(image, "DOS/CONFIG.SYS"), kOldConfig);
    EXPECT_EQ(readFile("out.sys"), kOldConfig);
    EXPECT_EQ(imageFile(image, "ENV.TXT"), "PATH=C:\\DOS\r\nPATH=C:\\DOS\r\n");
    EXPECT_EQ(imageFile(image, "LOCKED.SYS"), "read-only\r\n");
    EXPECT_EQ(imageRoot(image),
              (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/DOS/", "::/ENV.TXT",
                                        "::/KEEP.TXT", "::/LOCKED.SYS"}));
    EXPECT_TRUE(fsckClean(image));
}

}  // namespace

namespace {

std::string marksOf(const TestImage& image, const std::string& name) {
    FILE* pipe = ::popen(
        ("MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null mattrib -i " + image.file + " ::/" + name).c_str(),
        "r");
    std::string text;
    char chunk[256];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, n);
    }
    ::pclose(pipe);
    return text.substr(0, text.find("::/"));
}

// A replaced file keeps the DOS marks the old one had; the read-only mark still refuses it.
TEST_F(DriveCImage, AReplacedFileKeepsItsDosMarks) {
    struct Case {
        const char* set;       // mattrib's arguments for the old CONFIG.SYS
        const char* expected;  // mattrib's letters for it afterwards
        bool replaced;
    };
    const Case cases[] = {
        {"+a", "  A          ", true},        {"-a", "             ", true},
        {"+h -a", "      H      ", true},     {"+s -a", "     S       ", true},
        {"+h +s +a", "  A  SH      ", true},  {"+r", "  A    R     ", false},
        {"+r +h +s", "  A  SHR     ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        testing_support::TempDir caseDir;
        const TestImage image = testing_support::makeFloppy("c.img", 1440);
        fill(image);
        testing_support::shell(std::string("MTOOLS_SKIP_CHECK=1 mattrib -i c.img ") + c.set +
                               " ::/CONFIG.SYS");
        ASSERT_EQ(marksOf(image, "CONFIG.SYS"), c.expected);
        const auto result = run("c.img", "copy syscfg.001 c:\\config.sys");
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), c.replaced ? kNewConfig : kOldConfig);
        EXPECT_EQ(marksOf(image, "CONFIG.SYS"), c.expected);
        if (!c.replaced) {
            EXPECT_EQ(result.output, "Access denied\r\n        0 file(s) copied\r\n");
            const auto notes = platform::takeNotesForUser();
            ASSERT_EQ(notes.size(), 1U);
            EXPECT_NE(notes[0].find("read-only mark: Access denied"), std::string::npos);
        }
        EXPECT_EQ(imageFile(image, "KEEP.TXT"), kKeep);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        EXPECT_TRUE(fsckClean(image));
    }
}

// With any one mtools program missing from PATH nothing is written, and the line for the
// user names mtools, the program and the package.
TEST_F(DriveCImage, AMissingMtoolsProgramIsNamedBeforeAnythingIsWritten) {
    const TestImage image = testing_support::makeFloppy("c.img", 1440);
    fill(image);
    const std::string before = readFile("c.img");
    const char* const path = std::getenv("PATH");
    const std::string savedPath = path != nullptr ? path : "";
    for (const char* missing : {"mcopy", "mren", "mdel", "mattrib"}) {
        SCOPED_TRACE(missing);
        testing_support::shell("rm -rf bin && mkdir bin");
        for (const char* tool : {"mdir", "mattrib", "mcopy", "mtype", "mren", "mdel"}) {
            if (std::string(tool) != missing) {
                fs::create_symlink("/usr/bin/" + std::string(tool), "bin/" + std::string(tool));
            }
        }
        ::setenv("PATH", fs::absolute("bin").c_str(), 1);
        platform::takeNotesForUser();
        const auto result = run("c.img", "copy sysexec.001 c:\\autoexec.bat");
        ::setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(result.output, "Drive not ready\r\n        0 file(s) copied\r\n");
        const auto notes = platform::takeNotesForUser();
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_EQ(notes[0], "a disk image as drive C needs mtools, and its " +
                                std::string(missing) +
                                " is not in PATH; install the mtools package");
        EXPECT_TRUE(readFile("c.img") == before);
    }
}

}  // namespace

namespace {

// The FAT read in place, on FAT12, FAT16 and FAT32 as mformat makes them: long and 8.3
// names, subdirectories, marks, and a file of many clusters read back whole.
TEST_F(DriveCImage, TheFatIsReadInPlaceOnEachKindOfFileSystem) {
    testing_support::makeFloppy("fat12.img", 1440);
    testing_support::shell(
        "truncate -s 16M fat16.img && MTOOLS_SKIP_CHECK=1 mformat -i fat16.img ::");
    testing_support::shell(
        "truncate -s 40M fat32.img && MTOOLS_SKIP_CHECK=1 mformat -F -i fat32.img ::");
    const std::string big = newAutoexec() + newAutoexec();
    writeFile("big.bin", big);
    for (const char* file : {"fat12.img", "fat16.img", "fat32.img"}) {
        SCOPED_TRACE(file);
        std::string made = "export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null I=";
        made += file;
        made += " && mmd -i $I ::/DOS && mcopy -i $I big.bin '::/DOS/A long file name.bin' && ";
        made += "mcopy -i $I big.bin ::/SHORT.BIN && mattrib -i $I +h +s ::/SHORT.BIN";
        ASSERT_TRUE(testing_support::shell(made));
        const int fd = ::open(file, O_RDONLY);
        std::string why;
        const auto volume = platform::FatVolume::open(
            [fd](std::uint64_t at, std::span<std::uint8_t> bytes) {
                return ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) ==
                       static_cast<ssize_t>(bytes.size());
            },
            0, why);
        ASSERT_TRUE(volume.has_value()) << why;
        EXPECT_EQ(volume->check(), "");
        const auto dos = volume->list("dos");
        ASSERT_TRUE(dos.has_value());
        ASSERT_EQ(dos->size(), 1U);
        EXPECT_EQ((*dos)[0].name, "A long file name.bin");
        const auto byLong = volume->find("DOS/a long FILE name.bin");
        const auto byShort = volume->find("dos/" + (*dos)[0].shortName);
        ASSERT_TRUE(byLong && byShort);
        EXPECT_EQ(byLong->firstCluster, byShort->firstCluster);
        std::string back;
        EXPECT_TRUE(volume->read(*byLong, [&](std::span<const std::uint8_t> piece) {
            back.append(piece.begin(), piece.end());
            return true;
        }));
        EXPECT_TRUE(back == big);
        const auto hidden = volume->find("short.bin");
        ASSERT_TRUE(hidden.has_value());
        EXPECT_EQ(hidden->marks & 0x27,
                  platform::kHiddenMark | platform::kSystemMark | platform::kArchiveMark);
        EXPECT_FALSE(volume->find("nothere.bin").has_value());
        EXPECT_FALSE(volume->list("short.bin").has_value());
        ::close(fd);
    }
}

}  // namespace

namespace {

// A switch killed at each step of its pair: both copies staged and compared, then the first
// marked ready, then both. A run that only reads (F1) finds drive C holding one pair, the old
// one until the first copy was marked ready and the whole new one from then on, and says on
// standard error what it finished or removed.
TEST_F(DriveCImage, AReadingRunFinishesOrRemovesABegunSwitchWhole) {
    struct Case {
        int marked;  // how many of the pair's copies the killed run marked ready
        bool newPair;
        const char* note;
    };
    const Case cases[] = {
        {0, false, ": the unfinished copies a killed run left were removed"},
        {1, true, ": a switch a killed run began was finished (AUTOEXEC.BAT and CONFIG.SYS"},
        {2, true, ": a switch a killed run began was finished (AUTOEXEC.BAT and CONFIG.SYS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        testing_support::TempDir caseDir;
        const TestImage image = testing_support::makeFloppy("c.img", 1440);
        fill(image);
        {
            FileError error = FileError::None;
            const auto autoexec = platform::resolveDosName("c:\\AUTOEXEC.BAT", "c.img");
            const auto config = platform::resolveDosName("c:\\CONFIG.SYS", "c.img");
            const auto lock = platform::ImageWriteLock::take(config.image->disk, error);
            ASSERT_EQ(error, FileError::None);
            platform::StagedImageFile pair[] = {{*autoexec.image, {}}, {*config.image, {}}};
            ASSERT_EQ(platform::stageImageFile(pair[0], "sysexec.001", lock), FileError::None);
            ASSERT_EQ(platform::stageImageFile(pair[1], "syscfg.001", lock), FileError::None);
            for (int i = 0; i < c.marked; ++i) {
                ASSERT_EQ(platform::markImageFileReady(pair[i], lock), FileError::None);
            }
        }  // killed here: nothing more of that run happens
        platform::takeNotesForUser();
        platform::FakePlatform machine;
        machine.driveCDir = "c.img";
        console::Console con{machine};
        console::openRead(con, "c:\\config.sys", 1);
        EXPECT_EQ(console::readField(con, 1), c.newPair ? "New level" : "Old level");
        console::closeFiles(con, {1});
        EXPECT_EQ(imageFile(image, "AUTOEXEC.BAT"), c.newPair ? newAutoexec() : kOldAutoexec);
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), c.newPair ? kNewConfig : kOldConfig);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        const auto notes = platform::takeNotesForUser();
        ASSERT_EQ(notes.size(), 1U);
        EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
        EXPECT_TRUE(fsckClean(image));
    }
}

// Staging leaves the old file in place beside the new one; committing puts the new one in
// place, abandoning removes it. Both stay within one free directory entry.
TEST_F(DriveCImage, AStagedFileIsCommittedOrAbandoned) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "abandon");
        testing_support::TempDir caseDir;
        const TestImage image = testing_support::makeFloppy("c.img", 1440);
        fill(image);
        const auto resolved = platform::resolveDosName("c:\\config.sys", "c.img");
        FileError error = FileError::None;
        const auto lock = platform::ImageWriteLock::take(resolved.image->disk, error);
        ASSERT_EQ(error, FileError::None);
        platform::StagedImageFile staged{*resolved.image,
                                         platform::imageFileMarks(*resolved.image)};
        ASSERT_EQ(platform::stageImageFile(staged, "syscfg.001", lock), FileError::None);
        EXPECT_EQ(imageFile(image, platform::partialName("CONFIG.SYS")), kNewConfig);
        ASSERT_EQ(platform::markImageFileReady(staged, lock), FileError::None);
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), kOldConfig);
        EXPECT_EQ(imageFile(image, platform::finishedName("CONFIG.SYS")), kNewConfig);
        EXPECT_EQ(platform::finishedName("CONFIG.SYS").size(), 12U);  // one 8.3 entry
        if (commit) {
            EXPECT_EQ(platform::commitImageFile(staged, lock), FileError::None);
        } else {
            platform::abandonImageFile(staged, lock);
        }
        EXPECT_EQ(imageFile(image, "CONFIG.SYS"), commit ? kNewConfig : kOldConfig);
        EXPECT_EQ(imageRoot(image),
                  (std::vector<std::string>{"::/AUTOEXEC.BAT", "::/CONFIG.SYS", "::/KEEP.TXT"}));
        EXPECT_TRUE(fsckClean(image));
    }
}

}  // namespace
