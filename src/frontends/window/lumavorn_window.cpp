// lumavorn-window: the game in a desktop window that shows the PC colour text
// screen pixel for pixel, with the keyboard's real keys. The question files
// are found in the folder the front door chooses, as for the terminal game.
#include <unistd.h>

#include <iostream>

#include "launch/checked_output.h"
#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "platform/frame_timing.h"
#include "window/window_app.h"

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    const lumavorn::launch::ProgramInfo program{
        "lumavorn-window",
        "Luma Vorn Trivia in a desktop window that shows the PC colour text screen."};
    std::optional<std::filesystem::path> resultFile;
    {
        lumavorn::launch::CheckedOutput out(STDOUT_FILENO);
        const auto status = lumavorn::launch::openFrontDoor(program, argc, argv, out.stream(),
                                                            std::cerr, resultFile);
        if (status) return lumavorn::launch::finishOutput(out, program.name, *status, std::cerr);
    }
    return lumavorn::runWindowGame(
        {.pacedTitle = lumavorn::titlePacingWanted(), .resultFile = resultFile});
}
