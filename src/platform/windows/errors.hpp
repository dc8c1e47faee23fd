#pragma once
// Windows' error codes sorted into the kinds the program reports.

#include <cstdint>

#include "platform/files.hpp"

namespace platform::windows {

FileError fileErrorFromWin32(std::uint32_t error);

}  // namespace platform::windows
