// lumavorn-page-constants: writes the page script's modules/constants.js from
// the C++ it has to agree with (page_contract.h, the picture's size), so the
// script copies nothing by hand. Built and run by the page's build
// (web.cmake), under Node.js.
//   lumavorn-page-constants OUT SHIPPED_BANK_FOLDER
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "vga/raster.h"
#include "web/page_contract.h"

namespace {

using namespace lumavorn;

// `export const name = Object.freeze({ key: value, ... });`
template <typename Pairs>
std::string frozenObject(std::string_view name, const Pairs& pairs) {
    std::ostringstream out;
    out << "export const " << name << " = Object.freeze({";
    const char* comma = " ";
    for (const auto& [key, value] : pairs) {
        out << comma << key << ": " << value;
        comma = ", ";
    }
    out << " });\n";
    return out.str();
}

std::string gameEnds() {
    std::ostringstream out;
    out << "export const kGameEnds = Object.freeze([";
    const char* comma = "";
    for (const auto& [kind, name] : page::kGameEndNames) {
        out << comma << '"' << name << '"';
        comma = ", ";
    }
    out << "]);\n";
    return out.str();
}

std::string picture() {
    const std::pair<std::string_view, int> sizes[] = {
        {"width", kImageWidth}, {"height", kImageHeight},  {"marginX", kMarginX},
        {"marginY", kMarginY},  {"cellWidth", kCellWidth}, {"cellHeight", kCellHeight},
        {"columns", kColumns},  {"rows", kRows},
    };
    return frozenObject("kPicture", sizes);
}

std::string moduleText(std::string_view shippedBank) {
    std::ostringstream out;
    out << "// Written by the page's build (lumavorn-page-constants, from\n"
           "// src/frontends/web/page_contract.h and the picture's size): do not edit.\n\n"
           "// The picture: 80 x 25 cells and the border around them, in pixels.\n"
        << picture() << "// The bits of the held keys and locks in a key's flags (lv_key).\n"
        << frozenObject("kKeyFlags", page::kKeyFlagNames) << "// What lv_key answers.\n"
        << frozenObject("kKeyAnswers", page::kKeyAnswerNames)
        << "// How a game ended, by lv_play's answer.\n"
        << gameEnds() << "// Each of a key's two names in the module's key buffer, with its NUL.\n"
        << "export const kKeyNameBytes = " << page::kKeyNameBytes << ";\n"
        << "// What starts lv_result_from_code's answer for a refused code.\n"
        << "export const kResultRefused = \"" << page::kResultRefused << "\";\n"
        << "// Where the shipped bank lies in the module's file system.\n"
        << "export const kShippedBank = \"" << shippedBank << "\";\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lumavorn-page-constants OUT SHIPPED_BANK_FOLDER\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << moduleText(argv[2]);
    out.close();
    if (!out) {
        std::cerr << "lumavorn-page-constants: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
