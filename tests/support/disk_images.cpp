/*
 * Builds FAT images and inspects them by composing shell command lines for outside tools. Commands
 * that must succeed go through mustRun, which throws; those whose text is wanted go through
 * output, which also hands back the exit status. File names are quoted by shellWord, and a file
 * system inside a partition is addressed by its byte offset. Scratch files have fixed names in the
 * current directory, so a test should run in a directory of its own.
 */
#include "support/disk_images.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.hpp"

namespace testing_support {

namespace {

// Put before a command, these settings hold for that command alone and keep the user's own mtools
// configuration from changing the result.
constexpr const char* kMtools = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null HOME=/dev/null ";

// A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
// opens them again: a'b becomes 'a'\''b'.
std::string shellWord(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// mtools splits its image argument at "@@": such a name is reached through a link.
std::string imageArgument(const TestImage& image) {
    std::string file = image.file;
    if (file.find("@@") != std::string::npos) {
        // The link's name is fixed, and create_symlink fails on an existing name, so the link of
        // an earlier call goes first.
        std::filesystem::remove("image-link.img");
        std::filesystem::create_symlink(std::filesystem::absolute(file), "image-link.img");
        file = "image-link.img";
    }
    // For the second hard disk partition the suffix is "@@9437184"; offset 0 adds none.
    return shellWord(file + (image.offset != 0 ? "@@" + std::to_string(image.offset) : ""));
}

// Status gets what pclose returns, or -1 when the pipe cannot be opened; callers rely on 0 alone
// meaning success.
std::string output(const std::string& command, int& status) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return {};
    }
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        // Appended by count, so zero bytes in a binary file survive.
        text.append(chunk, n);
    }
    status = ::pclose(pipe);
    return text;
}

void mustRun(const std::string& command) {
    if (!shell(command)) {
        throw std::runtime_error("failed: " + command);
    }
}

}  // namespace

bool shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TestImage makeFloppy(const std::string& file, int kilobytes) {
    // Formatted under a plain name and then moved, because the wanted name may hold the "@@" that
    // mtools would split at.
    mustRun(std::string(kMtools) + "mformat -C -f " + std::to_string(kilobytes) +
            " -i new-floppy.img :: && mv new-floppy.img " + shellWord(file));
    // Two sectors of 512 bytes to a kilobyte: 1440 gives 2880.
    return TestImage{file, file, 0, static_cast<std::uint64_t>(kilobytes) * 2};
}

TestImage makeHardDisk(const std::string& file) {
    mustRun("truncate -s 32M " + shellWord(file));
    // 32 MB is 65536 sectors. Partition 1 ends at 2048 + 16384 = 18432, where partition 2 starts
    // and takes the remaining 47104; the mformat calls below must repeat these numbers.
    mustRun(
        "printf 'label: dos\\nstart=2048, size=16384, type=6\\nstart=18432, type=6, "
        "bootable\\n' | sfdisk -q " +
        shellWord(file));
    mustRun(std::string(kMtools) + "mformat -T 16384 -h 16 -s 63 -H 2048 -i " +
            shellWord(file + "@@" + std::to_string(2048 * 512)) + " ::");
    mustRun(std::string(kMtools) + "mformat -T 47104 -h 16 -s 63 -H 18432 -i " +
            shellWord(file + "@@" + std::to_string(18432 * 512)) + " ::");
    return TestImage{file, file, 18432 * 512, 47104};
}

std::optional<std::string> imageFile(const TestImage& image, const std::string& name) {
    int status = 0;
    std::string bytes = output(std::string(kMtools) + "mtype -i " + imageArgument(image) + " " +
                                   shellWord("::/" + name) + " 2>/dev/null",
                               status);
    // The status decides, not the text, so an empty file gives an empty string rather than
    // nothing.
    if (status != 0) {
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::string> imageRoot(const TestImage& image) {
    int status = 0;
    std::istringstream text(
        output(std::string(kMtools) + "mdir -b -a -i " + imageArgument(image) + " ::/", status));
    std::vector<std::string> names;
    for (std::string line; std::getline(text, line);) {
        names.push_back(line);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void putInImage(const TestImage& image, const std::string& name, const std::string& bytes) {
    const std::string host = "put-in-image.tmp";
    writeFile(host, bytes);
    // The -o option overwrites without asking, which would otherwise wait for an answer.
    mustRun(std::string(kMtools) + "mcopy -o -i " + imageArgument(image) + " " + host + " " +
            shellWord("::/" + name));
    std::remove(host.c_str());
}

bool fsckClean(const TestImage& image) {
    std::string checked = image.file;
    if (image.offset != 0) {
        checked = "fsck-partition.img";
        // The partition is copied out to a file of its own for the check, counted in sectors:
        // 9437184 / 512 = 18432 skipped.
        mustRun("dd status=none bs=512 if=" + shellWord(image.file) + " of=" + checked + " skip=" +
                std::to_string(image.offset / 512) + " count=" + std::to_string(image.sectors));
    }
    int status = 0;
    const std::string report =
        output(std::string("fsck.fat -n ") + shellWord(checked) + " 2>&1", status);
    if (image.offset != 0) {
        std::remove(checked.c_str());
    }
    if (status != 0) {
        std::fprintf(stderr, "fsck.fat: %s\n", report.c_str());
    }
    return status == 0;
}

}  // namespace testing_support
