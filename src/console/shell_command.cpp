#include "console/shell_command.hpp"

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/screen.hpp"
#include "platform/stop_request.hpp"

namespace console {

platform::CommandResult shellCommand(Console& con, std::string_view line, CallSite where) {
    if (line.size() > kCommandLineMax) {
        throw Failure(message::kIllegalFunctionCall, line, where);
    }
    // What is on the screen stays visible while the command runs, which may take a while.
    present(con);
    platform::CommandResult result = con.platform.runCommand(line);
    putText(con, result.output);
    if (platform::stopRequested()) {
        throw Failure(Ending::Hangup, where);  // the command was cut short by a request to end
    }
    return result;
}

platform::CommandResult stagedCommand(Console& con, std::string_view line,
                                      platform::StagedFiles& staged, CallSite where) {
    if (line.size() > kCommandLineMax) {
        throw Failure(message::kIllegalFunctionCall, line, where);
    }
    present(con);
    platform::CommandResult result = con.platform.runStagedCommand(line, staged);
    putText(con, result.output);
    if (platform::stopRequested()) {
        throw Failure(Ending::Hangup, where);
    }
    return result;
}

}  // namespace console
