/*
 * Checks how DOS names are matched to files on disk, how errno values sort into error kinds, and
 * how files are read, replaced and removed. Each fixture test builds its files by relative name in
 * a fresh temporary directory, so that directory has to be the working directory while the test
 * runs. Writing goes through create, write and commit, and the target is compared before and after
 * to show that it changes at commit. Errors come back as values or through an out parameter, and
 * several tests pass one error variable through successive calls.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/file_handle.hpp"
#include "platform/user_notes.hpp"
#include "support/posix/file_size_limit.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileError;
using testing_support::entryNames;
using testing_support::readFile;
using testing_support::writeFile;

// The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640 gives
// 0640. If stat fails, the zeroed struct gives 0, which matches no mode expected below.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

class FilesTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir;
};

TEST(FileErrorFromErrno, SortsErrorsIntoKinds) {
    // Several codes share a kind. EFBIG counts as a full disk, which the file-size limit test
    // further down depends on.
    const std::pair<int, FileError> cases[] = {
        {ENOENT, FileError::FileNotFound},    {ENOTDIR, FileError::PathNotFound},
        {EACCES, FileError::AccessError},     {EISDIR, FileError::AccessError},
        {EROFS, FileError::PermissionDenied}, {ETXTBSY, FileError::PermissionDenied},
        {EMFILE, FileError::TooManyFiles},    {ENOSPC, FileError::DiskFull},
        {EFBIG, FileError::DiskFull},         {ENXIO, FileError::DiskNotReady},
        {EIO, FileError::DeviceIo},           {ELOOP, FileError::PathNotFound},
#ifdef EMEDIUMTYPE
        {EMEDIUMTYPE, FileError::MediaError},
#endif
    };
    for (const auto& [err, kind] : cases) {
        EXPECT_EQ(platform::fileErrorFromErrno(err), kind) << "errno " << err;
    }
}

TEST_F(FilesTest, ResolvesDosNames) {
    // "ab" and "AB" have to exist side by side, so this needs a case-sensitive file system.
    fs::create_directories("drive_c/Dos");
    writeFile("drive_c/CONFIG.SYS", "c");
    writeFile("drive_c/Dos/Himem.Sys", "h");
    writeFile("Bootmenu.DA$", "m");
    writeFile("ab", "1");
    writeFile("AB", "2");

    // A null path means there is nothing to compare. A refused name can still carry a path, as the
    // "Ab" case does.
    struct Case {
        const char* name;
        const char* path;
        FileError error;
    };
    // A drive letter or a leading backslash leads into drive_c, and "C:CONFIG.SYS" without a
    // backslash starts at its root too. A bare name such as "bootmenu.da$" is looked up in the
    // working directory. Where no entry matches, the last part keeps the spelling it was given:
    // "c:\DOS\new.sys" becomes drive_c/Dos/new.sys.
    const Case cases[] = {
        {"c:\\config.sys", "drive_c/CONFIG.SYS", FileError::None},
        {"C:CONFIG.SYS", "drive_c/CONFIG.SYS", FileError::None},
        {"\\config.sys", "drive_c/CONFIG.SYS", FileError::None},
        {"c:/dos\\HIMEM.sys", "drive_c/Dos/Himem.Sys", FileError::None},
        {"c:\\DOS\\new.sys", "drive_c/Dos/new.sys", FileError::None},  // kept for creating
        {"c:\\", "drive_c", FileError::None},
        {"bootmenu.da$", "Bootmenu.DA$", FileError::None},
        // Two names for one DOS file: refused, whether one matches as written or neither.
        {"Ab", "AB", FileError::AccessError},
        {"ab", "ab", FileError::AccessError},
        {"c:\\nodir\\x.sys", nullptr, FileError::PathNotFound},
        {"c:\\config.sys\\x", nullptr, FileError::PathNotFound},
        {"d:\\config.sys", nullptr, FileError::PathNotFound},
    };
    // Drops notes left by earlier tests in this process, which would otherwise show up in the
    // exact comparison after the loop.
    platform::takeNotesForUser();
    for (const auto& c : cases) {
        const auto resolved = platform::resolveDosName(c.name, "drive_c");
        EXPECT_EQ(resolved.error, c.error) << c.name;
        if (c.path != nullptr) {
            EXPECT_EQ(resolved.path, fs::path(c.path)) << c.name;
        }
    }
    // Both "Ab" and "ab" run into the same clash, yet the user gets one line about it.
    EXPECT_EQ(platform::takeNotesForUser(),
              std::vector<std::string>{
                  "AB and ab are two names for one DOS file; remove or rename one of them"});
    // The length is passed because a plain literal would end at the NUL and ask for "a". The name
    // has to be refused, not cut short.
    EXPECT_EQ(platform::resolveDosName(std::string("a\0b", 3), "drive_c").error,
              FileError::PathNotFound);
}

TEST_F(FilesTest, MissingDriveGivesPathNotFoundAndMissingFileFileNotFound) {
    EXPECT_EQ(platform::resolveDosName("c:\\config.sys", "no_drive").error,
              FileError::PathNotFound);

    fs::create_directory("drive_c");
    // A missing file is no error at this stage, since the name may be wanted for creating. It
    // comes to light when the reader opens the path.
    const auto resolved = platform::resolveDosName("c:\\config.sys", "drive_c");
    ASSERT_EQ(resolved.error, FileError::None);
    FileError error = FileError::None;
    const auto reader = platform::FileReader::open(resolved.path, error);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(error, FileError::FileNotFound);
}

TEST_F(FilesTest, FileReaderReadsToTheEndAndRefusesDirectories) {
    // 70000 is no multiple of the 4096-byte chunk: 17 full chunks make 69632 bytes and leave 368,
    // so a short last read is covered.
    const std::string content(70000, 'x');
    writeFile("big.txt", content);
    FileError error = FileError::None;
    auto reader = platform::FileReader::open("big.txt", error);
    ASSERT_TRUE(reader.isOpen());
    std::string got;
    std::vector<char> chunk(4096);
    long n = 0;
    while ((n = reader.read(chunk, error)) > 0) {
        got.append(chunk.data(), static_cast<std::size_t>(n));
    }
    // The loop stops on zero and on a negative count alike; zero is the end of the file.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(error, FileError::None);
    EXPECT_EQ(got, content);

    // POSIX lets a directory be opened for reading, so the reader has to turn it down itself
    // instead of waiting for open to fail.
    fs::create_directory("sub");
    const auto dirReader = platform::FileReader::open("sub", error);
    EXPECT_FALSE(dirReader.isOpen());
    EXPECT_EQ(error, FileError::AccessError);
}

TEST_F(FilesTest, SafeWriterReplacesTheTargetWholeOnCommit) {
    writeFile("target.bat", "old");
    std::string expected;
    FileError error = FileError::None;
    auto writer = platform::SafeWriter::create("target.bat", error);
    ASSERT_EQ(error, FileError::None);
    // The pieces add up to 300000 bytes, and the letter changes with each one, so a lost or
    // reordered piece shows in the final comparison.
    for (int i = 0; i < 300; ++i) {  // past the write buffer several times
        const std::string piece(1000, static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_EQ(writer.write(piece), FileError::None);
        EXPECT_EQ(readFile("target.bat"), "old");
    }
    EXPECT_EQ(writer.commit(), FileError::None);
    EXPECT_EQ(readFile("target.bat"), expected);
    EXPECT_EQ(entryNames("."), std::vector<std::string>{"target.bat"});
}

TEST_F(FilesTest, SafeWriterLeavesTheTargetWhenNotCommitted) {
    writeFile("target.bat", "old");
    FileError error = FileError::None;
    {
        // This writer is neither committed nor abandoned; leaving the block destroys it, which
        // must discard its data just as the explicit abandon does for the other.
        auto writer = platform::SafeWriter::create("target.bat", error);
        ASSERT_EQ(writer.write("new"), FileError::None);
        auto fresh = platform::SafeWriter::create("fresh.bat", error);
        ASSERT_EQ(fresh.write("new"), FileError::None);
        fresh.abandon();
    }
    EXPECT_EQ(readFile("target.bat"), "old");
    EXPECT_EQ(entryNames("."), std::vector<std::string>{"target.bat"});
}

TEST_F(FilesTest, SafeWriterModes) {
    // The mask belongs to the whole process, so it is fixed here to make the expected modes
    // predictable and put back at the end.
    const mode_t oldMask = ::umask(022);
    writeFile("kept.txt", "old");
    ::chmod("kept.txt", 0640);
    writeFile("private.txt", "old");
    ::chmod("private.txt", 0644);

    struct Case {
        const char* name;
        bool ownerOnly;
        mode_t mode;
    };
    // An existing file passes its mode on: 0640 differs from the 0644 that 0666 gives under mask
    // 022. With ownerOnly the result is 0600, even where the old file had 0644.
    const Case cases[] = {
        {"kept.txt", false, 0640},
        {"new.txt", false, 0644},
        {"private.txt", true, 0600},
        {"new-private.txt", true, 0600},
    };
    for (const auto& c : cases) {
        FileError error = FileError::None;
        auto writer = platform::SafeWriter::create(
            c.name, error, platform::WriteOptions{.ownerOnly = c.ownerOnly});
        ASSERT_EQ(writer.write("new"), FileError::None);
        ASSERT_EQ(writer.commit(), FileError::None);
        EXPECT_EQ(modeOf(c.name), c.mode) << c.name;
    }
    ::umask(oldMask);
}

TEST_F(FilesTest, SafeWriterReplacesTheFileALinkPointsTo) {
    fs::create_directory("real");
    writeFile("real/config.sys", "old");
    fs::create_symlink("real/config.sys", "config.sys");
    FileError error = FileError::None;
    auto writer = platform::SafeWriter::create("config.sys", error);
    ASSERT_EQ(writer.write("new"), FileError::None);
    ASSERT_EQ(writer.commit(), FileError::None);
    // Renaming onto the name itself would have turned the link into a regular file, so the writer
    // has to work at the link's target.
    EXPECT_TRUE(fs::is_symlink("config.sys"));
    EXPECT_EQ(readFile("real/config.sys"), "new");
}

TEST_F(FilesTest, SafeWriterRefusesWhatCannotBeWritten) {
    FileError error = FileError::None;
    auto missingDir = platform::SafeWriter::create("nodir/x.bat", error);
    EXPECT_FALSE(missingDir.isOpen());
    EXPECT_EQ(error, FileError::PathNotFound);
    // A writer that failed to open repeats its error at commit, so a caller that looks only there
    // still learns of it.
    EXPECT_EQ(missingDir.commit(), FileError::PathNotFound);

    fs::create_directory("sub");
    platform::SafeWriter::create("sub", error);
    EXPECT_EQ(error, FileError::AccessError);

    // Judged by the mode, so that the superuser is refused as well.
    writeFile("readonly.sys", "old");
    ::chmod("readonly.sys", 0444);
    // A rename needs write permission on the directory, not on the file, so the kernel alone would
    // let a read-only file be replaced.
    platform::SafeWriter::create("readonly.sys", error);
    EXPECT_EQ(error, FileError::AccessError);
    EXPECT_EQ(readFile("readonly.sys"), "old");
}

// A file-size limit makes the writes fail as a full disk would.
TEST_F(FilesTest, SafeWriterRemembersAWriteErrorUntilCommit) {
    writeFile("target.bat", "old");
    // The results are kept outside the block and checked after it, once the limit is gone, because
    // the limit would also apply to test output sent to a file.
    FileError first = FileError::None;
    FileError later = FileError::None;
    FileError committed = FileError::None;
    {
        const testing_support::FileSizeLimit limit(4096);
        FileError error = FileError::None;
        auto writer = platform::SafeWriter::create("target.bat", error);
        ASSERT_EQ(error, FileError::None);
        // Buffering may delay the error past the write that causes it. Up to 409600 bytes are
        // offered against a limit of 4096, and the loop ends at the first failure.
        for (int i = 0; i < 100 && first == FileError::None; ++i) {
            first = writer.write(std::string(4096, 'n'));
        }
        // Four bytes might fit in a buffer, but the writer must keep reporting the earlier error.
        later = writer.write("more");
        committed = writer.commit();
    }
    EXPECT_EQ(first, FileError::DiskFull);
    EXPECT_EQ(later, FileError::DiskFull);
    EXPECT_EQ(committed, FileError::DiskFull);
    EXPECT_EQ(readFile("target.bat"), "old");
    EXPECT_EQ(entryNames("."), std::vector<std::string>{"target.bat"});
}

TEST_F(FilesTest, RemoveAndReplaceFiles) {
    EXPECT_EQ(platform::removeFile("absent"), FileError::FileNotFound);
    writeFile("bootmenu.tmp", "new");
    writeFile("bootmenu.da$", "old");
    EXPECT_EQ(platform::replaceFile("bootmenu.tmp", "bootmenu.da$"), FileError::None);
    EXPECT_EQ(readFile("bootmenu.da$"), "new");
    EXPECT_FALSE(fs::exists("bootmenu.tmp"));
    // The first replace moved the source away, so a second one finds nothing to move.
    EXPECT_EQ(platform::replaceFile("bootmenu.tmp", "x"), FileError::FileNotFound);
    EXPECT_EQ(platform::removeFile("bootmenu.da$"), FileError::None);
    EXPECT_FALSE(fs::exists("bootmenu.da$"));
}

}  // namespace
