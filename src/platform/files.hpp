#pragma once
// Files on this machine: DOS names mapped onto paths, sequential reading, and writes that
// replace a file whole or not at all. Each platform folder implements these; an open file is
// a FileHandle, which only the platform's own files know.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {

// The operating system's file errors, sorted into the kinds the program reports.
enum class FileError : std::uint8_t {
    None,
    FileNotFound,
    PathNotFound,
    AccessError,       // refused: a read-only file, a directory, no permission
    PermissionDenied,  // a read-only file system, a locked file
    TooManyFiles,
    DiskFull,  // no space, or a file-size limit
    DiskNotReady,
    MediaError,
    Locked,       // a disk image another program holds locked
    DeviceIo,     // anything else
    HardLinked,   // a file with other hard links, which a replacement would part from it
    OtherOwner,   // a file whose owner a replacement by this user would not keep
    NotRegular,   // a pipe or a device where a file's whole bytes are needed
    Interrupted,  // the program was asked to end while it read or wrote
    // Refused for where the name leads ("Path/File access error"), each with its own reason:
    ForeignLink,        // a symbolic link owned by another user (not this one, not root)
    SharedDirHardLink,  // a file with other names (hard links) in a directory others can write
};

// A disk image as drive C: the FAT file system in it, and the file of it being read or
// written.
struct DiskImage {
    std::filesystem::path file;
    std::uint64_t offset = 0;  // bytes from the start of the file to the file system
    friend bool operator==(const DiskImage&, const DiskImage&) = default;
};

struct ImageName {
    DiskImage disk;
    std::string name;  // inside the file system, '/'-separated, no leading '/' ("" is the root)
};

// The kind of a system error reported through the standard library (std::filesystem).
FileError fileErrorFrom(const std::error_code& code);

struct DosPath {
    DosPath() = default;
    // Two arguments at least: a bare path is not a resolved DOS name.
    DosPath(std::filesystem::path at, FileError fault,
            std::optional<ImageName> inImage = std::nullopt)
        : path(std::move(at)), error(fault), image(std::move(inImage)) {}

    std::filesystem::path path;  // inside an image: drive C's name and the parts, for messages
    FileError error = FileError::None;
    std::optional<ImageName> image;  // set when drive C is a disk image and the name is on it
};

// Maps a DOS file name ("bootmenu.da$", "c:\config.sys", "C:AUTOEXEC.BAT") onto this machine:
// drive C is driveC, a name without a drive is relative to the working directory, backslashes
// separate directories, and each part that does not exist as written is looked up without
// regard to case. Another drive letter gives PathNotFound. When driveC names a disk image
// (see drive_c.hpp) a name on drive C is a name inside it; an image without a FAT file system
// where it points gives PathNotFound.
DosPath resolveDosName(std::string_view name, const std::filesystem::path& driveC);

// Whether path is a directory; an empty path is the working directory.
bool isDirectory(const std::filesystem::path& path);
// The same for a DOS name as resolved, on a directory or inside a disk image.
bool isDirectory(const DosPath& name);

enum class Links : std::uint8_t {
    Follow,  // a link stands for the file it points to
    Own,     // a link is a file of its own
};
// Whether a and b are one and the same file (the same device and inode).
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b, Links links);

enum class FileKind : std::uint8_t { Missing, Regular, Directory, Link, Other };
struct FileStatus {
    FileKind kind = FileKind::Missing;
    FileError error = FileError::None;  // why the name is Missing: FileNotFound, or another
};
// What the name is. Links::Own reports a link as Link; Links::Follow what it points to.
FileStatus fileStatus(const std::filesystem::path& path, Links links);
// The same for a DOS name as resolved (links are their own files; inside an image there are
// none).
FileStatus fileStatus(const DosPath& name);
// Whether this process may write the file, by its permissions.
bool writable(const std::filesystem::path& path);
// Whether the file is refused for replacing or deleting: without write permission in its
// mode or for this process; inside a disk image, the DOS read-only mark.
bool isReadOnly(const DosPath& name);

// The size of a regular file named by its DOS name, without reading it; nothing for a name
// that is missing or no regular file.
std::optional<std::uint64_t> regularFileSize(const DosPath& name);

// The room left for new files in a directory: the bytes this user may still write, in whole
// units (a file takes whole clusters or blocks), and where the number of names is limited (a
// FAT root directory, a file system's free inodes) how many more fit. error: the room could
// not be told.
struct DiskRoom {
    FileError error = FileError::None;
    std::uint64_t freeBytes = 0;
    std::uint64_t unitBytes = 1;
    std::optional<std::uint64_t> freeEntries;
    // FAT: a name that is not an upper-case 8.3 name takes a long-name entry besides its own.
    bool shortNames = false;

    static DiskRoom unknown(FileError why) {
        DiskRoom room;
        room.error = why;
        return room;
    }
};
DiskRoom directoryRoom(const std::filesystem::path& dir);
// The same for a directory named by its DOS name ("c:\"), on a directory or inside an image.
DiskRoom roomIn(const DosPath& dir);

// What tells one version of a file from another: a replacement or a write changes it.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
FileStamp fileStamp(const std::filesystem::path& path);

// An open file as the platform holds it; closed when its owner lets it go.
struct FileHandle;
struct FileHandleCloser {
    void operator()(FileHandle* handle) const noexcept;
};
using FileHandlePtr = std::unique_ptr<FileHandle, FileHandleCloser>;

class FileReader {
  public:
    FileReader() = default;
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Any file but a directory: a device or a pipe too (copy reads them). Opening does not
    // wait for a pipe's writer; a read waits, until a request to end the program.
    static FileReader open(const std::filesystem::path& path, FileError& error);
    // A file read as text: a regular file only, since a pipe or a device may never end.
    static FileReader openRegular(const std::filesystem::path& path, FileError& error);
    // A DOS name as resolved, on a directory or inside a disk image; a name that did not
    // resolve is refused with its error.
    static FileReader open(const DosPath& name, FileError& error);
    static FileReader openRegular(const DosPath& name, FileError& error);
    bool isOpen() const { return handle_ != nullptr; }
    // The open file's size in bytes; -1 where it has none (a pipe, a device) or is not open.
    long long size() const;
    // Which version of a file is open (see FileStamp), whatever its name holds now.
    FileStamp stamp() const;
    // Reads up to buffer.size() bytes; 0 at the end of the file, -1 on an error (Interrupted
    // once the program is asked to end).
    long read(std::span<char> buffer, FileError& error);
    void close();

  private:
    friend class SafeWriter;  // copyRestOf copies from the open file itself
    // A file inside a disk image, where the platform's drive C can be one.
    static FileReader openInImage(const ImageName& name, FileError& error);

    FileHandlePtr handle_;
};

struct WriteOptions {
    // The new file's permissions go no wider than these (a copy's, from the file it copies):
    // the usual ones for a new file, an existing target's own, each narrowed to them.
    std::optional<std::filesystem::perms> atMost = std::nullopt;
    // The new file is readable and writable by its owner alone.
    bool ownerOnly = false;
    // The program's own throw-away file (an environment listing, a draft): owner-only, the
    // name itself is replaced (a symbolic link planted there is never written through), and
    // nothing is flushed to disk, since the file is deleted again before the program ends.
    bool scratch = false;
};

// Writes go to a temporary file beside the target. commit() flushes it to disk and renames it
// over the target; a writer destroyed or abandoned before commit() removes the temporary file
// and leaves the target exactly as it was. stage() does the first half alone (everything
// written and flushed, the temporary file complete), so that several files can be put in
// place one right after the other by commitStaged(). A target reached through symbolic links
// is replaced where the links end, so they stay; it keeps its permissions, owner, group and
// extended attributes (access lists among them). A target with more than one hard link is
// refused, since a replacement would leave its other names with the old bytes, and so is one
// whose owner this user cannot give the new file. A target inside a disk image is written
// into a temporary file of the host and put into the image, locked, by commit().
struct ImageTarget;

class SafeWriter {
  public:
    SafeWriter() = default;
    SafeWriter(SafeWriter&& other) noexcept;
    SafeWriter& operator=(SafeWriter&& other) noexcept;
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;
    ~SafeWriter();

    // An existing target without write permission (by its mode, whoever runs the program)
    // is refused. A new one gets the usual permissions.
    static SafeWriter create(const std::filesystem::path& target, FileError& error,
                             WriteOptions options = {});
    // A DOS name as resolved; a name that did not resolve is refused with its error.
    static SafeWriter create(const DosPath& target, FileError& error, WriteOptions options = {});
    bool isOpen() const { return handle_ != nullptr; }
    FileError write(std::string_view bytes);
    // Writes the rest of reader's file, as write() would its bytes, where the platform copies
    // between two files itself (copy_file_range) without the bytes passing through the
    // program. copied is false, and nothing is done, where it cannot (another file system, a
    // pipe, a platform without it): the caller then reads and writes piece by piece. A request
    // to end stops it with Interrupted.
    FileError copyRestOf(FileReader& reader, bool& copied);
    // Writes what is buffered and flushes the temporary file; the target is not touched. A
    // failure abandons the writer.
    FileError stage();
    FileError commit();
    void abandon();
    const std::filesystem::path& target() const { return target_; }

  private:
    friend FileError commitStaged(std::span<SafeWriter> writers, std::size_t& failed,
                                  std::vector<std::size_t>& inPlace);
    // A target inside a disk image, where the platform's drive C can be one.
    static SafeWriter createInImage(const DosPath& target, FileError& error);
    FileError flushBuffer();
    FileError stageToImage();
    FileError commitToImage();
    // A pair inside an image: every file is copied in and compared, then every one takes its
    // finished name, before any is put in place.
    static FileError stageAllInImage(std::span<SafeWriter> writers, std::size_t& failed);
    FileError finishImageStaging();
    // Every writer of a pair inside one image, marked ready, put in place, each old file kept
    // under a second name until every new one is there, and put back on a failure.
    static FileError placeAllInImage(std::span<SafeWriter> writers, std::size_t& failed,
                                     std::vector<std::size_t>& inPlace);
    // Writers of one directory put in place as one set (see commitStaged); false, with nothing
    // done, when the writers are no such set.
    static bool commitAllInDirectory(std::span<SafeWriter> writers, std::size_t& failed,
                                     std::vector<std::size_t>& inPlace, FileError& error);
    FileError placeInImage();
    // Renames a staged file over its target; the directory is made durable by the caller.
    FileError renameStaged();

    FileHandlePtr handle_;
    FileHandlePtr dir_;  // the directory of target and temporary file, where the platform has one
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::string buffer_;
    FileError pending_ = FileError::None;
    bool flush_ = true;
    bool staged_ = false;
    std::shared_ptr<ImageTarget> image_;  // set when the target is inside an image
};

// Puts staged writers in place one right after the other (each a rename; inside an image the
// final renames of all of them follow one another), then makes the changes durable. Writers
// of one directory go as one set where the platform can: each copy takes a name that marks
// it complete, the last one making the set whole, and the old files keep a second name until
// every new one is in place; a run killed at any point leaves the old files or the whole set,
// which the next run that holds the directory finishes (removeLeftoverTemporaries). On a
// failure, failed is the writer that failed and the writers from it on are abandoned, their
// targets keeping their old bytes; those put in place before it get their old files back
// where the platform keeps them. inPlace lists the writers whose targets hold their new
// bytes afterwards (all of them on success).
FileError commitStaged(std::span<SafeWriter> writers, std::size_t& failed,
                       std::vector<std::size_t>& inPlace);
// commitStaged where a platform has nothing to add to it: each writer committed in turn; on a
// failure those before it stay in place.
FileError commitInTurn(std::span<SafeWriter> writers, std::size_t& failed,
                       std::vector<std::size_t>& inPlace);

// Waits for a lock another run of the program holds. attempt makes one try: it returns true
// while the lock is busy, worth waiting for, and false once it is done, its error saying how.
// The wait lasts up to waitMs, calls notice once when it begins and looks every 50 ms whether
// the program was asked to end (Interrupted); at its end the error is Locked.
FileError waitWhileBusy(int waitMs, void (*notice)(void*), void* context,
                        const std::function<bool(FileError&)>& attempt);

// The files one switch has staged, with the DOS names they replace.
struct StagedFiles {
    std::vector<SafeWriter> writers;
    std::vector<std::string> names;
};

// Drive C held for one switch: no other run of the program writes its start-up files while
// this lives. Every writer holds the slot directory (the working directory, which holds the
// slots and the menu file) first and drive C second, always in this order. On POSIX each is
// held by a lock file of the running user's that no other user can open or lock, and a disk
// image also by its own lock (which the writers into it share); on Windows by a lock file
// open for this run alone. Another run's lock is waited for up to waitMs, looking every 50 ms
// whether the program was asked to end (Interrupted); at the end of the wait the error is
// Locked, and so it is where no lock can be had at all (a file system without locks), with
// the reason noted for the user: nothing goes ahead unlocked. notice is called once when the
// wait begins.
struct DriveCLockState;
class DriveCLock {
  public:
    DriveCLock() = default;
    static DriveCLock take(const std::filesystem::path& driveC, int waitMs, FileError& error,
                           void (*notice)(void*) = nullptr, void* context = nullptr);
    // The same for a writer of the slot directory that only reads drive C (saving drive C's
    // pair as a slot, rewriting the menu file): a disk image's own lock is not taken, so an
    // emulator running from it refuses nothing here.
    static DriveCLock takeToRead(const std::filesystem::path& driveC, int waitMs, FileError& error,
                                 void (*notice)(void*) = nullptr, void* context = nullptr);
    bool held() const { return hold_ != nullptr; }

  private:
    static DriveCLock takeLocks(const std::filesystem::path& driveC, int waitMs, FileError& error,
                                void (*notice)(void*), void* context, bool writes);
    std::shared_ptr<DriveCLockState> hold_;
};

// A draft of this run's in the slot directory (F3's new copy of the menu file, from its
// writing to its install): held while this lives, so that no other run writes its own draft
// over it meanwhile. Never waited for (a draft lives as long as its edit): while another run
// holds one, the error is Locked; where no hold can be had, Locked with the reason noted.
struct DraftHoldState;
class DraftHold {
  public:
    DraftHold() = default;
    static DraftHold take(FileError& error);
    bool held() const { return hold_ != nullptr; }

  private:
    std::shared_ptr<DraftHoldState> hold_;
};

// Removes what runs killed outright (SIGKILL, a power cut) left behind in dir: the program's
// own temporary files, owned by this user, that no live run holds. A set that commitStaged
// left whole is put in place first, and one not whole undone, with a line for the user
// (user_notes.hpp) saying which. Returns how many unfinished copies went.
int removeLeftoverTemporaries(const std::filesystem::path& dir);

// Removes the name (a link itself, never what it points to). flush: make the removal durable.
FileError removeFile(const std::filesystem::path& path, bool flush = true);
// True when the file has no write permission in its mode: a read-only file, which not even
// the superuser replaces or deletes.
bool writeProtected(const std::filesystem::path& path);
// Renames from over to in one step and makes the change durable.
FileError replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Replaces the file "to" by a copy of the file "from", through a SafeWriter: links, permissions,
// owner and group of "to" stay. fromFailed, when given, tells whether "from" was the file that
// failed.
FileError replaceWithCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                          bool* fromFailed = nullptr);
// The same from a file already open.
FileError replaceWithCopy(FileReader& from, const std::filesystem::path& to);
// The same for DOS names as resolved; both inside one image, or both on directories. A name
// that did not resolve is refused with its error.
FileError removeFile(const DosPath& name);
FileError replaceFile(const DosPath& from, const DosPath& to);

}  // namespace platform
