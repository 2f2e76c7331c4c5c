// Whole screens of a game compared with the saved ones in tests/reference,
// characters and colours alike. LUMAVORN_UPDATE_REFERENCE=1 rewrites them.
#include <gtest/gtest.h>

#include "game/run_game.h"
#include "support/game_test_rig.h"
#include "support/reference_screen.h"

namespace lumavorn::testing {
namespace {

// The rig plays this bank and answerRight looks its answers up in it, so both have to use the same
// one.
const std::vector<BankQuestion>& kBank = referenceBank();

// Sets up a game's script and returns the screen to compare.
using Script = std::function<const std::optional<Screen>&(GameRig&)>;

// The name serves twice, as the test's name and as the name of the saved screen, so renaming a
// case means renaming its saved screen as well.
struct ReferenceCase {
    std::string name;
    Script script;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.name;
}

// Each question answered right, Enter to go on, lastReply at the last one.
void answerRight(GameRig& rig, int questions, std::string_view lastReply) {
    for (int i = 1; i <= questions; ++i) {
        // The cues are laid down before the game starts, one pair for each question. The answer is
        // looked up when the question shows, because the order of the draw is not known here.
        rig.when(8, ">> ").andThen([&rig](const Screen& s) {
            const std::string question = rowTrimmed(s, 4);
            for (const BankQuestion& q : kBank) {
                // A match on the first 40 characters is enough, so a text running on past row 4 is
                // still found; two questions alike that far would both have their answers typed.
                if (question.rfind(q.text.substr(0, 40), 0) == 0) rig.type(q.answers[0]);
            }
            rig.type("\r");
        });
        // With 3 questions the first two prompts get a plain Enter and the third gets lastReply.
        rig.when(21, "Press enter to continue, or").type(i == questions ? lastReply : "\r");
    }
}

// Each script lays down the keys up to its screen and returns the snapshot, still empty, which the
// game fills later.
const ReferenceCase kCases[] = {
    {"title",
     [](GameRig& rig) -> const std::optional<Screen>& {
         return rig.snapshot(18, "Do you want sound?");
     }},
    // Two colour schemes at once: blue from the banner on, after F1.
    {"title_recoloured",
     [](GameRig& rig) -> const std::optional<Screen>& {
         rig.when(5, "Presents:").press({keys::function(1)});
         return rig.snapshot(18, "Do you want sound?");
     }},
    {"credits",
     [](GameRig& rig) -> const std::optional<Screen>& {
         return rig.snapshot(rig.throughOpening("y").credits);
     }},
    {"appeal",
     [](GameRig& rig) -> const std::optional<Screen>& {
         return rig.snapshot(rig.throughOpening().appeal);
     }},
    {"instructions",
     [](GameRig& rig) -> const std::optional<Screen>& {
         rig.throughOpening("n", "y");
         return rig.snapshot(25, "Press any key to continue.");
     }},
    {"question",
     [](GameRig& rig) -> const std::optional<Screen>& {
         rig.throughOpening();
         rig.when(8, ">> ").type("the halden\r");
         return rig.snapshot(21, "Press enter to continue, or");
     }},
    {"end_requested",
     [](GameRig& rig) -> const std::optional<Screen>& {
         rig.throughOpening();
         // Typing "end" after one answer leads to the requested end, whose prompt is on row 8; the
         // exhausted end below has it on row 11.
         answerRight(rig, 1, "end\r");
         return rig.snapshot(rig.when(8, "Press Enter to end").type("\r"));
     }},
    {"end_exhausted",
     [](GameRig& rig) -> const std::optional<Screen>& {
         rig.throughOpening();
         answerRight(rig, 3, "\r");
         return rig.snapshot(rig.when(11, "Press Enter to end").type("\r"));
     }},
};

class ReferenceScreens : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(ReferenceScreens, MatchTheSavedScreen) {
    GameRig rig(kBank);
    // The script has to run before the game, as cues and snapshots must be in place when the
    // screens appear.
    const std::optional<Screen>& shot = GetParam().script(rig);
    rig.playWholeGame();
    // A screen that never came up stops the test here, before the empty snapshot is read, and the
    // cues left over tell how far the script got.
    ASSERT_TRUE(shot.has_value()) << "never shown; cues left: " << rig.screen.unplayed();
    EXPECT_TRUE(matchesReference(*shot, GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Game, ReferenceScreens, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The file format itself: what is written reads back the same, and a
// damaged file is refused with its line.
TEST(ReferenceFormat, WrittenScreensReadBackAndDamagedOnesAreRefused) {
    Screen screen;
    for (int i = 0; i < 256; ++i) {
        // Covers all 256 characters and all 256 colour bytes, paired in opposite order so that a
        // mix-up of the two shows. Cell 1 lands in row 1, column 2 with colours 254, the 0xFE
        // checked below.
        screen.at(1 + i / kColumns, 1 + i % kColumns) = {static_cast<std::uint8_t>(i),
                                                         static_cast<std::uint8_t>(255 - i)};
    }
    const ReferenceScreen reference = referenceOf(screen);
    const std::string text = formatReference(reference);
    std::string why;
    const auto back = parseReference(text, why);
    ASSERT_TRUE(back.has_value()) << why;
    EXPECT_TRUE(*back == reference);
    EXPECT_EQ(back->glyphs[0][1], U'\u263A');  // byte 1, the smiling face
    EXPECT_EQ(back->attributes[0][1], 0xFE);

    struct Damage {
        std::string name;
        std::string text;
        std::string_view reason;
    };
    // The colours are the last kRows lines, two digits for each cell and a line end. Counting back
    // from the end avoids having to know how many bytes the character rows take.
    const std::size_t firstAttributeLine = text.size() - kRows * (2 * kColumns + 1);
    const Damage damages[] = {
        {"no colours", text.substr(0, firstAttributeLine), "only 25 lines"},
        {"narrow row", text.substr(text.find('\n') + 1).insert(0, "x\n"), "line 1"},
        {"bad digit", std::string(text).replace(firstAttributeLine, 1, "G"), "line 26"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::string reason;
        EXPECT_FALSE(parseReference(d.text, reason).has_value());
        EXPECT_NE(reason.find(d.reason), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace lumavorn::testing
