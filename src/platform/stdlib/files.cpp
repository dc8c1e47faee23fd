// Files through the C++ standard library alone (std::filesystem and <cstdio>), for the build
// that leaves the operating system's own calls out. DOS names are looked up as on POSIX;
// a write goes to a temporary file beside the target that is renamed over it.
//
// What the standard library cannot say is left out: durability (nothing is flushed to disk),
// owners and groups (a replaced file keeps its permissions only), write permission for this
// process beyond the file's mode, and disk images as drive C (a drive C that is not a
// directory is PathNotFound).

#include "platform/files.hpp"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dos/dos_name.hpp"
#include "platform/generic/set_commit.hpp"
#include "platform/stop_request.hpp"
#include "platform/switch_set.hpp"
#include "platform/user_notes.hpp"
#include "text/ascii.hpp"

namespace platform {

// Resolves DOS names to host paths, reads files through FileReader and replaces them through
// SafeWriter. A single writer goes from create to stage to renameStaged, and its target keeps the
// old contents until that rename. A failure on the way removes the temporary file and stays in
// pending_, where later calls find it. commitAllInDirectory does this for several writers at once
// by giving set::commitSet a table of steps over one shared Set, and removeLeftoverTemporaries
// settles the names such a set left in a folder. Failures become FileError values in
// fileErrorFrom, from a std::error_code or from errno.
struct FileHandle {
    // Null once a commit has taken the stream out to close it itself; the closer then only deletes
    // the handle.
    std::FILE* file = nullptr;
    // Kept beside the stream because size() and stamp() ask the file system by name.
    std::filesystem::path path;
};

namespace fs = std::filesystem;

namespace {

struct ErrorKind {
    std::errc code;
    FileError kind;
};

// Searched from the top; a code without a row here comes out of fileErrorFrom as DeviceIo.
constexpr ErrorKind kErrorKinds[] = {
    {std::errc::no_such_file_or_directory, FileError::FileNotFound},
    {std::errc::not_a_directory, FileError::PathNotFound},
    {std::errc::too_many_symbolic_link_levels, FileError::PathNotFound},
    {std::errc::permission_denied, FileError::AccessError},
    {std::errc::operation_not_permitted, FileError::AccessError},
    {std::errc::is_a_directory, FileError::AccessError},
    {std::errc::read_only_file_system, FileError::PermissionDenied},
    {std::errc::text_file_busy, FileError::PermissionDenied},
    {std::errc::device_or_resource_busy, FileError::PermissionDenied},
    {std::errc::too_many_files_open, FileError::TooManyFiles},
    {std::errc::too_many_files_open_in_system, FileError::TooManyFiles},
    {std::errc::no_space_on_device, FileError::DiskFull},
    {std::errc::file_too_large, FileError::DiskFull},
    {std::errc::no_such_device_or_address, FileError::DiskNotReady},
    {std::errc::no_such_device, FileError::DiskNotReady},
};

// Ends a loop of links. followLinks looks at 40 names at most, so a chain of 39 links still
// reaches its file and one of 40 gives PathNotFound.
constexpr int kMaxLinks = 40;
// A file counts as read-only when none of the three bits is set: mode 0444 has none, while 0464
// keeps the group's bit and passes as writable.
constexpr fs::perms kAnyWrite =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// The parent_path() of a bare name such as A.BAS is empty, and the file system calls would not
// take an empty path for the current directory.
fs::path orDot(const fs::path& dir) {
    return dir.empty() ? fs::path(".") : dir;
}

// The error of the C library call that just failed; errno where it says one.
FileError lastError() {
    // Callers set errno to 0 before the call they check; otherwise an older failure could be
    // reported as this one.
    const int err = errno;
    return err != 0 ? fileErrorFrom(std::error_code(err, std::generic_category()))
                    : FileError::DeviceIo;
}

// Several entries can match where the file system tells case apart. The smallest in byte order
// wins, so the answer does not depend on the order of the listing: of Game.bas and GAME.BAS it is
// GAME.BAS. A directory that cannot be read gives no match.
std::optional<std::string> findIgnoringCase(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    std::optional<std::string> best;
    for (fs::directory_iterator it(orDot(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entryName = it->path().filename().string();
        if (equalsIgnoreCase(entryName, name) && (!best || entryName < *best)) {
            best = entryName;
        }
    }
    return best;
}

// Finds the file behind a link, so that a later rename replaces that file and the link stays a
// link. A name that does not exist is no link and comes back without an error, which lets a
// dangling link's target be created. error is written only on failure, so the caller clears it
// first.
fs::path followLinks(fs::path path, FileError& error) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            return path;
        }
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            error = fileErrorFrom(ec);
            return path;
        }
        // A relative link counts from the directory that holds it: /a/b reading ../c becomes
        // /a/../c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = FileError::PathNotFound;
    return path;
}

// Leaves error as it was on success; a caller that tries more than once has to clear it
// afterwards.
FileHandlePtr openFile(const fs::path& path, const char* mode, FileError& error) {
    errno = 0;
    std::FILE* file = std::fopen(path.string().c_str(), mode);
    if (file == nullptr) {
        error = lastError();
        return nullptr;
    }
    return FileHandlePtr(new FileHandle{file, path});
}

}  // namespace

// The result of fclose is lost here. Code that must know whether the last bytes were taken, as
// renameStaged does, takes the stream out and closes it first.
void FileHandleCloser::operator()(FileHandle* handle) const noexcept {
    if (handle->file != nullptr) {
        std::fclose(handle->file);
    }
    delete handle;
}

// Call it only with a failure: a code that holds no error matches no row and would also come back
// as DeviceIo.
FileError fileErrorFrom(const std::error_code& code) {
    for (const auto& row : kErrorKinds) {
        if (code == row.code) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

// Goes down one part at a time, trying the name as written and then the same name in another case.
// Only the last part may be missing, so that a new file can be named: for SUB and NEW.BAS where
// just sub exists, the result is sub/NEW.BAS without an error. Off drive C the path starts empty,
// which means the current directory.
DosPath resolveDosName(std::string_view name, const fs::path& driveC) {
    const DosName dos = splitDosName(name);
    if (dos.error != FileError::None) {
        return {{}, dos.error};
    }
    fs::path path;
    if (dos.onDriveC) {
        path = driveC;
        if (!isDirectory(path)) {
            return {path, FileError::PathNotFound};
        }
    }
    const auto& parts = dos.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        fs::path asWritten = path / std::string(parts[i]);
        std::error_code ec;
        // The link itself is looked at, so a dangling link counts as present and no entry in
        // another case is taken instead.
        const fs::file_status status = fs::symlink_status(asWritten, ec);
        if (fs::exists(status)) {
            path = std::move(asWritten);
            continue;
        }
        // An earlier part is a file, so nothing can lie below it, not even a new last name.
        if (ec == std::errc::not_a_directory) {
            return {asWritten, FileError::PathNotFound};
        }
        if (ec && ec != std::errc::no_such_file_or_directory) {
            path = std::move(asWritten);  // not ours to judge: opening it will say
            continue;
        }
        if (auto match = findIgnoringCase(path, parts[i])) {
            path /= *match;
            continue;
        }
        if (!last) {
            return {asWritten, FileError::PathNotFound};
        }
        path = std::move(asWritten);
    }
    return {path, FileError::None};
}

bool isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(orDot(path), ec);
}

// With Links::Own a link and the file it points to are two files; otherwise they are one. Two
// hard-linked names are the same file either way, and a path that cannot be looked up is the same
// as nothing.
bool sameFile(const fs::path& a, const fs::path& b, Links links) {
    std::error_code ec;
    if (links == Links::Own) {
        const bool linkA = fs::is_symlink(fs::symlink_status(a, ec));
        const bool linkB = fs::is_symlink(fs::symlink_status(b, ec));
        if (linkA || linkB) {
            // A link is its own file: the same one only under the same name in one directory.
            return linkA && linkB && a.filename() == b.filename() &&
                   fs::equivalent(orDot(a.parent_path()), orDot(b.parent_path()), ec);
        }
    }
    return fs::equivalent(a, b, ec) && !ec;
}

// A lookup that fails for another reason is also reported as Missing, so the error beside it is
// what tells an absent file from one that could not be examined. With Links::Follow a dangling
// link is Missing too.
FileStatus fileStatus(const fs::path& path, Links links) {
    std::error_code ec;
    const fs::file_status status =
        links == Links::Follow ? fs::status(path, ec) : fs::symlink_status(path, ec);
    if (!fs::exists(status)) {
        return {FileKind::Missing, ec ? fileErrorFrom(ec) : FileError::FileNotFound};
    }
    switch (status.type()) {
        case fs::file_type::regular:
            return {FileKind::Regular, FileError::None};
        case fs::file_type::directory:
            return {FileKind::Directory, FileError::None};
        case fs::file_type::symlink:
            return {FileKind::Link, FileError::None};
        default:
            return {FileKind::Other, FileError::None};
    }
}

// Not the opposite of writeProtected: a missing file gives false in both, and so does a directory
// without write bits.
bool writable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && (status.permissions() & kAnyWrite) != fs::perms::none;
}

bool writeProtected(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::is_regular_file(status) &&
           (status.permissions() & kAnyWrite) == fs::perms::none;
}

namespace {

// Any file but a directory; with regularOnly a regular file only.
FileHandlePtr openForReading(const fs::path& path, FileError& error, bool regularOnly) {
    error = FileError::None;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        error = ec ? fileErrorFrom(ec) : FileError::FileNotFound;
        return nullptr;
    }
    // On POSIX systems fopen can open a directory for reading and fail only at the first read, so
    // it is refused here. Opening a named pipe could wait for a writer, which regularOnly rules
    // out.
    if (fs::is_directory(status) || (regularOnly && !fs::is_regular_file(status))) {
        error = FileError::AccessError;
        return nullptr;
    }
    return openFile(path, "rb", error);
}

}  // namespace

// On failure the reader comes back without a handle: read() then gives DeviceIo, size() -1 and
// stamp() an empty stamp.
FileReader FileReader::open(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = openForReading(path, error, false);
    return reader;
}

FileReader FileReader::openRegular(const fs::path& path, FileError& error) {
    FileReader reader;
    reader.handle_ = openForReading(path, error, true);
    return reader;
}

// -1 means the size is not known: no open file, or a device or pipe, which has no length to ask
// for.
long long FileReader::size() const {
    std::error_code ec;
    if (!handle_ || !fs::is_regular_file(handle_->path, ec)) {
        return -1;
    }
    const auto bytes = fs::file_size(handle_->path, ec);
    return ec ? -1 : static_cast<long long>(bytes);
}

// Returns the bytes read, 0 at the end of the file and -1 with error set on failure.
long FileReader::read(std::span<char> buffer, FileError& error) {
    error = FileError::None;
    if (!handle_) {
        error = FileError::DeviceIo;
        return -1;
    }
    // Asked before each piece, so a long read ends at the next call after a stop request.
    if (stopRequested()) {
        error = FileError::Interrupted;
        return -1;
    }
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), handle_->file);
    // Bytes that arrived before an error are handed over first; the error is reported by a call
    // that brings none.
    if (n == 0 && std::ferror(handle_->file) != 0) {
        error = FileError::DeviceIo;
        return -1;
    }
    return static_cast<long>(n);
}

void FileReader::close() {
    handle_.reset();
}

FileStamp FileReader::stamp() const {
    return handle_ ? fileStamp(handle_->path) : FileStamp{};
}

// Checks the target, creates the temporary file and sets its mode, all before any data is written.
// A refused target still gives a writer, whose pending_ makes stage() return the same error. A
// scratch target is taken as named: links are not followed, and neither a read-only file nor a
// second hard link is refused.
SafeWriter SafeWriter::create(const fs::path& target, FileError& error, WriteOptions options) {
    SafeWriter writer;
    error = FileError::None;
    const fs::path real = options.scratch ? target : followLinks(target, error);
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }
    std::error_code ec;
    const fs::file_status existing =
        options.scratch ? fs::symlink_status(real, ec) : fs::status(real, ec);
    std::optional<fs::perms> keep;
    if (fs::exists(existing)) {
        // Refused: a directory; a device or a pipe (not replaced by a file); a read-only file.
        const bool readOnly = (existing.permissions() & kAnyWrite) == fs::perms::none;
        if (fs::is_directory(existing) ||
            (!options.scratch && (!fs::is_regular_file(existing) || readOnly))) {
            error = FileError::AccessError;
        } else if (!options.scratch && fs::hard_link_count(real, ec) > 1) {
            error = FileError::HardLinked;  // a rename would part the other names from it
        }
        // Only the read, write and execute bits carry over to the new file; set-user-ID,
        // set-group-ID and sticky bits are masked off.
        keep = existing.permissions() & fs::perms::all;
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        error = fileErrorFrom(ec);
    }
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }

    // A fresh name beside the target, created exclusively ("x"), so nothing there is reused.
    std::random_device random;
    // The same directory keeps both names on one file system, which a rename needs.
    const fs::path dir = real.parent_path();
    FileHandlePtr handle;
    fs::path temp;
    for (int attempt = 0; attempt < 100 && !handle; ++attempt) {
        std::string name(".");
        // Cut so that the whole name stays below the usual limit of 255 bytes: a dot, up to 200
        // bytes, a dot and up to 6 digits make at most 208.
        name += real.filename().string().substr(0, 200);
        name += "." + std::to_string(random() % 1000000);
        temp = dir.empty() ? fs::path(name) : dir / name;
        handle = openFile(temp, "wbx", error);
        // A taken name fails with EEXIST, which has no row in kErrorKinds and arrives as DeviceIo,
        // so the name is looked up to recognise the case. AccessError is not tried again: a
        // directory that refuses one new name refuses the next.
        if (!handle && error != FileError::AccessError &&
            fs::exists(fs::symlink_status(temp, ec))) {
            continue;  // the name is taken: another one
        }
        if (!handle) {
            break;
        }
    }
    if (!handle) {
        // When creating a file, "not found" can only mean its directory, hence PathNotFound.
        writer.pending_ = error == FileError::FileNotFound ? FileError::PathNotFound : error;
        error = writer.pending_;
        return writer;
    }
    // An earlier attempt that met a taken name may have left its error here.
    error = FileError::None;
    writer.handle_ = std::move(handle);
    writer.target_ = real;
    writer.temp_ = temp;
    // commitAllInDirectory reads this to turn scratch writers away.
    writer.flush_ = !options.scratch;
    // Owner-only and scratch files get 0600, a replaced file's successor its old mode, and a new
    // file 0644.
    const fs::perms mode = options.ownerOnly || options.scratch
                               ? fs::perms::owner_read | fs::perms::owner_write
                               : keep.value_or(fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
    // Set explicitly because fopen's mode depends on the umask. atMost can only take bits away:
    // 0644 with a limit of 0600 gives 0600.
    fs::permissions(temp, options.atMost ? mode & *options.atMost : mode, ec);
    if (ec) {
        error = fileErrorFrom(ec);
        writer.abandon();
        writer.pending_ = error;
    }
    return writer;
}

// The standard library has no copy between two files: the caller copies piece by piece.
FileError SafeWriter::copyRestOf(FileReader&, bool& copied) {
    copied = false;
    return FileError::None;
}

// The buffer is emptied even when the write fails; stage() then abandons the whole file, so
// nothing is written twice. An empty buffer counts as written whole.
FileError SafeWriter::flushBuffer() {
    errno = 0;
    const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), handle_->file);
    const bool whole = written == buffer_.size();
    buffer_.clear();
    return whole ? FileError::None : lastError();
}

// Brings all data out of the program's buffers while the target is still untouched, so a full disk
// can show before any rename. A second call does nothing; a failed one removes the temporary file,
// and later calls repeat its error.
FileError SafeWriter::stage() {
    if (!handle_) {
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    if (staged_) {
        return FileError::None;
    }
    // An error already pending wins, and nothing more is written.
    FileError result = pending_;
    if (result == FileError::None) {
        result = flushBuffer();
    }
    errno = 0;
    if (result == FileError::None && std::fflush(handle_->file) != 0) {
        result = lastError();
    }
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    staged_ = true;
    return FileError::None;
}

// Needs a successful stage() before it, since it uses handle_ unchecked.
FileError SafeWriter::renameStaged() {
    errno = 0;
    // Taken out of the handle so that the closer does not close it a second time and the result of
    // fclose can be seen.
    std::FILE* file = std::exchange(handle_->file, nullptr);
    handle_.reset();
    FileError result = std::fclose(file) != 0 ? lastError() : FileError::None;
    std::error_code ec;
    if (result == FileError::None) {
        // Reached only after a clean close; a copy whose last bytes were refused never replaces
        // the target.
        fs::rename(temp_, target_, ec);
        result = ec ? fileErrorFrom(ec) : FileError::None;
    }
    staged_ = false;
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    temp_.clear();
    return FileError::None;
}

// Works once per writer: after a success the handle is gone, and another call returns DeviceIo.
FileError SafeWriter::commit() {
    FileError result = stage();
    return result == FileError::None ? renameStaged() : result;
}

namespace {

// Whether the target may still be replaced now: missing, or a plain file with write
// permission. Asked of every file of a set before any is renamed, so that a refusal changes
// nothing.
FileError stillReplaceable(const fs::path& target) {
    // create() had followed the links, so a link found here took the target's place since then and
    // is refused.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) {
        return ec && ec != std::errc::no_such_file_or_directory ? fileErrorFrom(ec)
                                                                : FileError::None;
    }
    return fs::is_regular_file(status) && (status.permissions() & kAnyWrite) != fs::perms::none
               ? FileError::None
               : FileError::AccessError;
}

// Renames within one directory, never over a file that is there.
FileError renameNew(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Checked first because fs::rename replaces an existing file without asking.
    if (fs::exists(fs::symlink_status(to, ec))) {
        return FileError::AccessError;
    }
    fs::rename(from, to, ec);
    return ec ? fileErrorFrom(ec) : FileError::None;
}

// A file system without hard links keeps no second names.
bool noHardLinks(const std::error_code& ec) {
    return ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported ||
           ec == std::errc::too_many_links;
}

}  // namespace

// False from the checks at the start means the set was declined before any file was touched, with
// error and failed left as they were; after that the result is commitSet's.
bool SafeWriter::commitAllInDirectory(std::span<SafeWriter> writers, std::size_t& failed,
                                      std::vector<std::size_t>& inPlace, FileError& error) {
    const std::size_t n = writers.size();
    if (n < 2 || n > set::kLargestSet) {
        return false;
    }
    const fs::path folder = writers[0].target_.parent_path();
    for (const SafeWriter& writer : writers) {
        std::error_code ec;
        // A writer without a handle has failed or is already committed. Long names are declined
        // because the set's own file names are built from the leaf, and the steps rename within
        // one folder only.
        if (writer.image_ || !writer.handle_ || !writer.flush_ ||
            writer.target_.filename().string().size() > set::kLongestLeaf ||
            !fs::equivalent(orDot(writer.target_.parent_path()), orDot(folder), ec)) {
            return false;
        }
    }
    // Recorded before any change, because once the new copies are in place every target exists.
    std::vector<std::string> leaves;
    std::vector<bool> existed;
    for (const SafeWriter& writer : writers) {
        std::error_code ec;
        leaves.push_back(writer.target_.filename().string());
        existed.push_back(fs::exists(fs::symlink_status(writer.target_, ec)));
    }
    // The steps are lambdas without captures, so what they share comes through the context
    // pointer. It points into this call's stack and is valid only until commitSet returns.
    struct Set {
        std::span<SafeWriter> writers;
        fs::path folder;
        std::vector<std::string> leaves;
        std::vector<bool> existed;
        static Set& of(void* context) { return *static_cast<Set*>(context); }
        fs::path beside(const std::string& name) const { return folder / name; }
    } parts{writers, folder, std::move(leaves), std::move(existed)};
    set::CommitSteps steps;
    steps.context = &parts;
    steps.count = n;
    steps.check = [](void* context, std::size_t i) {
        SafeWriter& writer = Set::of(context).writers[i];
        FileError checked = writer.staged_ ? FileError::None : writer.stage();
        return checked == FileError::None ? stillReplaceable(writer.target_) : checked;
    };
    // Each copy closed before its rename.
    steps.makeReady = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        SafeWriter& writer = s.writers[i];
        errno = 0;
        std::FILE* file = std::exchange(writer.handle_->file, nullptr);
        writer.handle_.reset();
        FileError renamed = std::fclose(file) != 0 ? lastError() : FileError::None;
        // The name carries the file's place in the set and the set's size, counted from 1: the
        // first of three writers passes 1 and 3.
        const fs::path ready = s.beside(set::readyName(s.leaves[i], static_cast<int>(i + 1),
                                                       static_cast<int>(s.writers.size())));
        if (renamed == FileError::None) {
            renamed = renameNew(writer.temp_, ready);
        }
        if (renamed == FileError::None) {
            // temp_ follows the file to its new name, so place() and abandon() still find it.
            writer.temp_ = ready;
        }
        return renamed;
    };
    steps.existed = [](void* context, std::size_t i) { return bool(Set::of(context).existed[i]); };
    // A second hard link keeps the old contents reachable after the rename over the target, and
    // the target's name is never missing meanwhile. Where hard links are not possible, kept is
    // false and that is no error.
    steps.keepAside = [](void* context, std::size_t i, bool& kept) {
        const Set& s = Set::of(context);
        std::error_code ec;
        fs::create_hard_link(s.writers[i].target_, s.beside(set::asideName(s.leaves[i])), ec);
        kept = !ec;
        return kept || noHardLinks(ec) ? FileError::None : fileErrorFrom(ec);
    };
    steps.dropAside = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        std::error_code ignored;
        fs::remove(s.beside(set::asideName(s.leaves[i])), ignored);
    };
    steps.place = [](void* context, std::size_t i) {
        SafeWriter& writer = Set::of(context).writers[i];
        std::error_code ec;
        fs::rename(writer.temp_, writer.target_, ec);
        if (ec) {
            return fileErrorFrom(ec);
        }
        // Nothing is left under the temporary name, so a later abandon() has no file to remove.
        writer.temp_.clear();
        return FileError::None;
    };
    steps.finish = [](void* context, std::size_t i) {
        Set::of(context).writers[i].staged_ = false;
    };
    // The mark is a file name in the folder, so it outlives this process. If the rename fails,
    // temp_ still holds the name the file has.
    steps.markUndo = [](void* context) {
        const Set& s = Set::of(context);
        SafeWriter& last = s.writers.back();
        const fs::path undo = s.beside(set::undoName(s.leaves.back()));
        if (renameNew(last.temp_, undo) == FileError::None) {
            last.temp_ = undo;
        }
    };
    // Renames the old contents back over the new file, so the target's name stays present
    // throughout.
    steps.putBack = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        std::error_code ec;
        fs::rename(s.beside(set::asideName(s.leaves[i])), s.writers[i].target_, ec);
        return !ec;
    };
    steps.removeNew = [](void* context, std::size_t i) {
        std::error_code ec;
        fs::remove(Set::of(context).writers[i].target_, ec);
        // A target that is already gone counts as removed; only a real failure gives false.
        return !ec;
    };
    steps.abandon = [](void* context, std::size_t i) { Set::of(context).writers[i].abandon(); };
    return set::commitSet(steps, failed, inPlace, error);
}

// Empty, since only whether hold_ is set matters; nothing is locked on disk.
struct DriveCLockState {};

DriveCLock DriveCLock::take(const fs::path& driveC, int /*waitMs*/, FileError& error,
                            void (* /*notice*/)(void*), void* /*context*/) {
    // One process, one switch at a time: the machine of the tests has no other runs to wait for.
    DriveCLock lock;
    std::error_code ec;
    error = fs::is_directory(driveC, ec) ? FileError::None : FileError::PathNotFound;
    if (error == FileError::None) {
        lock.hold_ = std::make_shared<DriveCLockState>();
    }
    return lock;
}

DriveCLock DriveCLock::takeToRead(const fs::path& driveC, int waitMs, FileError& error,
                                  void (*notice)(void*), void* context) {
    return take(driveC, waitMs, error, notice, context);
}

struct DraftHoldState {};

DraftHold DraftHold::take(FileError& error) {
    // One process at a time, as for drive C's lock.
    DraftHold draft;
    draft.hold_ = std::make_shared<DraftHoldState>();
    error = FileError::None;
    return draft;
}

// Collects the set names in the folder, lets planRecovery decide on them together, and then
// carries out the steps. The listing is finished before the first rename or removal, so the
// changes cannot disturb it.
int removeLeftoverTemporaries(const fs::path& dir) {
    // A set a killed run left is ended whole: with one run at a time (drive C's lock above), no
    // live run is between its renames now. A live writer's temporary file cannot be told apart
    // from a killed one's without locks on files, so those stay.
    std::vector<set::Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(orDot(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const set::SetName parsed = set::parseSetName(name);
        if (parsed.kind == set::Kind::None) {
            continue;
        }
        std::error_code err;
        const fs::path leaf = orDot(dir) / parsed.leaf;
        set::Found one;
        one.name = name;
        // A directory or a link that merely has such a name does not count as ours.
        one.ours = fs::is_regular_file(fs::symlink_status(entry.path(), err));
        one.leafThere = fs::exists(fs::symlink_status(leaf, err));
        // True while a name from keepAside and its target are still two links to one file, which
        // means the target has not been replaced.
        one.sameAsLeaf = one.leafThere && fs::equivalent(entry.path(), leaf, err);
        found.push_back(std::move(one));
    }
    const std::string note =
        set::carryOut(orDot(dir).string(), set::planRecovery(found), [&](const set::Step& step) {
            std::error_code err;
            // The result tells carryOut whether the step worked; removing a name that is already
            // gone gives false.
            if (step.action == set::Action::Remove) {
                return fs::remove(orDot(dir) / step.from, err);
            }
            fs::rename(orDot(dir) / step.from, orDot(dir) / step.to, err);
            return !err;
        });
    if (!note.empty()) {
        noteForUser(note);
    }
    return 0;
}

// A file whose size cannot be read gives the empty stamp, the same as a reader without a handle.
FileStamp fileStamp(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        return {};
    }
    const auto modified = fs::last_write_time(path, ec);
    // The time is in ticks of the file clock, whose epoch the standard leaves open: good for
    // comparing stamps, not for showing a date.
    return FileStamp{true, 0, 0, static_cast<std::uint64_t>(size),
                     static_cast<std::int64_t>(modified.time_since_epoch().count())};
}

// Closes before removing, because Windows does not remove an open file. The target is not touched
// and pending_ stays as it is, so callers record the error themselves. Calling it again is
// harmless.
void SafeWriter::abandon() {
    handle_.reset();
    if (!temp_.empty()) {
        std::error_code ignored;
        fs::remove(temp_, ignored);
        temp_.clear();
    }
    buffer_.clear();
    staged_ = false;
    image_.reset();
}

FileError removeFile(const fs::path& path, bool /*flush*/) {
    std::error_code ec;
    // A name, never a directory: fs::remove would take an empty one.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        return FileError::AccessError;
    }
    // False without an error code means there was nothing to remove. A link goes itself, even one
    // that points to a directory.
    if (!fs::remove(path, ec)) {
        return ec ? fileErrorFrom(ec) : FileError::FileNotFound;
    }
    return FileError::None;
}

// Renames only and never copies: between two file systems it fails, and that error has no row in
// kErrorKinds, so it comes back as DeviceIo.
FileError replaceFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec ? fileErrorFrom(ec) : FileError::None;
}

}  // namespace platform
