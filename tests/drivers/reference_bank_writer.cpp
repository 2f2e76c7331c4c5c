// Writes the bank the saved reference screens were made with into a folder:
// the web page's tests load it the way a player loads a bank of their own.
//   reference_bank_writer FOLDER
#include <cstdio>
#include <exception>

#include "support/bank_folder.h"
#include "support/game_test_rig.h"

int main(int argc, char** argv) {
    using namespace lumavorn::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: reference_bank_writer FOLDER\n");
        return 2;
    }
    try {
        writeBankFiles(argv[1], referenceBank());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "reference_bank_writer: %s in %s\n", error.what(), argv[1]);
        return 1;
    }
    return 0;
}
