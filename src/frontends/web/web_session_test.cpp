// The page's session, run here on one thread as the page runs it: every wait
// of the flow goes to the sleep given to the session, which plays the part
// of the browser (keys come in while the flow sleeps).
#include "web/web_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <thread>

#include "support/bank_folder.h"
#include "support/console.h"
#include "support/game_test_rig.h"
#include "vga/palette.h"

namespace lumavorn::testing {
namespace {

using std::chrono::milliseconds;

// A font whose every glyph is a solid block: any cell's text shows in pixels.
GlyphFont solidFont() {
    GlyphFont font;
    for (GlyphRows& glyph : font.glyphs) glyph.fill(0xFF);
    font.glyphs[' '].fill(0);
    return font;
}

// Answers the screen's prompts from a script while the flow sleeps.
struct Browser {
    struct Cue {
        int row;
        std::string text;
        std::string keys;
    };
    std::deque<Cue> script;
    WebSession* session = nullptr;
    static constexpr int kPatience = 20000;
    int sleeps = 0;
    int presented = 0;

    void sleep(milliseconds) {
        ++sleeps;
        // The script has run out, or the game never showed a cue: leave.
        if (script.empty() || sleeps > kPatience) return session->close();
        const Cue& cue = script.front();
        if (rowTrimmed(session->latestScreen(), cue.row).find(cue.text) == std::string::npos) {
            std::this_thread::sleep_for(milliseconds(1));  // time passes, as in a page
            return;
        }
        for (char c : cue.keys) session->keyPressed(keys::typed(c));
        script.pop_front();
    }
};

class WebSessionTest : public ::testing::Test {
  protected:
    WebSessionTest() {
        bank.writeBank(referenceBank());
        browser.session = &session;
    }

    GameEnd play(std::deque<Browser::Cue> script) {
        browser.script = std::move(script);
        return session.play(bank.path(), [] { return TimeOfDay{12, 0, 0, 0}; });
    }

    BankFolder bank;
    GlyphFont font = solidFont();
    Browser browser;
    WebSession session{font, 44100, [this](milliseconds ms) { browser.sleep(ms); },
                       [this] { ++browser.presented; }};
};

TEST_F(WebSessionTest, PlaysAWholeGameOnOneThreadThroughItsSleeps) {
    const GameEnd end = play({{18, "Do you want sound?", "n"},
                              {21, "Note: Sound may be toggled", "\r"},
                              {1, "a game created by", "\r"},
                              {20, "Would you like instructions", "n"},
                              {8, ">>", "end\r"},
                              {21, "Press enter to continue, or", "end\r"},
                              {8, "Press Enter to end", "\r"}});
    EXPECT_EQ(end.kind, GameEnd::Kind::Returned) << rowTrimmed(session.latestScreen(), 8);
    EXPECT_TRUE(browser.script.empty());
    EXPECT_GT(browser.presented, 0);
    EXPECT_FALSE(session.playing());
}

TEST_F(WebSessionTest, ClosingEndsTheGameQuietlyAtItsNextWait) {
    // Nothing scripted: the first sleep closes the game, during the title.
    EXPECT_EQ(play({}).kind, GameEnd::Kind::InputExhausted);
    EXPECT_EQ(browser.sleeps, 1);
    // The next game starts afresh.
    EXPECT_EQ(play({{18, "Do you want sound?", ""}}).kind, GameEnd::Kind::InputExhausted);
    EXPECT_NE(rowTrimmed(session.latestScreen(), 18).find("Do you want sound?"), std::string::npos);
}

TEST_F(WebSessionTest, ClosingAtATypedLineShowsNoReport) {
    // The answer's line editor waits when the script runs out: closed there,
    // the game leaves the question on the screen, not a fatal report.
    play({{18, "Do you want sound?", "n"},
          {21, "Note: Sound may be toggled", "\r"},
          {1, "a game created by", "\r"},
          {20, "Would you like instructions", "n"},
          {8, ">>", "ab"}});
    const std::string text = session.screenText();
    EXPECT_EQ(text.find("Input past end"), std::string::npos) << text;
    EXPECT_NE(text.find(">> ab"), std::string::npos) << text;
}

TEST_F(WebSessionTest, ScreenTextIsTheLatestScreensGlyphs) {
    play({{18, "Do you want sound?", ""}});
    const std::string text = session.screenText();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), kRows);
    std::size_t from = 0;
    for (int row = 1; row <= 17; ++row) from = text.find('\n', from) + 1;
    EXPECT_EQ(text.substr(from, 18), "Do you want sound?");
}

TEST_F(WebSessionTest, StartingASoundTellsThePage) {
    int started = 0;
    session.setSoundStarted([&] {
        ++started;
        EXPECT_TRUE(session.soundPlaying());
    });
    // With the sound on, the game plays its next tune.
    play({{18, "Do you want sound?", "y"},
          {21, "Note: Sound may be toggled", "\r"},
          {1, "a game created by", ""}});
    EXPECT_GT(started, 0);
    EXPECT_FALSE(session.soundPlaying()) << "no game, no sound";
}

TEST_F(WebSessionTest, DrawsOnlyWhatChangedAsRgba) {
    play({{18, "Do you want sound?", ""}});
    const PixelRect first = session.draw(milliseconds(0));
    EXPECT_EQ(first, (PixelRect{0, 0, kImageWidth, kImageHeight}));
    EXPECT_TRUE(session.draw(milliseconds(1)).empty()) << "nothing changed";
    // Row 18 column 1 ('D', light grey on black) is lit; the border is black.
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p =
            session.rgba() + (static_cast<std::size_t>(y) * kImageWidth + x) * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const auto attr = session.latestScreen().at(18, 1).attr;
    const std::uint32_t colour = kPcPalette[attr & 0x0F];
    EXPECT_EQ(pixel(cellLeft(1), cellTop(18)),
              (std::array<int, 4>{int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF),
                                  int(colour & 0xFF), 0xFF}));
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 0xFF}));
}

// The exports' result: the last game's text and code with the player's
// name, read back against the bank played; empty after a game without a
// final score; refused once the bank is another.
TEST_F(WebSessionTest, TheLastGamesResultAsTextAndCode) {
    session.setToday([] { return CalendarDate{2026, 3, 9}; });
    EXPECT_EQ(session.resultText("Ada"), "") << "no game yet";
    const std::deque<Browser::Cue> wholeGame = {{18, "Do you want sound?", "n"},
                                                {21, "Note: Sound may be toggled", "\r"},
                                                {1, "a game created by", "\r"},
                                                {20, "Would you like instructions", "n"},
                                                {8, ">>", "haldn\r"},
                                                {21, "Press enter to continue, or", "end\r"},
                                                {8, "Press Enter to end", "\r"}};
    ASSERT_EQ(play(wholeGame).kind, GameEnd::Kind::Returned);
    const std::string text = session.resultText("Ada");
    EXPECT_EQ(
        text,
        "Name: Ada\n"
        "Quiz: LUMA VORN Trivia\n"
        "Date: 2026-03-09\n"
        "Score: 0  right out of  1\n"
        "Verdict: You didn't play long enough!\n"
        "\n"
        "Missed questions: 1\n"
        "\n"
        "1. What was the name of the escort that crossed the Ember Reach beside the Luma Vor\n"
        "   n on its maiden voyage?\n"
        "   Your answer: haldn\n"
        "   Accepted answers:\n"
        "     HALDEN\n"
        "     THE HALDEN\n"
        "     HALDEN  ESCORT\n");
    const std::string code = session.resultCode("Ada");
    EXPECT_EQ(session.readCode(code).text, text);

    EXPECT_EQ(play({}).kind, GameEnd::Kind::InputExhausted);
    EXPECT_EQ(session.resultText("Ada"), "");
    EXPECT_EQ(session.resultCode("Ada"), "");
    EXPECT_EQ(session.readCode(code).text, text) << "the same bank";

    bank.writeFile("quiz.txt", "banner: WORLD CAPITALS\n");
    play({});
    EXPECT_EQ(session.readCode(code).refusal, "This code is for another quiz: LUMA VORN Trivia");
}

TEST_F(WebSessionTest, SoundIsSilenceWithoutAGame) {
    const float* samples = session.renderAudio(512);
    for (int i = 0; i < 512; ++i) ASSERT_EQ(samples[i], 0.0f);
}

}  // namespace
}  // namespace lumavorn::testing
