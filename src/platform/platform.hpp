#pragma once
// The machine as the screens see it: one interface, one implementation per platform
// (posix/ for Linux and other POSIX systems, fake/ for tests and a build without an
// operating system's own calls). platform/process.hpp opens the one of the build.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.hpp"
#include "platform/keys.hpp"

namespace platform {

constexpr int kRows = 25;
constexpr int kCols = 80;

// Foreground 0..31 (16..31 blink), background 0..7, in PC palette order.
struct Colour {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    friend bool operator==(const Colour&, const Colour&) = default;
};

struct Cell {
    std::uint8_t ch = ' ';  // code page 437 code, never UTF-8
    Colour colour{7, 0};
    friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

// What the terminal shows: the 80x25 cells and the cursor.
struct Frame {
    std::array<Cell, kRows * kCols> cells{};
    int cursorRow = 1;  // 1..25
    int cursorCol = 1;  // 1..81
    CursorShape cursor = CursorShape::Hidden;
    bool belowShell = false;  // nothing has cleared the screen yet: shown below the shell's output

    Cell& at(int row, int col) {
        return cells[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
    }
    const Cell& at(int row, int col) const {
        return cells[static_cast<std::size_t>((row - 1) * kCols + col - 1)];
    }
    friend bool operator==(const Frame&, const Frame&) = default;
};

enum class InputKind : std::uint8_t {
    None,        // nothing arrived within the timeout
    Key,         // a keystroke
    Unmappable,  // a typed character that code page 437 cannot hold
    Hangup,      // the terminal is gone, or the program was asked to end
};

struct Input {
    InputKind kind = InputKind::None;
    Key key{};
};

struct EquipmentInfo {
    std::int16_t memoryKb = 640;
    std::int16_t diskettes = 1;
    std::int16_t hardDisks = 0;
    std::int16_t parallelPorts = 0;
    std::int16_t serialPorts = 0;
    std::int16_t gamePorts = 0;
    bool monochrome = false;
    friend bool operator==(const EquipmentInfo&, const EquipmentInfo&) = default;
};

enum class PrinterStatus : std::uint8_t {
    Ready,
    Unavailable,
    Timeout,
    OutOfPaper,
    Fault,
    ForeignLink,        // the printer's name is a symbolic link another user owns: not followed
    SharedDirHardLink,  // a file with other names in a directory others can write: not appended to
};

// How a command line ended, for the one caller that must tell a failed write from success.
enum class CommandOutcome : std::uint8_t {
    Done,         // carried out
    Failed,       // had no effect (a missing source file, an unknown command, ...)
    WriteFailed,  // a target could not be written; nothing was replaced
};

struct CommandResult {
    CommandResult() = default;
    CommandResult(std::string text, CommandOutcome how) : output(std::move(text)), outcome(how) {}

    std::string output;  // code page 437 text, lines ended by CR LF
    CommandOutcome outcome = CommandOutcome::Done;
    // The file that stopped the command (its DOS name) and why; kept whatever the output's
    // redirection, for a caller that must say what failed.
    std::string failedName;
    FileError error = FileError::None;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Terminal.
    virtual void present(const Frame& frame) = 0;
    // The next keystroke, waiting at most timeoutMs (0: poll, negative: no limit).
    virtual Input readKey(int timeoutMs) = 0;
    virtual void bell() = 0;
    // Drops keystrokes typed ahead that the program has not read yet.
    virtual void discardInput() = 0;
    // Blocks for ms milliseconds without using the CPU.
    virtual void pause(int ms) = 0;
    // True when standard input and standard output are both the terminal.
    virtual bool interactive() = 0;

    // The command interpreter: carries out one command line.
    virtual CommandResult runCommand(std::string_view line) = 0;
    // The same for a copy that is one file of a switch: the file it replaces is staged into
    // staged (written and flushed beside its target) and put in place later, with the other
    // file of the pair, by commitStaged(). An interpreter that cannot stage carries the
    // command out as runCommand does, and stages nothing.
    virtual CommandResult runStagedCommand(std::string_view line, StagedFiles& staged) {
        (void)staged;
        return runCommand(line);
    }
    // The environment, one "NAME=value" entry per variable in code page 437, in order.
    virtual std::vector<std::string> environment() = 0;
    // Whether the system takes variable names without regard to case (on Windows ComSpec is
    // COMSPEC, Path is PATH); the environment viewer recognises its variables the same way.
    virtual bool variableNamesIgnoreCase() const { return false; }
    // The directory that stands for the root of drive C.
    virtual std::filesystem::path driveC() = 0;

    // The first printer port: opened once, then written.
    virtual PrinterStatus printerOpen() = 0;
    virtual PrinterStatus printerWrite(std::string_view bytes) = 0;

    virtual EquipmentInfo readEquipment() = 0;

    // Runs the 16-byte restart routine where the machine can; otherwise makes everything
    // written durable and returns, and the program ends (and, where the user has named a
    // restart program, starts it for the slot once the terminal is restored).
    virtual void warmRestart(std::span<const std::uint8_t, 16> routine, int slot) = 0;
    // The slot the warm restart was asked for, 0 when none was: the restart program is
    // started for it once the terminal is restored.
    virtual int slotToRestart() const = 0;
};

}  // namespace platform
