// lumavorn-window: the game in a desktop window that shows the PC colour text
// screen pixel for pixel, with the keyboard's real keys. The question files
// are found in the current directory, as for the terminal game.
#include "standard_descriptors.h"
#include "window/window_app.h"

int main() {
    lumavorn::openStandardDescriptors();
    return lumavorn::runWindowGame({});
}
