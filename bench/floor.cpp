// The floor for a full-screen program's start-up: turns its terminal's output processing off,
// as the program does, writes a prepared frame to it in one write and waits to be ended, doing
// nothing else. Built static, so nothing is loaded.
//
// usage: bench_floor FRAME-FILE

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

int main(int argc, char** argv) {
    static char frame[1 << 16];
    if (argc != 2) {
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        return 2;
    }
    const ssize_t size = read(fd, frame, sizeof frame);
    close(fd);
    termios mode{};
    if (tcgetattr(STDOUT_FILENO, &mode) != 0) {
        return 2;
    }
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes go out as they are
    if (tcsetattr(STDOUT_FILENO, TCSANOW, &mode) != 0) {
        return 2;
    }
    if (size <= 0 || write(STDOUT_FILENO, frame, static_cast<std::size_t>(size)) != size) {
        return 1;
    }
    for (;;) {
        pause();
    }
}
