#pragma once
// Reviewing and rewriting one of a slot's two start-up file copies.

#include <array>
#include <cstdint>
#include <string_view>

namespace console {
struct Console;
}  // namespace console

namespace maintain {

// The file number the slot file is open under while it is reviewed or rewritten.
constexpr int kSlotFileNumber = 3;

enum class StartupFileForm : std::uint8_t { DeviceConfig, StartupBatch };

struct FormTexts {
    std::string_view title;
    std::string_view hardCopyQuestion;
    std::array<std::string_view, 2> printAnswers;
    std::string_view startMessage;
};

// The two forms differ only in these texts and in the answers that print a hard copy.
constexpr FormTexts kDeviceConfigTexts{
    "This is your old Config.sys file ",
    "Do you want a hardcopy before rewriting?  ",
    {"Y", "y"},
    "Start writing your new Config.sys, complete it with a CR on a blank line",
};
constexpr FormTexts kStartupBatchTexts{
    "This is your old Autoexec.bat file ",
    "If it's a long autoexec.bat, enter [p] for a hard copy  ",
    {"P", "p"},
    "Start writing your new Autoexec.bat, complete it with a CR on a blank line",
};

constexpr const FormTexts& formTexts(StartupFileForm form) {
    return form == StartupFileForm::DeviceConfig ? kDeviceConfigTexts : kStartupBatchTexts;
}

// Lists the slot file field by field and asks whether to rewrite it.
void reviewStartupFile(console::Console& con, std::string_view fileName, StartupFileForm form);
// Offers a hard copy of the old file, then takes the new one line by line up to an empty
// line. The file is replaced only once that empty line has been entered.
void rewriteStartupFile(console::Console& con, std::string_view fileName, StartupFileForm form);

}  // namespace maintain
