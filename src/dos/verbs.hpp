#pragma once
// The interpreter's commands and the helpers they share. Each command takes the text after
// its name (redirection already removed) and returns its output and outcome.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/interpreter.hpp"
#include "platform/files.hpp"
#include "text/ascii.hpp"

namespace platform {

CommandResult runCopy(std::string_view args, const InterpreterContext& context);
CommandResult runDel(std::string_view args, const InterpreterContext& context);
CommandResult runRen(std::string_view args, const InterpreterContext& context);
CommandResult runSet(std::string_view args, const InterpreterContext& context);

namespace shell {

bool isBlank(char c);
std::string_view trimBlanks(std::string_view text);
// Words separated by blanks and tabs. Nothing is expanded: no wildcards, no variables.
std::vector<std::string_view> splitWords(std::string_view text);

// A name with a drive other than C.
bool namesOtherDrive(std::string_view name);
// "nul" or "nul:", in any case: the null device.
bool namesNulDevice(std::string_view name);
// The name up to and including its last separator or drive ("c:\dos\" of "c:\dos\x.sys").
std::string_view directoryPart(std::string_view name);

// The interpreter's message for a file error ("Access denied", "Insufficient disk space").
std::string_view messageFor(FileError error);
// One line of output: the text followed by CR LF.
std::string line(std::string_view text);
CommandResult failed(std::string_view message, CommandOutcome outcome = CommandOutcome::Failed);
// The message for names that are not exactly count names without switches (del, ren).
std::optional<CommandResult> checkNames(const std::vector<std::string_view>& names,
                                        std::size_t count);

inline constexpr std::string_view kInvalidDrive = "Invalid drive";
inline constexpr std::string_view kParameterMissing = "Required parameter missing";
inline constexpr std::string_view kTooManyParameters = "Too many parameters - ";
inline constexpr std::string_view kInvalidSwitch = "Invalid switch - ";
inline constexpr std::string_view kSyntaxError = "Syntax error";

}  // namespace shell

}  // namespace platform
