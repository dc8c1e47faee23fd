// The DosPath operations on every platform's own files: a name that did not resolve is
// refused with its own error, even where its path names a file that exists, and one that did
// is the path it resolved to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::DosPath;
using platform::FileError;
using testing_support::readFile;
using testing_support::readFileIfPresent;
using testing_support::TempDir;
using testing_support::writeFile;

// A look-up that failed on the way, with the path it had got to: "c:\config.sys\x" where
// config.sys is a file stops there with PathNotFound, and its path names the file.
DosPath unresolved(const fs::path& path) {
    return DosPath{path, FileError::PathNotFound};
}

TEST(DosPathFiles, ANameThatDidNotResolveIsNeverOpenedAsAPath) {
    TempDir dir;
    writeFile("config.sys", "FILES=20\r\n");
    writeFile("other.sys", "other\r\n");

    FileError error = FileError::None;
    EXPECT_FALSE(platform::FileReader::open(unresolved("config.sys"), error).isOpen());
    EXPECT_EQ(error, FileError::PathNotFound);
    error = FileError::None;
    EXPECT_FALSE(platform::FileReader::openRegular(unresolved("config.sys"), error).isOpen());
    EXPECT_EQ(error, FileError::PathNotFound);

    error = FileError::None;
    platform::SafeWriter writer = platform::SafeWriter::create(unresolved("config.sys"), error);
    EXPECT_EQ(error, FileError::PathNotFound);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.write("replaced"), FileError::PathNotFound);
    EXPECT_EQ(writer.commit(), FileError::PathNotFound);

    // Nor is it taken for what its path names: the working directory, a file, a read-only one.
    EXPECT_FALSE(platform::isDirectory(unresolved("")));
    const platform::FileStatus status = platform::fileStatus(unresolved("config.sys"));
    EXPECT_EQ(status.kind, platform::FileKind::Missing);
    EXPECT_EQ(status.error, FileError::PathNotFound);
    fs::permissions("other.sys", fs::perms::owner_read);
    EXPECT_FALSE(platform::isReadOnly(unresolved("other.sys")));
    fs::permissions("other.sys", fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(platform::removeFile(unresolved("config.sys")), FileError::PathNotFound);
    const DosPath resolved{"other.sys", FileError::None};
    EXPECT_EQ(platform::replaceFile(unresolved("config.sys"), resolved), FileError::PathNotFound);
    EXPECT_EQ(platform::replaceFile(resolved, unresolved("config.sys")), FileError::PathNotFound);

    EXPECT_EQ(readFile("config.sys"), "FILES=20\r\n");
    EXPECT_EQ(readFile("other.sys"), "other\r\n");
    EXPECT_EQ(testing_support::hiddenNames(dir.path()).size(), 0U);  // no temporary file left
}

TEST(DosPathFiles, AResolvedNameIsThePathItResolvedTo) {
    TempDir dir;
    writeFile("config.sys", "FILES=20\r\n");
    const DosPath config{"config.sys", FileError::None};
    const DosPath backup{"config.bak", FileError::None};

    FileError error = FileError::None;
    platform::FileReader reader = platform::FileReader::openRegular(config, error);
    ASSERT_EQ(error, FileError::None);
    EXPECT_EQ(reader.size(), 10);
    reader.close();

    platform::SafeWriter writer = platform::SafeWriter::create(backup, error);
    ASSERT_EQ(error, FileError::None);
    EXPECT_EQ(writer.write("FILES=30\r\n"), FileError::None);
    EXPECT_EQ(writer.commit(), FileError::None);
    EXPECT_EQ(readFile("config.bak"), "FILES=30\r\n");

    EXPECT_EQ(platform::replaceFile(backup, config), FileError::None);
    EXPECT_EQ(readFile("config.sys"), "FILES=30\r\n");
    EXPECT_EQ(platform::removeFile(config), FileError::None);
    EXPECT_FALSE(readFileIfPresent("config.sys").has_value());
    EXPECT_FALSE(readFileIfPresent("config.bak").has_value());
}

}  // namespace
