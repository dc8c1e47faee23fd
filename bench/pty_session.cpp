/*
 * Starts a program on the far side of a new pseudo-terminal, collects what it writes, and turns
 * escapes typed on a command line into key bytes. The descriptor startInPty hands back is the one
 * drain reads and the one keys are written to.
 */
#include "pty_session.hpp"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace bench {

std::string unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and stays as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        // Takes exactly two hex digits: in "\x1b[B" it reads "1b", adds byte 27 and goes on at
        // "[". With fewer than two characters left, the x itself is added.
        if (c == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 'e') {
            out += '\x1b';
        } else {
            out += c;
        }
    }
    return out;
}

pid_t startInPty(char** argv, int& master) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::perror("forkpty");
        return -1;
    }
    if (pid == 0) {
        execvp(argv[0], argv);
        // Reached only when execvp fails; _exit then ends the child without running the parent's
        // exit handlers.
        std::perror("exec");
        _exit(127);
    }
    return pid;
}

void drain(int fd, int quietMs, const std::function<void(std::string_view)>& onBytes) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The quiet time starts afresh after each chunk, so a program that keeps writing keeps
        // this loop going.
        if (poll(&p, 1, quietMs) <= 0) {
            return;
        }
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        // On Linux the master side reports an ended program as a read error (EIO), so an error
        // counts as the end too.
        if (n <= 0) {
            return;
        }
        onBytes(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

}  // namespace bench
