#include "info/environment.hpp"

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/failure.hpp"
#include "console/keyboard.hpp"
#include "console/machine_requests.hpp"
#include "console/screen.hpp"
#include "console/shell_command.hpp"
#include "console/text_file.hpp"
#include "info/recognised_variables.hpp"

namespace info {
namespace {

using console::Console;
using console::End;

constexpr int kBackground = 1;
constexpr int kValueColour = 14;  // yellow: the heading, values and grid cells
constexpr int kLabelColour = 15;  // bright white: labels and the ", " between list items
constexpr int kLabelCol = 10;     // every label is 34 characters, so values start at column 44

constexpr int kListing = 1;   // file number of "config.000"
constexpr int kPathList = 2;  // file number of "chartemp.000"
constexpr std::string_view kListingName = "config.000";
constexpr std::string_view kPathListName = "chartemp.000";

// Five slots of 15 columns on row 22; the sixth would start beyond column 80.
constexpr int kOtherRow = 22;
constexpr int kOtherFirstCol = 10;
constexpr int kOtherStep = 15;

// Cells of 18 columns, four to a row, from row 15 down to row 25.
constexpr int kGridFirstRow = 15;
constexpr int kGridFirstCol = 5;
constexpr int kGridStep = 18;
constexpr int kGridWrapCol = 77;

struct Viewer {
    int otherCol = kOtherFirstCol;
    bool pathListOpen = false;
};

void printValueChar(Console& con, char c) {
    console::setColours(con, kValueColour, kBackground);
    console::print(con, std::string_view(&c, 1));
    console::setColours(con, kLabelColour, kBackground);
}

// Calls each(c) for the entry's characters after the dropped ones; tells whether the position
// one past the last character, which ends the value, lies beyond the dropped ones too.
template <typename Each>
bool walkEntry(std::string_view entry, std::size_t dropped, Each each) {
    for (std::size_t i = dropped; i < entry.size(); ++i) {
        each(entry[i]);
    }
    return dropped <= entry.size();
}

void showSeparatedList(Console& con, const RecognisedVariable& v, std::string_view entry) {
    console::setColours(con, kLabelColour, kBackground);
    console::locate(con, v.row, kLabelCol);
    console::print(con, v.label);
    const bool reachesEnd = walkEntry(entry, v.dropped, [&](char c) {
        if (c == ';') {
            console::print(con, ", ");
        } else {
            printValueChar(con, c);
        }
    });
    if (reachesEnd) {
        console::lineEnd(con);
    }
}

void showPlainText(Console& con, const RecognisedVariable& v, std::string_view entry) {
    console::setColours(con, kLabelColour, kBackground);
    console::locate(con, v.row, kLabelCol);
    console::print(con, v.label);
    console::setColours(con, kValueColour, kBackground);
    console::print(con, entry.size() > v.dropped ? entry.substr(v.dropped) : std::string_view{},
                   End::Line);
    console::setColours(con, kLabelColour, kBackground);
}

// The label and an empty line on the screen; the elements, one per line, into the path list.
// A later entry that matches adds its elements to the same list.
void writePathList(Console& con, Viewer& viewer, const RecognisedVariable& v,
                   std::string_view entry) {
    console::setColours(con, kLabelColour, kBackground);
    console::locate(con, v.row, kLabelCol);
    console::print(con, v.label, End::Line);
    console::lineEnd(con);
    if (!viewer.pathListOpen) {
        // The path may tell more about the user than they would like others to read.
        console::openWrite(con, kPathListName, kPathList, platform::WriteOptions{.scratch = true});
        viewer.pathListOpen = true;
    }
    std::string element;
    const bool reachesEnd = walkEntry(entry, v.dropped, [&](char c) {
        if (c == ';') {
            console::writeLine(con, kPathList, element);
            element.clear();
        } else {
            element += c;
        }
    });
    if (reachesEnd) {
        console::writeLine(con, kPathList, element);
    }
}

// An entry of its own slot on row 22; a ";" continues it at column 1 of the next row. Entries
// past the fifth slot are left out.
void showOtherEntry(Console& con, Viewer& viewer, std::string_view entry) {
    if (viewer.otherCol > console::kCols) {
        return;
    }
    console::locate(con, kOtherRow, viewer.otherCol);
    viewer.otherCol += kOtherStep;
    walkEntry(entry, 0, [&](char c) {
        if (c == ';') {
            console::lineEnd(con);
        } else {
            printValueChar(con, c);
        }
    });
    console::lineEnd(con);
}

void showEntry(Console& con, Viewer& viewer, std::string_view entry) {
    const RecognisedVariable* v = findRecognised(entry, console::variableNamesIgnoreCase(con));
    if (v == nullptr) {
        showOtherEntry(con, viewer, entry);
        return;
    }
    switch (v->shown) {
        case Shown::SeparatedList:
            showSeparatedList(con, *v, entry);
            return;
        case Shown::PlainText:
            showPlainText(con, *v, entry);
            return;
        case Shown::PathList:
            writePathList(con, viewer, *v, entry);
            return;
    }
}

// The path list read back into the grid. Elements that would lie below row 25 are left out.
void showPathGrid(Console& con, const Viewer& viewer) {
    console::closeFiles(con, {kPathList});
    if (!viewer.pathListOpen) {
        return;
    }
    int row = kGridFirstRow;
    int col = kGridFirstCol;
    console::openRead(con, kPathListName, kPathList);
    while (row <= console::kRows && !console::atEnd(con, kPathList)) {
        const std::string element = console::readField(con, kPathList);
        console::setColours(con, kValueColour, kBackground);
        console::locate(con, row, col);
        console::print(con, element, End::Line);
        col += kGridStep;
        if (col == kGridWrapCol) {
            ++row;
            col = kGridFirstCol;
        }
    }
}

}  // namespace

namespace {

void listEnvironment(Console& con) {
    console::setColours(con, kValueColour, kBackground);
    console::clearScreen(con);
    console::locate(con, 2, 25);
    console::print(con, "Current Environment Variables", End::Line);
    console::setColours(con, kLabelColour, kBackground);
    console::locate(con, 20, kLabelCol);
    console::print(con, "Special environment specs are.....", End::Line);

    Viewer viewer;
    const platform::CommandResult listed = console::shellCommand(con, "set > config.000");
    // A listing cut short (a full disk, a file-size limit) was never put in place: its own
    // error says why, rather than the missing file reading it would meet.
    if (listed.outcome == platform::CommandOutcome::WriteFailed &&
        listed.error != platform::FileError::None) {
        throw console::Failure(console::messageFor(listed.error), kListingName);
    }
    console::openRead(con, kListingName, kListing);
    while (!console::atEnd(con, kListing)) {
        showEntry(con, viewer, console::readField(con, kListing));
    }
    showPathGrid(con, viewer);

    console::closeFiles(con, {kListing, kPathList});
    console::keyPause(con);
}

}  // namespace

void showEnvironment(Console& con) {
    try {
        listEnvironment(con);
        console::shellCommand(con, "del chartemp.000");
        console::shellCommand(con, "del config.000");
    } catch (...) {
        // A failure, a break or a request to end: the listing holds the whole environment,
        // secrets included, and goes on every way out.
        console::abandonFiles(con);
        console::removeScratch(con, kPathListName);
        console::removeScratch(con, kListingName);
        throw;
    }
}

}  // namespace info
