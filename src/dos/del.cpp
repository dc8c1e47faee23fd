// del FILE (also erase): removes one file, no wildcards.

#include "dos/verbs.hpp"
#include "platform/files.hpp"

namespace platform {

namespace {

using namespace shell;

constexpr std::string_view kFileNotFound = "File not found";

}  // namespace

CommandResult runDel(std::string_view args, const InterpreterContext& context) {
    const auto names = splitWords(args);
    if (auto bad = checkNames(names, 1)) {
        return *bad;
    }
    if (namesOtherDrive(names[0])) {
        return failed(kInvalidDrive);
    }
    const DosPath file = resolveDosName(names[0], context.driveC);
    if (file.error != FileError::None) {
        return failed(messageFor(file.error));
    }
    const FileStatus status = fileStatus(file);
    if (status.kind == FileKind::Missing) {
        return failed(status.error == FileError::FileNotFound ? kFileNotFound
                                                              : messageFor(status.error));
    }
    // A directory is not deleted, nor a read-only file, as the DOS read-only mark protects it.
    if (status.kind == FileKind::Directory || (status.kind != FileKind::Link && isReadOnly(file))) {
        return failed(messageFor(FileError::AccessError));
    }
    // On a directory not flushed: a removal lost in a crash only brings back a file that was
    // meant to go.
    const FileError error = file.image ? removeFile(file) : removeFile(file.path, /*flush=*/false);
    if (error != FileError::None) {
        return failed(messageFor(error));
    }
    return CommandResult{};
}

}  // namespace platform
