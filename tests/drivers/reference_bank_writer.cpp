// Writes the bank the saved reference screens were made with into a folder:
// the web page's tests load it the way a player loads a bank of their own.
//   reference_bank_writer FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "support/bank_folder.h"
#include "support/game_test_rig.h"

int main(int argc, char** argv) {
    using namespace lumavorn::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: reference_bank_writer FOLDER\n");
        return 2;
    }
    const auto& bank = referenceBank();
    const std::pair<const char*, std::string> files[] = {
        {"vorn1.dat", questionFileBytes(bank)},
        {"vorn2.dat", answerFileBytes(bank, 0)},
        {"vorn3.dat", answerFileBytes(bank, 1)},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "reference_bank_writer: cannot write %s in %s\n", name, argv[1]);
            return 1;
        }
    }
    return 0;
}
