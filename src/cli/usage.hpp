#pragma once
// The texts of --help and --version.

#include <string>
#include <string_view>

namespace cli {

std::string_view usageText();
// "bootmenu X.Y.Z".
std::string versionLine();

}  // namespace cli
