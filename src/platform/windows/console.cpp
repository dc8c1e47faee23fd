#include "platform/windows/console.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/stop_request.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/control.hpp"
#include "text/cp437.hpp"

namespace platform::windows {
namespace {

WORD attributeOf(Colour colour) {
    // The console has no blinking text: a blinking colour shows as its steady form.
    return static_cast<WORD>((colour.fg & 0x0F) | ((colour.bg & 0x07) << 4));
}

constexpr DWORD kCursorSizeUnderline = 15;
constexpr DWORD kCursorSizeBlock = 100;

// A blank in the terminal's own colours: what a row printed below the shell's output ends
// without (light grey on black stands for those colours).
bool isPlain(const Cell& cell) {
    return (cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF) && (cell.colour.bg & 7) == 0;
}

int plainRowLength(const Frame& frame, int row) {
    int length = kCols;
    while (length > 0 && isPlain(frame.at(row, length))) {
        --length;
    }
    return length;
}

}  // namespace

struct Console::State {
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE out = INVALID_HANDLE_VALUE;
    DWORD inMode = 0;
    DWORD outMode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    WORD attributes = 7;
};

Console::Console(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<Console> Console::open(std::string& error) {
    auto state = std::make_unique<State>();
    state->in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    state->out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (state->in == INVALID_HANDLE_VALUE || state->out == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(state->in, &state->inMode) ||
        !GetConsoleMode(state->out, &state->outMode) ||
        !GetConsoleScreenBufferInfo(state->out, &info)) {
        if (state->in != INVALID_HANDLE_VALUE) {
            CloseHandle(state->in);
        }
        if (state->out != INVALID_HANDLE_VALUE) {
            CloseHandle(state->out);
        }
        error = "no console: the menu needs one";
        return nullptr;
    }
    state->attributes = info.wAttributes;
    GetConsoleCursorInfo(state->out, &state->cursor);
    // Keys as records, nothing echoed or edited by the console; Ctrl+C as a record where the
    // console gives it one, else through the handler.
    SetConsoleMode(state->in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    // No wrap at the end of a line: a character in the last column never scrolls the window.
    SetConsoleMode(state->out, state->outMode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
    installControlHandler(/*breaksAsKeys=*/true);
    return std::unique_ptr<Console>(new Console(std::move(state)));
}

Console::~Console() {
    restore();
}

void Console::restore() {
    installControlHandler(/*breaksAsKeys=*/false);
    SetConsoleMode(state_->in, state_->inMode);
    SetConsoleMode(state_->out, state_->outMode);
    SetConsoleCursorInfo(state_->out, &state_->cursor);
    SetConsoleTextAttribute(state_->out, state_->attributes);
    if (belowRows_ > 0) {
        // Below the shell's output: the prompt comes on the line after the program's.
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(state_->out, &info) && info.dwCursorPosition.X > 0) {
            writeText(L"\r\n");
        }
    } else if (shown_) {
        // The shell goes on where the last frame left the cursor.
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(state_->out, &info)) {
            COORD at{static_cast<SHORT>(info.srWindow.Left + shown_->cursorCol - 1),
                     static_cast<SHORT>(info.srWindow.Top + shown_->cursorRow - 1)};
            at.X = std::min<SHORT>(at.X, static_cast<SHORT>(info.dwSize.X - 1));
            SetConsoleCursorPosition(state_->out, at);
        }
    }
    CloseHandle(state_->in);
    CloseHandle(state_->out);
}

bool Console::windowLargeEnough() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(state_->out, &info)) {
        return true;  // the console does not say: draw
    }
    const int cols = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (cols >= kCols && rows >= kRows) {
        return true;
    }
    if (!notice_) {
        const std::string text =
            "bootmenu needs a window of at least 80 x 25 characters; this one is " +
            std::to_string(cols) + " x " + std::to_string(rows) + ". F1 or Esc quits.";
        std::vector<CHAR_INFO> cells(
            static_cast<std::size_t>(std::max(cols, 1) * std::max(rows, 1)));
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i].Char.UnicodeChar = i < text.size() ? static_cast<WCHAR>(text[i]) : L' ';
            cells[i].Attributes = 7;
        }
        SMALL_RECT area = info.srWindow;
        WriteConsoleOutputW(
            state_->out, cells.data(),
            COORD{static_cast<SHORT>(std::max(cols, 1)), static_cast<SHORT>(std::max(rows, 1))},
            COORD{0, 0}, &area);
        notice_ = true;
    }
    shown_.reset();
    return false;
}

void Console::present(const Frame& frame) {
    if (hungUp_) {
        return;
    }
    if (frame.belowShell) {
        presentBelowShell(frame);
        return;
    }
    if (!windowLargeEnough()) {
        return;
    }
    notice_ = false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(state_->out, &info)) {
        return;
    }
    if (!shown_) {
        clearWindow(info);
    }
    belowRows_ = 0;
    const SHORT left = info.srWindow.Left;
    const SHORT top = info.srWindow.Top;
    std::array<CHAR_INFO, kCols> line{};
    for (int row = 1; row <= kRows; ++row) {
        const auto first = frame.cells.begin() + (row - 1) * kCols;
        if (shown_ && std::equal(first, first + kCols, shown_->cells.begin() + (row - 1) * kCols)) {
            continue;
        }
        for (int col = 0; col < kCols; ++col) {
            const Cell& cell = *(first + col);
            // Codes below 32 and 127 are glyphs too: the table gives their pictures.
            line[static_cast<std::size_t>(col)].Char.UnicodeChar =
                static_cast<WCHAR>(cp437::kToUnicode[cell.ch]);
            line[static_cast<std::size_t>(col)].Attributes = attributeOf(cell.colour);
        }
        SMALL_RECT area{left, static_cast<SHORT>(top + row - 1),
                        static_cast<SHORT>(left + kCols - 1), static_cast<SHORT>(top + row - 1)};
        WriteConsoleOutputW(state_->out, line.data(), COORD{kCols, 1}, COORD{0, 0}, &area);
    }
    showCursor(frame, left, top);
    shown_ = frame;
}

void Console::clearWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    // The whole window, beyond the 80x25 cells too: nothing of what it showed stays beside or
    // below the screen. A console that shows its buffer on a terminal (Wine's) sends only the
    // cells that change in the buffer, which it holds blank whatever the terminal shows: each
    // cell is marked first, so that the blank written after it is sent.
    const SMALL_RECT& window = info.srWindow;
    const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
    for (const wchar_t fill : {L'.', L' '}) {
        for (SHORT y = window.Top; y <= window.Bottom; ++y) {
            DWORD done = 0;
            FillConsoleOutputCharacterW(state_->out, fill, width, COORD{window.Left, y}, &done);
            FillConsoleOutputAttribute(state_->out, state_->attributes, width,
                                       COORD{window.Left, y}, &done);
        }
    }
}

void Console::presentBelowShell(const Frame& frame) {
    // Before anything has cleared the screen (a failure reported at start-up): the rows are
    // written as text where the console's cursor stands, below what the window shows, up to
    // the cursor's row or the last that is not blank. Moving down is a line feed, moving
    // within a row a carriage return: a console that shows the program on a terminal (Wine's)
    // places such text after the shell's output too.
    int rows = std::clamp(frame.cursorRow, 1, kRows);
    for (int row = kRows; row > rows; --row) {
        if (plainRowLength(frame, row) > 0) {
            rows = row;
            break;
        }
    }
    if (belowRows_ == 0) {
        shown_.reset();
        printed_ = Frame{};
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(state_->out, &info) && info.dwCursorPosition.X > 0) {
            writeText(L"\r\n");
        }
        belowRows_ = 1;
        belowRow_ = 1;
    }
    for (int row = 1; row <= rows; ++row) {
        const bool printed = row <= belowRows_;
        if (printed &&
            std::equal(&frame.at(row, 1), &frame.at(row, 1) + kCols, &printed_.at(row, 1))) {
            continue;
        }
        const int oldLength = printed ? plainRowLength(printed_, row) : 0;
        goToBelowRow(row);
        writeBelowCells(frame, row, std::max(plainRowLength(frame, row), oldLength));
    }
    goToBelowRow(std::clamp(frame.cursorRow, 1, rows));
    writeBelowCells(frame, belowRow_, std::clamp(frame.cursorCol, 1, kCols) - 1);
    CONSOLE_CURSOR_INFO cursor{kCursorSizeUnderline, frame.cursor != CursorShape::Hidden};
    SetConsoleCursorInfo(state_->out, &cursor);
    printed_ = frame;
}

void Console::goToBelowRow(int row) {
    if (row > belowRow_) {
        for (; belowRow_ < row; ++belowRow_) {
            writeText(L"\n");  // at the buffer's end a line feed scrolls, as the shell's output
        }
        belowRows_ = std::max(belowRows_, row);
        writeText(L"\r");
        return;
    }
    if (row < belowRow_) {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(state_->out, &info)) {
            SetConsoleCursorPosition(
                state_->out,
                COORD{0, static_cast<SHORT>(info.dwCursorPosition.Y - belowRow_ + row)});
        }
        belowRow_ = row;
    }
    writeText(L"\r");
}

void Console::writeBelowCells(const Frame& frame, int row, int length) {
    // Cells in their colours; a blank in the terminal's own colours in the console's own.
    std::wstring text;
    WORD colour = 0;
    bool started = false;
    for (int col = 1; col <= length; ++col) {
        const Cell& cell = frame.at(row, col);
        const WORD want = isPlain(cell) ? state_->attributes : attributeOf(cell.colour);
        if (!started || want != colour) {
            writeText(text);
            text.clear();
            SetConsoleTextAttribute(state_->out, want);
            colour = want;
            started = true;
        }
        text += isPlain(cell) ? L' ' : static_cast<wchar_t>(cp437::kToUnicode[cell.ch]);
    }
    writeText(text);
    SetConsoleTextAttribute(state_->out, state_->attributes);
}

void Console::writeText(std::wstring_view text) {
    DWORD written = 0;
    if (!text.empty()) {
        WriteConsoleW(state_->out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

void Console::showCursor(const Frame& frame, SHORT left, SHORT top) {
    CONSOLE_CURSOR_INFO cursor{kCursorSizeUnderline, TRUE};
    if (frame.cursor == CursorShape::Hidden) {
        cursor.bVisible = FALSE;
    } else if (frame.cursor == CursorShape::Block) {
        cursor.dwSize = kCursorSizeBlock;
    }
    SetConsoleCursorInfo(state_->out, &cursor);
    const int col = std::min(frame.cursorCol, kCols);
    SetConsoleCursorPosition(state_->out, COORD{static_cast<SHORT>(left + col - 1),
                                                static_cast<SHORT>(top + frame.cursorRow - 1)});
}

void Console::takeRecords() {
    std::array<INPUT_RECORD, 64> records{};
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(state_->in, &waiting)) {
            hungUp_ = true;
            return;
        }
        if (waiting == 0) {
            return;
        }
        DWORD count = 0;
        if (!ReadConsoleInputW(state_->in, records.data(), static_cast<DWORD>(records.size()),
                               &count)) {
            hungUp_ = true;
            return;
        }
        for (DWORD i = 0; i < count; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                shown_.reset();  // the window changed: draw everything again
                continue;
            }
            if (record.EventType != KEY_EVENT) {
                continue;
            }
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const KeyRecord plain{key.bKeyDown != FALSE, key.wVirtualKeyCode, key.wVirtualScanCode,
                                  static_cast<char16_t>(key.uChar.UnicodeChar),
                                  key.dwControlKeyState};
            if (const auto input = inputFromRecord(plain, pendingHigh_)) {
                for (WORD n = 0; n < std::max<WORD>(key.wRepeatCount, 1); ++n) {
                    ready_.push_back(*input);
                }
            }
        }
    }
}

void Console::waitForInput(int waitMs) {
    // Blocks until a record arrives or a control event wakes the program: no processor time
    // while the user reads the screen.
    const HANDLE handles[] = {state_->in, wakeEvent()};
    const DWORD limit = waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs);
    const DWORD got = WaitForMultipleObjects(2, handles, FALSE, limit);
    if (got == WAIT_FAILED) {
        hungUp_ = true;
        return;
    }
    takeRecords();
}

Input Console::readKey(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        if (hangupSeen() || stopRequested()) {
            hungUp_ = true;
        }
        if (hungUp_) {
            return Input{InputKind::Hangup, {}};
        }
        for (int breaks = takeBreaks(); breaks > 0; --breaks) {
            ready_.push_back(Input{InputKind::Key, ordinary(3)});
        }
        takeRecords();
        if (!ready_.empty()) {
            const Input input = ready_.front();
            ready_.pop_front();
            if (input.kind == InputKind::Key && notice_ && !windowLargeEnough()) {
                // The screen cannot be seen: a key would act unseen. F1, Esc and Ctrl+C, which
                // the notice names, end the program as a request to end does.
                if (input.key == extended(scan::kF1) || input.key == ordinary(27) ||
                    input.key == ordinary(3)) {
                    hungUp_ = true;
                    return Input{InputKind::Hangup, {}};
                }
                bell();
                continue;
            }
            return input;
        }
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                return Input{InputKind::None, {}};
            }
            waitMs = static_cast<int>(left.count());
        }
        waitForInput(waitMs);
    }
}

void Console::pause(int ms) {
    if (ms <= 0 || hungUp_) {
        return;
    }
    // Sleeps on the wake event, so that Ctrl+Break or a closed window ends the pause at once.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || hangupSeen()) {
            return;
        }
        WaitForSingleObject(wakeEvent(), static_cast<DWORD>(left.count()));
    }
}

void Console::discardInput() {
    takeRecords();
    ready_.clear();
    dropBreaks();
    FlushConsoleInputBuffer(state_->in);
}

void Console::bell() {
    DWORD written = 0;
    WriteConsoleW(state_->out, L"\a", 1, &written, nullptr);
}

}  // namespace platform::windows
