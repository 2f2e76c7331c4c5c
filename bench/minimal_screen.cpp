// The floor for start-up time: the least a program can do to show a first
// line on a terminal (clear the screen, write one line).
#include <unistd.h>

int main() {
    static const char kFrame[] = "\x1b[2J\x1b[H Dorian\r\n";
    return ::write(STDOUT_FILENO, kFrame, sizeof kFrame - 1) < 0;
}
