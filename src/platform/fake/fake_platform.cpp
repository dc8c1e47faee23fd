/*
 * Plays a scripted user and records what the program does to the machine. The typing methods and
 * act queue batches in batches_; readKey moves them one at a time into current_ and hands the keys
 * out singly. Frames, command lines, printer bytes and a restart end up in public fields for a
 * test to inspect, while commands are also passed to the interpreter with driveCDir and env.
 */
#include "platform/fake/fake_platform.hpp"

#include <stdexcept>

#include "dos/interpreter.hpp"

namespace platform {

FakePlatform::FakePlatform() = default;

// The keys gather in a local list first, so an unknown name throws with nothing queued.
void FakePlatform::type(std::string_view names) {
    std::vector<Input> keys;
    std::size_t pos = 0;
    while (pos < names.size()) {
        while (pos < names.size() && names[pos] == ' ') {
            ++pos;
        }
        std::size_t end = names.find(' ', pos);
        if (end == std::string_view::npos) {
            end = names.size();
        }
        if (end > pos) {
            auto name = names.substr(pos, end - pos);
            auto key = keyFromName(name);
            if (!key) {
                throw std::invalid_argument("unknown key name: " + std::string(name));
            }
            keys.push_back(Input{InputKind::Key, *key});
        }
        pos = end;
    }
    typeKeys(std::move(keys));
}

void FakePlatform::typeText(std::string_view text) {
    std::vector<Input> keys;
    for (char c : text) {
        keys.push_back(Input{InputKind::Key, ordinary(static_cast<std::uint8_t>(c))});
    }
    typeKeys(std::move(keys));
}

void FakePlatform::typeKeys(std::vector<Input> keys) {
    batches_.push_back(Batch{std::deque<Input>(keys.begin(), keys.end()), {}});
}

void FakePlatform::act(std::function<void()> action) {
    batches_.push_back(Batch{{}, std::move(action)});
}

void FakePlatform::present(const Frame& frame) {
    lastFrame = frame;
    ++presents;
}

Input FakePlatform::readKey(int timeoutMs) {
    // A zero timeout takes only what is left of the current batch and never starts the next. The
    // loop passes over batches without keys, such as those from act; once the script is used up, a
    // positive timeout gives None without waiting.
    while (current_.empty() && timeoutMs != 0 && !batches_.empty()) {
        Batch batch = std::move(batches_.front());
        // The batch leaves the queue before its action runs, so the action may queue further ones.
        batches_.pop_front();
        if (batch.action) {
            batch.action();
        }
        current_ = std::move(batch.keys);
    }
    if (!current_.empty()) {
        Input input = current_.front();
        current_.pop_front();
        return input;
    }
    // A script that has run out ends the program as a closed terminal would.
    return Input{timeoutMs < 0 ? InputKind::Hangup : InputKind::None, {}};
}

std::size_t FakePlatform::pendingKeys() const {
    std::size_t count = current_.size();
    for (const auto& batch : batches_) {
        count += batch.keys.size();
    }
    return count;
}

CommandResult FakePlatform::runCommand(std::string_view line) {
    // Recorded before it is interpreted, so a command that fails is listed too.
    commands.emplace_back(line);
    return interpret(line, InterpreterContext{driveCDir, env});
}

CommandResult FakePlatform::runStagedCommand(std::string_view line, StagedFiles& staged) {
    commands.emplace_back(line);
    return interpret(line, InterpreterContext{driveCDir, env, &staged});
}

PrinterStatus FakePlatform::printerOpen() {
    ++printerOpens;
    return printerOpenStatus;
}

PrinterStatus FakePlatform::printerWrite(std::string_view bytes) {
    // The bytes are kept whole or not at all, by the status the test has set.
    if (printerWriteStatus == PrinterStatus::Ready) {
        printerBytes.append(bytes);
    }
    return printerWriteStatus;
}

void FakePlatform::warmRestart(std::span<const std::uint8_t, 16> routine, int slot) {
    // The span only views the caller's memory; the copy outlives the call.
    std::array<std::uint8_t, 16> copy{};
    for (std::size_t i = 0; i < copy.size(); ++i) {
        copy[i] = routine[i];
    }
    restartRoutine = copy;
    restartSlot = slot;
}

}  // namespace platform
