// lumavorn-window: the game in a desktop window that shows the PC colour text
// screen pixel for pixel, with the keyboard's real keys. The question files
// are found in the folder the front door chooses, as for the terminal game.
#include <iostream>

#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "window/window_app.h"

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    const lumavorn::launch::ProgramInfo program{
        "lumavorn-window",
        "Luma Vorn Trivia in a desktop window that shows the PC colour text screen."};
    if (const auto status =
            lumavorn::launch::openFrontDoor(program, argc, argv, std::cout, std::cerr))
        return *status;
    return lumavorn::runWindowGame({});
}
