// The Windows file layer: whole-or-nothing replacement, the read-only attribute, a target
// another program holds open, and DOS names on the system's drive letters.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using platform::FileError;
using platform::SafeWriter;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Takes one replacement through create, write and commit, and returns the first error met, so a
// caller compares a single value wherever the refusal arose. Returning before the commit destroys
// an uncommitted writer, which must leave the target as it was.
FileError writeWhole(const std::filesystem::path& target, std::string_view bytes) {
    FileError error = FileError::None;
    SafeWriter writer = SafeWriter::create(target, error);
    if (error != FileError::None) {
        return error;
    }
    if ((error = writer.write(bytes)) != FileError::None) {
        return error;
    }
    return writer.commit();
}

TEST(WindowsFiles, ReplacesNewAndExistingFilesWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A bare name in the working directory: ReplaceFileW takes only full paths.
    EXPECT_EQ(writeWhole("config.sys", "FILES=30\r\n"), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "FILES=30\r\n");
    // The first call found no target and this one finds the file that call made, so one name
    // covers both creating and replacing.
    EXPECT_EQ(writeWhole("config.sys", "FILES=40\r\n"), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "FILES=40\r\n");
    // The listing includes names that begin with a dot, so a temporary file left beside the target
    // would show up here as a second entry.
    EXPECT_EQ(testing_support::entryNames("."), std::vector<std::string>{"config.sys"});
}

TEST(WindowsFiles, AnAbandonedWriterLeavesTheTargetAsItWas) {
    TempDir dir;
    writeFile("autoexec.bat", "old");
    {
        FileError error = FileError::None;
        // The writer lives only in this block: it is destroyed with its bytes written but not
        // committed, before the checks below look at the directory.
        SafeWriter writer = SafeWriter::create("autoexec.bat", error);
        ASSERT_EQ(error, FileError::None);
        ASSERT_EQ(writer.write("new"), FileError::None);
    }
    EXPECT_EQ(readFile("autoexec.bat"), "old");
    EXPECT_EQ(testing_support::entryNames("."), std::vector<std::string>{"autoexec.bat"});
}

// An owner-only file's access list lets nobody else in: not everyone, users or administrators.
TEST(WindowsFiles, AnOwnerOnlyFileLetsItsOwnerAloneIn) {
    TempDir dir;
    FileError error = FileError::None;
    SafeWriter writer =
        SafeWriter::create("config.000", error, platform::WriteOptions{.scratch = true});
    ASSERT_EQ(error, FileError::None);
    ASSERT_EQ(writer.write("PATH=C:\\DOS\r\n"), FileError::None);
    ASSERT_EQ(writer.commit(), FileError::None);
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The list returned points into the descriptor's memory and is not an allocation of its own.
    // Only the descriptor is freed, and only after the last use of the list.
    ASSERT_EQ(GetNamedSecurityInfoW(L"config.000", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &acl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // A null list would mean unrestricted access for everyone, the opposite of an empty list, so
    // it has to fail here before the entries are walked.
    ASSERT_NE(acl, nullptr);
    // Windows keeps the one entry given; Wine reads the list back from the file's mode bits, and
    // adds the system account, which stands for the superuser: nobody else may be there.
    const std::wstring others[] = {L"S-1-1-0", L"S-1-5-11", L"S-1-5-32-545", L"S-1-5-32-544"};
    // The identifiers above are, in order, Everyone, Authenticated Users, the built-in Users group
    // and the built-in Administrators group. Each entry is compared with all four.
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(acl, i, &ace));
        wchar_t* sid = nullptr;
        // An entry carries its SID inline at its end, and SidStart is merely the first word of it,
        // so the field's address serves as the SID pointer.
        ASSERT_TRUE(ConvertSidToStringSidW(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, &sid));
        for (const std::wstring& other : others) {
            EXPECT_NE(std::wstring(sid), other) << "entry " << i;
        }
        // The string was allocated by the conversion call, a new one for each entry, and has to go
        // back through LocalFree.
        LocalFree(sid);
    }
    // An empty list would pass the loop without one comparison, yet it would shut out the owner
    // too.
    EXPECT_GE(acl->AceCount, 1);
    LocalFree(descriptor);
    EXPECT_EQ(readFile("config.000"), "PATH=C:\\DOS\r\n");
}

TEST(WindowsFiles, AReadOnlyFileIsNeitherReplacedNorRemoved) {
    TempDir dir;
    writeFile("config.sys", "kept");
    ASSERT_TRUE(SetFileAttributesW(L"config.sys", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(platform::writeProtected("config.sys"));
    EXPECT_EQ(writeWhole("config.sys", "lost"), FileError::AccessError);
    // Source and target are the same file here, and the read-only attribute must still be what is
    // reported.
    EXPECT_EQ(platform::replaceWithCopy("config.sys", "config.sys"), FileError::AccessError);
    EXPECT_NE(platform::removeFile("config.sys"), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "kept");
    // Windows does not delete a file while it is read-only, so the attribute is cleared before the
    // temporary directory goes.
    SetFileAttributesW(L"config.sys", FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, AFileHeldOpenWithoutSharingIsNotReplacedAndKeepsItsBytes) {
    TempDir dir;
    writeFile("config.sys", "kept");
    // A share mode of 0 makes every other attempt to open the file for reading, writing or
    // deleting fail until this handle is closed.
    const HANDLE held =
        CreateFileW(L"config.sys", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(writeWhole("config.sys", "lost"), FileError::Locked);
    // The handle has to be closed before the bytes are checked, since readFile would be refused by
    // it as well.
    CloseHandle(held);
    EXPECT_EQ(readFile("config.sys"), "kept");
    EXPECT_EQ(testing_support::entryNames("."), std::vector<std::string>{"config.sys"});
    // Once it is closed the replacement goes through.
    EXPECT_EQ(writeWhole("config.sys", "new"), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "new");
}

TEST(WindowsFiles, AReaderKeepsReadingWhileTheFileIsReplaced) {
    TempDir dir;
    writeFile("slot.txt", "first");
    FileError error = FileError::None;
    platform::FileReader reader = platform::FileReader::openRegular("slot.txt", error);
    ASSERT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.size(), 5);
    // Windows lets an open file be replaced only if its holder shares delete access, so this also
    // checks how the reader opened it.
    EXPECT_EQ(writeWhole("slot.txt", "second"), FileError::None);
    char bytes[16] = {};
    // The two contents differ in length on purpose: the buffer has room for 16 bytes, so a reader
    // that had moved to the new file would return 6 instead of 5.
    EXPECT_EQ(reader.read(bytes, error), 5);
    EXPECT_EQ(std::string(bytes, 5), "first");
    EXPECT_EQ(readFile("slot.txt"), "second");
}

TEST(WindowsFiles, ResolvesDosNamesOnDriveCAndRefusesOtherDrives) {
    TempDir dir;
    const std::filesystem::path driveC = dir.path() / "c";
    writeFile(driveC / "DOS" / "HIMEM.SYS", "x");
    const platform::DosPath found = platform::resolveDosName("c:\\dos\\himem.sys", driveC);
    EXPECT_EQ(found.error, FileError::None);
    // Compares file identity, not path text, because the name was asked for in lower case and the
    // spelling of the result is left open.
    EXPECT_TRUE(
        platform::sameFile(found.path, driveC / "DOS" / "HIMEM.SYS", platform::Links::Follow));
    EXPECT_EQ(platform::resolveDosName("d:\\x", driveC).error, FileError::PathNotFound);
    EXPECT_EQ(platform::resolveDosName("\\nodir\\x", driveC).error, FileError::PathNotFound);
    // HIMEM.SYS exists but is a file, so using it as a folder gives the same error as a folder
    // that is missing.
    EXPECT_EQ(platform::resolveDosName("c:\\dos\\himem.sys\\x", driveC).error,
              FileError::PathNotFound);
    // A drive C that is a file is no directory, and no disk image either here.
    writeFile(dir.path() / "disk.img", "not a file system");
    EXPECT_EQ(platform::resolveDosName("c:\\config.sys", dir.path() / "disk.img").error,
              FileError::PathNotFound);
}

TEST(WindowsFiles, ReadingADirectoryOrAMissingFileSaysWhy) {
    TempDir dir;
    std::filesystem::create_directory("sub");
    FileError error = FileError::None;
    EXPECT_FALSE(platform::FileReader::open("sub", error).isOpen());
    EXPECT_EQ(error, FileError::AccessError);
    // The same error variable serves all three opens, and the expected value changes each time, so
    // a value left over from the open before would be noticed.
    EXPECT_FALSE(platform::FileReader::open("missing.txt", error).isOpen());
    EXPECT_EQ(error, FileError::FileNotFound);
    // NUL names a device in any directory. It therefore counts as present but not regular, and the
    // error is AccessError, not FileNotFound.
    EXPECT_FALSE(platform::FileReader::openRegular("NUL", error).isOpen());
    EXPECT_EQ(error, FileError::AccessError);
}

}  // namespace
