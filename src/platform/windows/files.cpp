// Files on Windows: DOS names are the system's own (drive C is a folder, names are looked
// up without regard to case by the file system), plain sequential reads, and writes that go
// through a temporary file put in the target's place by ReplaceFileW or MoveFileExW.

#include "platform/files.hpp"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_name.hpp"
#include "platform/generic/begun_switch.hpp"
#include "platform/generic/set_commit.hpp"
#include "platform/stop_request.hpp"
#include "platform/switch_set.hpp"
#include "platform/user_notes.hpp"
#include "platform/windows/errors.hpp"
#include "platform/windows/text.hpp"
#include "text/ascii.hpp"

namespace platform {

namespace fs = std::filesystem;

// An open file on Windows is its handle.
struct FileHandle {
    // INVALID_HANDLE_VALUE marks a handle already closed, which FileHandleCloser then leaves
    // alone.
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

struct ErrnoKind {
    int err;
    FileError kind;
};

// Codes that are not listed become DeviceIo in fromErrno.
constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, FileError::FileNotFound},    {ENOTDIR, FileError::PathNotFound},
    {EACCES, FileError::AccessError},     {EPERM, FileError::AccessError},
    {EISDIR, FileError::AccessError},     {EROFS, FileError::PermissionDenied},
    {EBUSY, FileError::PermissionDenied}, {EMFILE, FileError::TooManyFiles},
    {ENFILE, FileError::TooManyFiles},    {ENOSPC, FileError::DiskFull},
    {EFBIG, FileError::DiskFull},         {ENXIO, FileError::DiskNotReady},
    {ENODEV, FileError::DiskNotReady},
};

struct Win32Kind {
    DWORD error;
    FileError kind;
};

// Searched by fileErrorFromWin32, which gives DeviceIo for a code that has no row here.
constexpr Win32Kind kWin32Kinds[] = {
    {ERROR_FILE_NOT_FOUND, FileError::FileNotFound},
    {ERROR_PATH_NOT_FOUND, FileError::PathNotFound},
    {ERROR_INVALID_NAME, FileError::PathNotFound},
    {ERROR_BAD_PATHNAME, FileError::PathNotFound},
    {ERROR_DIRECTORY, FileError::PathNotFound},
    {ERROR_INVALID_DRIVE, FileError::PathNotFound},
    {ERROR_ACCESS_DENIED, FileError::AccessError},
    {ERROR_WRITE_PROTECT, FileError::PermissionDenied},
    {ERROR_SHARING_VIOLATION, FileError::Locked},  // another program has the file open
    {ERROR_LOCK_VIOLATION, FileError::Locked},
    {ERROR_USER_MAPPED_FILE, FileError::Locked},
    {ERROR_TOO_MANY_OPEN_FILES, FileError::TooManyFiles},
    {ERROR_DISK_FULL, FileError::DiskFull},
    {ERROR_HANDLE_DISK_FULL, FileError::DiskFull},
    {ERROR_FILE_TOO_LARGE, FileError::DiskFull},
    {ERROR_NOT_READY, FileError::DiskNotReady},
    {ERROR_BAD_UNIT, FileError::DiskNotReady},
    {ERROR_CRC, FileError::MediaError},
    {ERROR_SECTOR_NOT_FOUND, FileError::MediaError},
    {ERROR_WRONG_DISK, FileError::MediaError},
};

// The parent of a bare file name is an empty path, which Windows does not accept as a name; "."
// says the same thing, the current directory.
fs::path orDot(const fs::path& path) {
    return path.empty() ? fs::path(L".") : path;
}

DWORD attributesOf(const fs::path& path) {
    return GetFileAttributesW(orDot(path).c_str());
}

FileError fromErrno(int err) {
    for (const auto& row : kErrnoKinds) {
        if (row.err == err) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

// An invalid handle becomes a null pointer, so the methods below need only test the pointer to
// know whether a file is open.
FileHandlePtr adopt(HANDLE handle) {
    return FileHandlePtr(handle != INVALID_HANDLE_VALUE ? new FileHandle{handle} : nullptr);
}

// Closes the handle and drops it: false when closing failed.
bool closeHandle(FileHandlePtr& handle) {
    if (!handle) {
        return true;
    }
    // The handle is taken out before reset() runs the deleter, which would otherwise close it a
    // second time. Closing here rather than in the deleter is what makes the result of CloseHandle
    // available.
    const BOOL closed = CloseHandle(std::exchange(handle->handle, INVALID_HANDLE_VALUE));
    handle.reset();
    return closed != FALSE;
}

// Opens a file with one of the handle's identities: the file itself, or a link as such.
HANDLE openForIdentity(const fs::path& path, Links links) {
    // Without FILE_FLAG_BACKUP_SEMANTICS CreateFileW does not open directories. The access asked
    // for below is 0, enough to read the identity and not in conflict with the sharing another
    // program has set.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (links == Links::Own) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    return CreateFileW(orDot(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// A security descriptor that lets the current user alone at the file, for owner-only files.
class OwnerOnly {
  public:
    // A failure at any step leaves descriptor_ null, which ok() reports; the caller must ask
    // before it uses attributes().
    OwnerOnly() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            return;
        }
        DWORD size = 0;
        // This first call is meant to fail: it only stores the size the buffer needs. If size
        // stays 0, the steps below are skipped.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        wchar_t* sid = nullptr;
        if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            // "D:P" protects the access list from entries inherited from the directory, and the
            // one entry grants full access to the user's SID. Without the P the directory's own
            // entries could let others in.
            const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &descriptor_, nullptr);
            LocalFree(sid);
        }
        CloseHandle(token);
    }
    ~OwnerOnly() { LocalFree(descriptor_); }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;
    bool ok() const { return descriptor_ != nullptr; }
    // The result points to the descriptor without owning it, so this object must live until the
    // file has been created.
    SECURITY_ATTRIBUTES attributes() {
        return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor_, FALSE};
    }

  private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The program's temporary files are named ".bootmenu~NAME.XXXXXX" beside their target, so a
// later run can tell them from the user's files; its lock is ".bootmenu~lock", which no
// temporary file's name can be.
constexpr std::wstring_view kTempPrefix = L".bootmenu~";
constexpr std::size_t kTempSuffix = 7;  // ".XXXXXX"
constexpr std::wstring_view kLockName = L".bootmenu~lock";

// A name beside the target that no file has yet.
std::wstring temporaryName(const fs::path& target, unsigned attempt) {
    constexpr std::wstring_view kDigits = L"abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    auto seed = static_cast<unsigned long long>(now.QuadPart) ^
                (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
                ((++counter + attempt) * 7919ULL);
    std::wstring name(kTempPrefix);
    name += target.filename().wstring().substr(0, 200);
    name += L'.';
    for (int i = 0; i < 6; ++i) {
        name += kDigits[seed % kDigits.size()];
        seed /= kDigits.size();
    }
    return name;
}

bool isTemporaryName(std::wstring_view name) {
    if (name.size() <= kTempPrefix.size() + kTempSuffix || !name.starts_with(kTempPrefix)) {
        return false;
    }
    const std::wstring_view suffix = name.substr(name.size() - kTempSuffix);
    if (suffix[0] != L'.') {
        return false;
    }
    for (const wchar_t c : suffix.substr(1)) {
        if (!(c >= L'a' && c <= L'z') && !(c >= L'0' && c <= L'9')) {
            return false;
        }
    }
    return true;
}

// ReplaceFileW takes neither a bare name nor one relative to a drive's directory.
fs::path fullPath(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    // When no full path can be made, the path goes on as given and the call that uses it reports
    // the failure.
    return ec ? path : full;
}

// The path with its last part as the directory holds it ("CONFIG.SYS" for "config.sys"), when
// there is such an entry; as written otherwise.
fs::path asStored(const fs::path& path) {
    const std::wstring last = path.filename().wstring();
    // FindFirstFileW takes "*" and "?" as wildcards and would return the first entry that matches,
    // a different file from the one named.
    if (last.empty() || last == L"." || last == L".." ||
        last.find_first_of(L"*?") != std::wstring::npos) {
        return path;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return path;
    }
    FindClose(search);
    // Only the last part is replaced; resolveDosName calls this after adding each part, so the
    // parts before it already have their stored spelling.
    return path.parent_path() / found.cFileName;
}

// The path an open file has now, links resolved; empty where the system cannot say. The
// "\\?\" form is given back as an ordinary path, as the program shows its names.
fs::path finalPath(HANDLE file) {
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             VOLUME_NAME_DOS);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    buffer.resize(length);
    if (buffer.starts_with(L"\\\\?\\UNC\\")) {
        buffer.replace(0, 8, L"\\\\");
    } else if (buffer.starts_with(L"\\\\?\\") && buffer.size() >= 6 && buffer[5] == L':') {
        buffer.erase(0, 4);
    }
    return fs::path(buffer);
}

fs::path finalPathOf(const fs::path& path) {
    const HANDLE file = openForIdentity(path, Links::Follow);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    fs::path found = finalPath(file);
    CloseHandle(file);
    return found;
}

bool sameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The owner of the open file; null where it cannot be read. The descriptor holds it.
PSID ownerOf(HANDLE file, PSECURITY_DESCRIPTOR& descriptor) {
    PSID owner = nullptr;
    descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return nullptr;
    }
    return owner;
}

bool isCurrentUser(PSID sid) {
    HANDLE token = nullptr;
    if (sid == nullptr || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool same = size > 0 &&
                      GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
                      EqualSid(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, sid);
    CloseHandle(token);
    return same;
}

bool ownedByCurrentUser(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool own = isCurrentUser(ownerOf(file, descriptor));
    LocalFree(descriptor);
    return own;
}

// Whether the current user, the administrators or the system own the open file: a link
// anyone else made is not followed.
bool trustedOwner(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const PSID owner = ownerOf(file, descriptor);
    const bool trusted =
        owner != nullptr && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                             IsWellKnownSid(owner, WinLocalSystemSid) || isCurrentUser(owner));
    LocalFree(descriptor);
    return trusted;
}

// Where a name leads: the file itself, or, when the name is a link (a symbolic link, or under
// Wine a POSIX one, which shows as a plain file), the file where its links end.
struct Destination {
    fs::path file;      // empty: the name is missing
    bool link = false;  // file is another name than the one given
    FileError error = FileError::None;
};

Destination destinationOf(const fs::path& name) {
    const DWORD own = attributesOf(name);
    if (own == INVALID_FILE_ATTRIBUTES) {
        return {};
    }
    Destination found;
    const bool reparse = (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (reparse) {
        const HANDLE link = CreateFileW(
            name.c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
            nullptr);
        const bool trusted = link != INVALID_HANDLE_VALUE && trustedOwner(link);
        if (link != INVALID_HANDLE_VALUE) {
            CloseHandle(link);
        }
        if (!trusted) {
            return {name, true, FileError::ForeignLink};
        }
    }
    found.file = finalPathOf(name);
    if (found.file.empty()) {
        // A link that leads nowhere, or a file the system cannot name: not written through.
        return {name, true, reparse ? FileError::AccessError : FileError::None};
    }
    const fs::path parent = finalPathOf(name.parent_path());
    const fs::path asGiven = parent / asStored(name).filename();
    found.link = reparse || parent.empty() || !sameText(found.file.wstring(), asGiven.wstring());
    if (found.link && (attributesOf(found.file) & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        found.error = FileError::AccessError;  // a reparse point that is no link: not replaced
    }
    return found;
}

}  // namespace

namespace windows {

FileError fileErrorFromWin32(std::uint32_t error) {
    for (const auto& row : kWin32Kinds) {
        if (row.error == error) {
            return row.kind;
        }
    }
    return FileError::DeviceIo;
}

}  // namespace windows

using windows::fileErrorFromWin32;
using windows::wideFromCp437;

bool isDirectory(const fs::path& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The volume's serial number and the file index together identify a file, whatever name leads to
// it. Both handles stay open during the comparison, so neither index can pass to another file
// meanwhile. A file that cannot be opened or queried gives false, even when a and b are the same
// path.
bool sameFile(const fs::path& a, const fs::path& b, Links links) {
    const HANDLE fa = openForIdentity(a, links);
    if (fa == INVALID_HANDLE_VALUE) {
        return false;
    }
    const HANDLE fb = openForIdentity(b, links);
    BY_HANDLE_FILE_INFORMATION ia{};
    BY_HANDLE_FILE_INFORMATION ib{};
    const bool same =
        fb != INVALID_HANDLE_VALUE && GetFileInformationByHandle(fa, &ia) &&
        GetFileInformationByHandle(fb, &ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
        ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
    CloseHandle(fa);
    if (fb != INVALID_HANDLE_VALUE) {
        CloseHandle(fb);
    }
    return same;
}

FileError fileErrorFrom(const std::error_code& code) {
    // On Windows the system category carries Win32 codes and the generic category errno values.
    // The same number means different things in the two, so the category picks the table.
    if (code.category() == std::system_category()) {
        return fileErrorFromWin32(static_cast<std::uint32_t>(code.value()));
    }
    return code.category() == std::generic_category() ? fromErrno(code.value())
                                                      : FileError::DeviceIo;
}

void FileHandleCloser::operator()(FileHandle* handle) const noexcept {
    if (handle->handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle->handle);
    }
    delete handle;
}

// Any failure to read the attributes gives Missing, not just an absent file. The error tells the
// cases apart: FileNotFound for a name with no file, AccessError where access was denied.
FileStatus fileStatus(const fs::path& path, Links links) {
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return {FileKind::Missing, fileErrorFromWin32(GetLastError())};
    }
    // This must come before the directory test: a link to a directory carries both attributes and
    // would be reported as a directory.
    if (links == Links::Own && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {FileKind::Link, FileError::None};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {FileKind::Directory, FileError::None};
    }
    return {(attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::Other : FileKind::Regular,
            FileError::None};
}

// Finds out by opening, which takes permissions into account as well as the attribute.
// OPEN_EXISTING neither creates nor empties the file. For a directory FILE_WRITE_DATA is the same
// right as adding a file, so the answer there is whether files can be created in it.
bool writable(const fs::path& path) {
    const HANDLE file = CreateFileW(orDot(path).c_str(), FILE_WRITE_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

DosPath resolveDosName(std::string_view name, const fs::path& driveC) {
    const DosName dos = splitDosName(name);
    if (dos.error != FileError::None) {
        return {{}, dos.error};
    }
    fs::path path;
    if (dos.onDriveC) {
        path = driveC;
        if (!isDirectory(path)) {
            // Drive C is a folder here: a file named as drive C is a disk image, which the
            // POSIX build reads; each action that needs drive C says so.
            const DWORD attributes = attributesOf(path);
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                noteForUser(windows::utf8FromWide(path.wstring()) +
                            ": disk images as drive C need the POSIX build");
            }
            return {path, FileError::PathNotFound};
        }
        finishBegunSwitch(driveC);
    }
    // The file system finds names without regard to case itself; the name an entry has is
    // kept (a file replaced keeps its own), and only a directory on the way that is missing,
    // or is a file, needs saying.
    const auto& parts = dos.parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        path /= wideFromCp437(parts[i]);  // a DOS name's characters are code page 437
        path = asStored(path);
        if (i + 1 < parts.size() && !isDirectory(path)) {
            return {path, FileError::PathNotFound};
        }
    }
    return {path, FileError::None};
}

namespace {

// Sets error and returns null on failure; otherwise error is None and the caller owns the handle.
FileHandlePtr openForReading(const fs::path& path, FileError& error, bool regularOnly) {
    error = FileError::None;
    // Others may go on reading, writing, renaming or deleting the file meanwhile, as on POSIX.
    const HANDLE handle = CreateFileW(
        orDot(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = fileErrorFromWin32(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    const bool disk = type == FILE_TYPE_DISK;
    // The flags above let a directory open like a file, so it has to be recognised and refused
    // here.
    if (disk && GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = FileError::AccessError;
    } else if (regularOnly && !disk) {
        error = FileError::AccessError;  // a device or a pipe may never end
    }
    if (error != FileError::None) {
        // No FileHandle owns the handle yet, so it must be closed by hand on this way out.
        CloseHandle(handle);
        return nullptr;
    }
    return adopt(handle);
}

}  // namespace

// Accepts pipes and devices too, unlike openRegular. After a failure the reader has no handle:
// read then reports DeviceIo, size gives -1 and stamp an empty FileStamp.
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

// -1 means that the size is not known: nothing is open, the handle is a pipe or a device, or the
// query failed. An empty file gives 0.
long long FileReader::size() const {
    if (!handle_) {
        return -1;
    }
    const HANDLE handle = handle_->handle;
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        return -1;
    }
    return static_cast<long long>(size.QuadPart);
}

long FileReader::read(std::span<char> buffer, FileError& error) {
    error = FileError::None;
    if (!handle_) {
        error = FileError::DeviceIo;
        return -1;
    }
    // Asked before each block, so a long copy stops at the next read after Ctrl+C. A ReadFile call
    // that is already waiting is not cut short by this test.
    if (stopRequested()) {
        error = FileError::Interrupted;
        return -1;
    }
    DWORD n = 0;
    // At most 1 GiB is read at a time, which fits both the DWORD count and the 32-bit long
    // returned. A larger buffer is therefore filled only in part; the end of the file is a result
    // of 0, not a short read.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (!ReadFile(handle_->handle, buffer.data(), wanted, &n, nullptr)) {
        const DWORD err = GetLastError();
        if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) {
            return 0;  // the writer of a pipe has gone: its end
        }
        error = fileErrorFromWin32(err);
        return -1;
    }
    return static_cast<long>(n);
}

void FileReader::close() {
    handle_.reset();
}

FileStamp FileReader::stamp() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle_ || !GetFileInformationByHandle(handle_->handle, &info)) {
        return {};
    }
    // The cast comes before the shift, since a 32-bit DWORD cannot be shifted by 32. High 1 and
    // low 5 give 4294967301.
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return FileStamp{true, info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                     join(info.nFileSizeHigh, info.nFileSizeLow),
                     static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime,
                                                    info.ftLastWriteTime.dwLowDateTime))};
}

SafeWriter SafeWriter::create(const fs::path& given, FileError& error, WriteOptions options) {
    SafeWriter writer;
    error = FileError::None;
    // A target that is a link is written where its links end, and the link stays; the
    // program's own scratch name is replaced as a name (see replaceFile).
    fs::path target = given;
    if (!options.scratch) {
        const Destination destination = destinationOf(given);
        if (destination.error != FileError::None) {
            writer.pending_ = error = destination.error;
            return writer;
        }
        if (destination.link) {
            target = destination.file;
        }
    }
    const DWORD attributes = attributesOf(target);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            error = FileError::AccessError;
        } else if (!options.scratch && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            error = FileError::AccessError;  // a read-only file is not replaced
        }
    } else {
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND) {
            error = fileErrorFromWin32(err);
        }
    }
    if (error != FileError::None) {
        writer.pending_ = error;
        return writer;
    }

    OwnerOnly ownerOnly;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (options.ownerOnly || options.scratch) {
        if (!ownerOnly.ok()) {
            error = FileError::AccessError;  // never a listing others may read
            writer.pending_ = error;
            return writer;
        }
        security = ownerOnly.attributes();
    }
    const fs::path dir = target.parent_path();
    HANDLE handle = INVALID_HANDLE_VALUE;
    fs::path temp;
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = dir / temporaryName(target, attempt);
        handle = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, &security,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        error = err == ERROR_FILE_NOT_FOUND ? FileError::PathNotFound : fileErrorFromWin32(err);
        writer.pending_ = error;
        return writer;
    }
    writer.handle_ = adopt(handle);
    writer.target_ = target;
    writer.temp_ = temp;
    writer.flush_ = !options.scratch;
    return writer;
}

// The standard library has no copy between two files: the caller copies piece by piece.
FileError SafeWriter::copyRestOf(FileReader&, bool& copied) {
    copied = false;
    return FileError::None;
}

// Needs an open handle, which stage checks first. The buffer ends up empty whether or not the
// writing succeeds.
FileError SafeWriter::flushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        DWORD n = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1u << 30));
        if (!WriteFile(handle_->handle, buffer_.data() + done, chunk, &n, nullptr)) {
            buffer_.clear();
            return fileErrorFromWin32(GetLastError());
        }
        // WriteFile reports how much it took, so the next chunk starts there. A buffer of 1.5 GiB
        // takes at least two rounds, because a chunk is at most 1 GiB.
        done += n;
    }
    buffer_.clear();
    return FileError::None;
}

// Does the work that may run out of disk space while the target is still untouched. With several
// writers, all can be staged before the first target is replaced. A second call after success does
// nothing.
FileError SafeWriter::stage() {
    if (!handle_) {
        // There is no handle after a failed create, an abandon or a finished commit. The stored
        // reason is returned if there is one, otherwise DeviceIo, as for a second commit after a
        // successful one.
        return pending_ != FileError::None ? pending_ : FileError::DeviceIo;
    }
    if (staged_) {
        return FileError::None;
    }
    FileError result = pending_;
    if (result == FileError::None) {
        result = flushBuffer();
    }
    if (result == FileError::None && flush_ && !FlushFileBuffers(handle_->handle)) {
        result = fileErrorFromWin32(GetLastError());
    }
    if (result != FileError::None) {
        // abandon closes and deletes the temporary file but leaves pending_ alone; the reason is
        // stored there for later calls.
        abandon();
        pending_ = result;
        return result;
    }
    staged_ = true;
    return FileError::None;
}

// To be called after stage has succeeded: it writes nothing from the buffer itself.
FileError SafeWriter::renameStaged() {
    FileError result = FileError::None;
    // The file was opened without sharing, so it must be closed before it can be renamed; an open
    // handle would make replaceFile fail with a sharing violation.
    if (!closeHandle(handle_)) {
        result = fileErrorFromWin32(GetLastError());
    }
    if (result == FileError::None) {
        result = replaceFile(temp_, target_);
    }
    staged_ = false;
    if (result != FileError::None) {
        abandon();
        pending_ = result;
        return result;
    }
    // The temporary name no longer exists, and an empty temp_ leaves a later abandon nothing to
    // delete.
    temp_.clear();
    return FileError::None;
}

FileError SafeWriter::commit() {
    const FileError result = stage();
    return result == FileError::None ? renameStaged() : result;
}

namespace {

// Renames within one directory, never over a file that is there.
bool renameNew(const fs::path& from, const fs::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Whether the target may still be replaced now: not read-only, not a directory, and not held
// open by another program that shares no deletion. Asked of every file of a set before any is
// renamed, so that a refusal changes nothing.
FileError stillReplaceable(const fs::path& target) {
    const DWORD attributes = attributesOf(target);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        return err == ERROR_FILE_NOT_FOUND ? FileError::None : fileErrorFromWin32(err);
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return FileError::AccessError;
    }
    const HANDLE probe =
        CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return fileErrorFromWin32(GetLastError());
    }
    CloseHandle(probe);
    return FileError::None;
}

// A volume without hard links (FAT) keeps no second names.
bool noHardLinks(DWORD err) {
    return err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION;
}

}  // namespace

bool SafeWriter::commitAllInDirectory(std::span<SafeWriter> writers, std::size_t& failed,
                                      std::vector<std::size_t>& inPlace, FileError& error) {
    const std::size_t n = writers.size();
    if (n < 2 || n > set::kLargestSet) {
        return false;
    }
    const fs::path folder = writers[0].target_.parent_path();
    for (const SafeWriter& writer : writers) {
        if (writer.image_ || !writer.handle_ || !writer.flush_ ||
            windows::utf8FromWide(writer.target_.filename().wstring()).size() > set::kLongestLeaf ||
            !sameFile(orDot(writer.target_.parent_path()), orDot(folder), Links::Follow)) {
            return false;
        }
    }
    std::vector<fs::path> leaves;
    std::vector<bool> existed;
    for (const SafeWriter& writer : writers) {
        leaves.push_back(writer.target_.filename());
        existed.push_back(attributesOf(writer.target_) != INVALID_FILE_ATTRIBUTES);
    }
    struct Set {
        std::span<SafeWriter> writers;
        std::vector<fs::path> leaves;
        std::vector<bool> existed;
        static Set& of(void* context) { return *static_cast<Set*>(context); }
        fs::path beside(const std::string& name) const {
            return writers[0].target_.parent_path() / windows::wideFromUtf8(name);
        }
        std::string leafText(std::size_t i) const {
            return windows::utf8FromWide(leaves[i].wstring());
        }
    } parts{writers, std::move(leaves), std::move(existed)};
    set::CommitSteps steps;
    steps.context = &parts;
    steps.count = n;
    steps.check = [](void* context, std::size_t i) {
        SafeWriter& writer = Set::of(context).writers[i];
        FileError checked = writer.staged_ ? FileError::None : writer.stage();
        return checked == FileError::None ? stillReplaceable(writer.target_) : checked;
    };
    // A copy is renamed by its name, closed: drive C's lock keeps other runs away meanwhile.
    steps.makeReady = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        SafeWriter& writer = s.writers[i];
        const fs::path ready = s.beside(set::readyName(s.leafText(i), static_cast<int>(i + 1),
                                                       static_cast<int>(s.writers.size())));
        if (!closeHandle(writer.handle_) || !renameNew(writer.temp_, ready)) {
            return fileErrorFromWin32(GetLastError());
        }
        writer.temp_ = ready;
        return FileError::None;
    };
    steps.existed = [](void* context, std::size_t i) { return bool(Set::of(context).existed[i]); };
    steps.keepAside = [](void* context, std::size_t i, bool& kept) {
        const Set& s = Set::of(context);
        const fs::path second = s.beside(set::asideName(s.leafText(i)));
        kept = CreateHardLinkW(second.c_str(), s.writers[i].target_.c_str(), nullptr) != FALSE;
        const DWORD err = kept ? ERROR_SUCCESS : GetLastError();
        return kept || noHardLinks(err) ? FileError::None : fileErrorFromWin32(err);
    };
    steps.dropAside = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        DeleteFileW(s.beside(set::asideName(s.leafText(i))).c_str());
    };
    steps.place = [](void* context, std::size_t i) {
        SafeWriter& writer = Set::of(context).writers[i];
        const FileError refused = replaceFile(writer.temp_, writer.target_);
        if (refused == FileError::None) {
            writer.temp_.clear();
        }
        return refused;
    };
    steps.finish = [](void* context, std::size_t i) {
        Set::of(context).writers[i].staged_ = false;
    };
    steps.markUndo = [](void* context) {
        const Set& s = Set::of(context);
        SafeWriter& last = s.writers.back();
        const fs::path undo = s.beside(set::undoName(s.leafText(s.leaves.size() - 1)));
        if (renameNew(last.temp_, undo)) {
            last.temp_ = undo;
        }
    };
    steps.putBack = [](void* context, std::size_t i) {
        const Set& s = Set::of(context);
        const fs::path second = s.beside(set::asideName(s.leafText(i)));
        return MoveFileExW(second.c_str(), s.writers[i].target_.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    };
    steps.removeNew = [](void* context, std::size_t i) {
        return DeleteFileW(Set::of(context).writers[i].target_.c_str()) != FALSE;
    };
    steps.abandon = [](void* context, std::size_t i) { Set::of(context).writers[i].abandon(); };
    return set::commitSet(steps, failed, inPlace, error);
}

// What one writer holds: the program's own lock file in the slot directory (the working
// directory) first, then one beside the start-up files, each open for this run alone (no
// sharing) and deleted when it closes, so another run's open fails until then. One directory
// is held once.
struct DriveCLockState {
    HANDLE handles[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    DriveCLockState() = default;
    DriveCLockState(const DriveCLockState&) = delete;
    DriveCLockState& operator=(const DriveCLockState&) = delete;
    ~DriveCLockState() {
        for (HANDLE handle : handles) {
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
    }
};

namespace {

// Opens the file at name for this run alone and marks it to go when it closes: the program's
// own lock only, an empty plain file that a run stopped with the machine left behind. Any
// other file of that name is kept, and the lock refused with the reason.
HANDLE takeLeftLock(const fs::path& name, DWORD& why) {
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = GetLastError();
        return file;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_DISPOSITION_INFO gone{TRUE};
    const bool own =
        GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        info.nFileSizeHigh == 0 && info.nFileSizeLow == 0 && destinationOf(name).link == false;
    if (own && SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone)) {
        return file;
    }
    why = own ? GetLastError() : ERROR_ALREADY_EXISTS;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// The program's lock file named name in dir, held for this run. A lock file another run is
// closing is "access denied" for a moment; a directory that cannot hold one at all is left to
// the copies, which say why.
FileError holdLockFile(const fs::path& dir, std::wstring_view lockName, int waitMs,
                       void (*notice)(void*), void* context, HANDLE& handle) {
    constexpr int kClosingTries = 4;  // of 50 ms each
    const fs::path name = orDot(dir) / lockName;
    int tries = 0;
    return waitWhileBusy(waitMs, notice, context, [&](FileError& tried) {
        tried = FileError::None;
        DWORD why = ERROR_SUCCESS;
        // A lock that goes between the two tries is taken at the next one.
        for (int round = 0; round < 2 && handle == INVALID_HANDLE_VALUE; ++round) {
            handle =
                CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            why = GetLastError();
            if (handle == INVALID_HANDLE_VALUE &&
                (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS)) {
                handle = takeLeftLock(name, why);
            }
            if (why != ERROR_FILE_NOT_FOUND) {
                break;
            }
        }
        if (handle != INVALID_HANDLE_VALUE) {
            return false;
        }
        if (why == ERROR_ALREADY_EXISTS) {
            // The name holds a file of someone else's: the switch is refused, and the file kept.
            tried = FileError::Locked;
            noteForUser(windows::utf8FromWide(name.wstring()) +
                        " is not the program's lock; drive C is switched once it is removed");
            return false;
        }
        return why == ERROR_SHARING_VIOLATION ||
               (why == ERROR_ACCESS_DENIED && ++tries <= kClosingTries);
    });
}

// F3's draft is held by a lock file of its own in the slot directory.
constexpr std::wstring_view kDraftLockName = L".bootmenu~draft";

}  // namespace

DriveCLock DriveCLock::take(const fs::path& driveC, int waitMs, FileError& error,
                            void (*notice)(void*), void* context) {
    DriveCLock lock;
    auto hold = std::make_shared<DriveCLockState>();
    std::error_code ec;
    const bool one = fs::equivalent(fs::current_path(ec), orDot(driveC), ec);
    error = holdLockFile({}, kLockName, waitMs, notice, context, hold->handles[0]);
    if (error == FileError::None && !one) {
        error = holdLockFile(driveC, kLockName, waitMs, notice, context, hold->handles[1]);
    }
    if (error == FileError::None &&
        (hold->handles[0] != INVALID_HANDLE_VALUE || hold->handles[1] != INVALID_HANDLE_VALUE)) {
        lock.hold_ = std::move(hold);
    }
    return lock;
}

DriveCLock DriveCLock::takeToRead(const fs::path& driveC, int waitMs, FileError& error,
                                  void (*notice)(void*), void* context) {
    return take(driveC, waitMs, error, notice, context);
}

// A draft held by a lock file of its own in the slot directory, open for this run alone.
struct DraftHoldState {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DraftHoldState() = default;
    DraftHoldState(const DraftHoldState&) = delete;
    DraftHoldState& operator=(const DraftHoldState&) = delete;
    ~DraftHoldState() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

DraftHold DraftHold::take(FileError& error) {
    DraftHold draft;
    auto hold = std::make_shared<DraftHoldState>();
    // Another run's F3 holding its draft makes this one wait no time: it is refused at once.
    error = holdLockFile({}, kDraftLockName, 0, nullptr, nullptr, hold->handle);
    if (error == FileError::None && hold->handle == INVALID_HANDLE_VALUE) {
        error = FileError::Locked;
    }
    if (error != FileError::None) {
        return draft;
    }
    draft.hold_ = std::move(hold);
    return draft;
}

namespace {

// A name of a set as this run finds it: this user's plain file, not a link, or one a live run
// holds open (a writer keeps its copy open unshared until it is complete).
set::Found setNameFound(const fs::path& dir, const std::wstring& name) {
    set::Found found;
    found.name = windows::utf8FromWide(name);
    const fs::path path = orDot(dir) / name;
    // Data access, which the sharing check covers (an open for READ_CONTROL alone is not).
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | READ_CONTROL, 0, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        found.live = GetLastError() == ERROR_SHARING_VIOLATION;
    } else {
        BY_HANDLE_FILE_INFORMATION info{};
        found.ours = GetFileInformationByHandle(file, &info) &&
                     (info.dwFileAttributes &
                      (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
                     ownedByCurrentUser(file) && !destinationOf(path).link;
        CloseHandle(file);
    }
    const set::SetName parsed = set::parseSetName(found.name);
    const fs::path leaf = orDot(dir) / windows::wideFromUtf8(parsed.leaf);
    found.leafThere = attributesOf(leaf) != INVALID_FILE_ATTRIBUTES;
    found.sameAsLeaf = found.leafThere && sameFile(path, leaf, Links::Own);
    return found;
}

// Ends a set a killed run left in dir (switch_set.hpp), with a line for the user saying how.
void finishInterruptedSet(const fs::path& dir) {
    WIN32_FIND_DATAW entry{};
    const fs::path pattern = orDot(dir) / (std::wstring(kTempPrefix) + L"*");
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::wstring> names;
    do {
        if (set::parseSetName(windows::utf8FromWide(entry.cFileName)).kind != set::Kind::None) {
            names.emplace_back(entry.cFileName);
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::vector<set::Found> found;
    for (const std::wstring& name : names) {
        found.push_back(setNameFound(dir, name));
    }
    const set::Plan plan = set::planRecovery(found);
    const std::string note = set::carryOut(
        windows::utf8FromWide(orDot(dir).wstring()), plan, [&](const set::Step& step) {
            const fs::path from = orDot(dir) / windows::wideFromUtf8(step.from);
            const fs::path to = orDot(dir) / windows::wideFromUtf8(step.to);
            if (step.action == set::Action::Remove) {
                return DeleteFileW(from.c_str()) != FALSE;
            }
            if (plan.outcome == set::Outcome::Finish) {
                // A new file goes in place as any replacement does, keeping the old one's
                // attributes and security.
                return replaceFile(from, to) == FileError::None;
            }
            return MoveFileExW(from.c_str(), to.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
        });
    if (!note.empty()) {
        noteForUser(note);
    }
}

}  // namespace

int removeLeftoverTemporaries(const fs::path& dir) {
    // A switch of a pair that a killed run began is ended whole first.
    finishInterruptedSet(dir);
    WIN32_FIND_DATAW found{};
    const fs::path pattern = orDot(dir) / (std::wstring(kTempPrefix) + L"*");
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::vector<std::wstring> names;
    do {
        if (isTemporaryName(found.cFileName)) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    int removed = 0;
    for (const std::wstring& name : names) {
        // A plain file of this user's, not a link, that no live writer holds: a writer keeps
        // its file open unshared, so this open fails while it lives. Deleted through the
        // handle, so it is the file that was checked.
        const fs::path path = orDot(dir) / name;
        const HANDLE file = CreateFileW(path.c_str(), DELETE | READ_CONTROL, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            continue;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        FILE_DISPOSITION_INFO gone{TRUE};
        if (GetFileInformationByHandle(file, &info) &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                0 &&
            !destinationOf(path).link && ownedByCurrentUser(file) &&
            SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone)) {
            ++removed;
        }
        CloseHandle(file);
    }
    return removed;
}

// The open error is dropped: a file that cannot be opened gives an empty stamp. openRegular keeps
// devices and pipes from being stamped.
FileStamp fileStamp(const fs::path& path) {
    FileError error = FileError::None;
    const FileReader reader = FileReader::openRegular(path, error);
    return reader.stamp();
}

void SafeWriter::abandon() {
    // Closed before the deletion, which would fail while the handle, opened without sharing, is
    // still there.
    handle_.reset();
    if (!temp_.empty()) {
        DeleteFileW(temp_.c_str());
        temp_.clear();
    }
    buffer_.clear();
    staged_ = false;
    image_.reset();
}

FileError removeFile(const fs::path& path, bool flush) {
    (void)flush;  // the system writes a removal through itself
    if (!DeleteFileW(path.c_str())) {
        return fileErrorFromWin32(GetLastError());
    }
    return FileError::None;
}

// The attribute on a directory does not stop files from being written in it, so directories give
// false, as do names that do not exist.
bool writeProtected(const fs::path& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

FileError replaceFile(const fs::path& from, const fs::path& to) {
    // A file renamed onto itself (another spelling of its name): ReplaceFileW would delete it.
    if (sameFile(from, to, Links::Own)) {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)
                   ? FileError::None
                   : fileErrorFromWin32(GetLastError());
    }
    // ReplaceFileW puts the new file in a link's place and deletes the file it led to: a link
    // is replaced as a name, by a rename, and what it led to stays.
    const bool link = destinationOf(to).link;
    const DWORD attributes = attributesOf(to);
    if (!link && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // A file another program holds open without sharing its deletion cannot be replaced;
        // asked first, since a failed ReplaceFileW may leave a backup file of its own behind.
        const HANDLE probe =
            CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE) {
            return fileErrorFromWin32(GetLastError());
        }
        CloseHandle(probe);
        // An existing file keeps its attributes, its security and its creation time.
        if (ReplaceFileW(fullPath(to).c_str(), fullPath(from).c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return FileError::None;
        }
        const DWORD err = GetLastError();
        // Where the file system cannot replace (ERROR_UNABLE_TO_MOVE_REPLACEMENT and the like),
        // moving over the file still does it in one step.
        if (err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ||
            err == ERROR_LOCK_VIOLATION || err == ERROR_USER_MAPPED_FILE) {
            return fileErrorFromWin32(err);
        }
    }
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fileErrorFromWin32(GetLastError());
    }
    return FileError::None;
}

}  // namespace platform
