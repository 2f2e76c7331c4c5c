// The emulated PC on ports played by the test, as a front end on the flow's
// own thread would supply them (a page): a screen that keeps the latest
// frame and counts bells, a steady clock that moves only while the flow
// sleeps, and a sleep in which the "front end" pulls the sound, types the
// script's keys when their cue is on the screen, or closes the PC.
#include "pc/emulated_pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "support/bank_folder.h"
#include "support/console.h"
#include "support/game_test_rig.h"

namespace lumavorn::testing {
namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kRate = 8000;  // the sound pulled by the fake front end
constexpr std::string_view kSoundQuestion = "Do you want sound?";

struct FakeFrontEnd final : ScreenSink {
    struct Cue {
        int row;
        std::string text;
        std::string keys;
    };
    static constexpr std::size_t kPatience = 200000;

    // ---- the ports ----
    void present(const Screen& screen) override {
        last = screen;
        ++presents;
    }
    void bell() override { ++bells; }
    void sleep(milliseconds time) {
        sleeps.push_back(time);
        if (presentsAtClose < 0 && closeWhen && closeWhen(*this)) {
            presentsAtClose = presents;
            sleepsAtClose = sleeps.size();
            playingAtClose = pc->speaker().isPlaying();
            pc->close();
        }
        // Time passes even when none is asked for, as in a page.
        const milliseconds passed = std::max(time, milliseconds(1));
        now += passed;
        pullSound(passed);
        // The game never shows the next cue (or never leaves once closed):
        // the test fails instead of hanging.
        if (sleeps.size() == kPatience) {
            ADD_FAILURE() << "the game is still running: its input is ended";
            pc->keyboard().streamEnded();
        }
        if (pc->closing()) return;  // time passes until the flow leaves
        // The script has run out and nothing else closes: leave.
        if (script.empty() && !closeWhen) return pc->close();
        if (script.empty()) return;
        const Cue& cue = script.front();
        if (!shows(cue.row, cue.text)) return;
        for (char c : cue.keys) pc->keyboard().keyPressed(keys::typed(c));
        script.pop_front();
    }
    PcPorts ports(bool screenRings) {
        return PcPorts{.screen = *this,
                       .screenRings = screenRings,
                       .timeOfDay =
                           [this] {
                               ++clockReads;
                               return TimeOfDay{12, 0, 0, 0};
                           },
                       .steadyNow = [this] { return now; },
                       .sleep = [this](milliseconds time) { sleep(time); },
                       .sharesThread = true,
                       .soundStarted =
                           [this] {
                               if (soundStarted) soundStarted();
                           }};
    }

    // The audio output's share of the time slept.
    void pullSound(milliseconds time) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(time.count()) * kRate / 1000);
        pc->speaker().render(samples.data(), samples.size());
    }
    bool shows(int row, std::string_view text) const {
        return rowTrimmed(last, row).find(text) != std::string::npos;
    }
    milliseconds slept() const {
        return std::chrono::duration_cast<milliseconds>(now - PcPorts::SteadyTime{});
    }

    EmulatedPc* pc = nullptr;
    std::deque<Cue> script;
    std::function<bool(const FakeFrontEnd&)> closeWhen;  // empty: close when the script ends
    Screen last{};
    int presents = 0;
    int bells = 0;
    std::function<void()> soundStarted;
    int clockReads = 0;
    int presentsAtClose = -1;
    std::size_t sleepsAtClose = 0;
    bool playingAtClose = false;
    PcPorts::SteadyTime now{};
    std::vector<milliseconds> sleeps;
};

// A PC on the fake front end, with the reference bank in its folder.
struct PcRig {
    explicit PcRig(bool screenRings = false, bool paced = true, bool withBank = true) {
        if (withBank) bank.writeBank(referenceBank());
        pc = std::make_unique<EmulatedPc>(
            front.ports(screenRings),
            PcSettings{.bankFolder = bank.path(), .sampleRate = kRate, .pacedTitle = paced});
        front.pc = pc.get();
    }
    GameEnd play(std::deque<FakeFrontEnd::Cue> script) {
        front.script = std::move(script);
        return pc->play();
    }

    BankFolder bank;
    FakeFrontEnd front;
    std::unique_ptr<EmulatedPc> pc;
};

// The first steps of every game, up to the first question.
std::deque<FakeFrontEnd::Cue> toFirstQuestion(std::string soundKey) {
    return {{18, std::string(kSoundQuestion), soundKey},
            {21, "Note: Sound may be toggled", "\r"},
            {1, "a game created by", "\r"},
            {20, "Would you like instructions", "n"}};
}

// ---- the bell ----

struct BellCase {
    const char* frontEnd;
    bool screenRings;
    bool speakerBeeps;
};
void PrintTo(const BellCase& c, std::ostream* out) {
    *out << c.frontEnd;
}

class EmulatedPcBell : public ::testing::TestWithParam<BellCase> {};

TEST_P(EmulatedPcBell, RingsOnceEitherOnTheScreenOrAsThePcsBeep) {
    PcRig rig(GetParam().screenRings);
    rig.pc->console().beep();
    EXPECT_EQ(rig.front.bells, 1) << "the screen is told of every bell";

    // Half a second of the speaker: the beep is 800 Hz for a quarter of it.
    std::vector<std::int16_t> samples(kRate / 2);
    rig.pc->speaker().render(samples.data(), samples.size());
    const auto lastSound =
        std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
    if (!GetParam().speakerBeeps) {
        EXPECT_EQ(lastSound, samples.rend()) << "the terminal's own bell is the only one";
        return;
    }
    const auto sounding = static_cast<double>(samples.rend() - lastSound);
    EXPECT_NEAR(sounding / kRate, 0.25, 0.01);
    int crossings = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(sounding); ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings / 2.0 / (sounding / kRate), 800.0, 8.0);
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, EmulatedPcBell,
                         ::testing::Values(BellCase{"terminal: its BEL", true, false},
                                           BellCase{"window or page: the PC's beep", false, true}));

TEST(EmulatedPcBellClosed, AClosedPcNeitherShowsNorSoundsTheBell) {
    PcRig rig;
    rig.pc->close();
    rig.pc->console().beep();
    EXPECT_EQ(rig.front.bells, 0);
    EXPECT_FALSE(rig.pc->speaker().isPlaying());
}

// ---- closing ----

struct CloseCase {
    const char* when;
    std::deque<FakeFrontEnd::Cue> script;
    std::function<bool(const FakeFrontEnd&)> closeWhen;
    bool closedBeforePlay = false;
    bool musicAtClose = false;
    // Closed at a typed line, the game ends as input running dry there does:
    // with the fatal report (which is not shown).
    GameEnd::Kind end = GameEnd::Kind::InputExhausted;
    bool leavesAtOnce = true;  // false: it writes its (unshown) report first
};
void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.when;
}

class EmulatedPcClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(EmulatedPcClose, EndsTheGameQuietlyAtItsNextWait) {
    PcRig rig;
    rig.front.closeWhen = GetParam().closeWhen;
    if (GetParam().closedBeforePlay) {
        rig.pc->close();
        rig.front.presentsAtClose = 0;
    }
    const GameEnd end = rig.play(GetParam().script);

    EXPECT_EQ(end.kind, GetParam().end) << end;
    ASSERT_GE(rig.front.presentsAtClose, 0) << "never closed";
    EXPECT_EQ(rig.front.presents, rig.front.presentsAtClose) << "nothing shown after the close";
    if (GetParam().leavesAtOnce) {
        EXPECT_EQ(rig.front.sleeps.size(), rig.front.sleepsAtClose) << "the flow left at once";
    }
    EXPECT_EQ(rig.front.playingAtClose, GetParam().musicAtClose);
    EXPECT_FALSE(rig.pc->speaker().isPlaying()) << "the music stops with the game";
    EXPECT_TRUE(rig.pc->closing());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, EmulatedPcClose,
    ::testing::Values(
        CloseCase{"before the game starts", {}, {}, true},
        CloseCase{"during the title", {}, [](const FakeFrontEnd&) { return true; }},
        CloseCase{"at a key wait",
                  {},
                  [](const FakeFrontEnd& front) { return front.shows(18, kSoundQuestion); }},
        CloseCase{
            "at a typed line", toFirstQuestion("n"),
            [](const FakeFrontEnd& front) { return front.script.empty() && front.shows(8, ">>"); },
            false, false, GameEnd::Kind::Fatal, false},
        CloseCase{"while the music plays", toFirstQuestion("y"),
                  [](const FakeFrontEnd& front) { return front.pc->speaker().isPlaying(); }, false,
                  true}));

// ---- pacing ----

struct PacingCase {
    bool paced;
    milliseconds titleAtLeast;
    milliseconds titleAtMost;
};
void PrintTo(const PacingCase& c, std::ostream* out) {
    *out << (c.paced ? "paced" : "unpaced");
}

class EmulatedPcPacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(EmulatedPcPacing, TheTitleTakesAboutFourSecondsOnlyWhenPaced) {
    PcRig rig(false, GetParam().paced);
    milliseconds titleTime{-1};
    std::vector<milliseconds> titleSleeps;
    rig.front.closeWhen = [&](const FakeFrontEnd& front) {
        if (!front.shows(18, kSoundQuestion)) return false;
        // This sleep is the key wait; those before it paced the title.
        titleTime = front.slept();
        titleSleeps.assign(front.sleeps.begin(), front.sleeps.end() - 1);
        return true;
    };
    rig.play({});
    EXPECT_GE(titleTime, GetParam().titleAtLeast);
    EXPECT_LE(titleTime, GetParam().titleAtMost);
    for (milliseconds sleep : titleSleeps) EXPECT_EQ(sleep, EmulatedPc::kFramePeriod);
}

INSTANTIATE_TEST_SUITE_P(Switch, EmulatedPcPacing,
                         ::testing::Values(PacingCase{true, milliseconds(3900), milliseconds(4100)},
                                           PacingCase{false, milliseconds(0), milliseconds(0)}));

// ---- key waits ----

// On one thread a key wait sleeps until the front end wakes it with a key:
// no passes that wake the flow only to look again.
struct KeyWaitCase {
    const char* wait;
    std::deque<FakeFrontEnd::Cue> script;
    int row;
    std::string_view text;
};
void PrintTo(const KeyWaitCase& c, std::ostream* out) {
    *out << c.wait;
}

class EmulatedPcKeyWait : public ::testing::TestWithParam<KeyWaitCase> {};

TEST_P(EmulatedPcKeyWait, SleepsUntilWokenByAKey) {
    PcRig rig;
    std::vector<milliseconds> asked;
    rig.front.closeWhen = [&](const FakeFrontEnd& front) {
        if (!front.script.empty() || !front.shows(GetParam().row, GetParam().text)) return false;
        asked.push_back(front.sleeps.back());
        return asked.size() == 3;
    };
    rig.play(GetParam().script);
    EXPECT_EQ(asked, std::vector<milliseconds>(3, Keyboard::kUntilWoken));
}

INSTANTIATE_TEST_SUITE_P(Waits, EmulatedPcKeyWait,
                         ::testing::Values(KeyWaitCase{"a single key", {}, 18, kSoundQuestion},
                                           KeyWaitCase{"a typed line", toFirstQuestion("n"), 8,
                                                       ">>"}));

// ---- the game assembled ----

TEST(EmulatedPcGame, PlaysAWholeGameWithTheKeysTypedOnItsKeyboard) {
    PcRig rig;
    std::deque<FakeFrontEnd::Cue> script = toFirstQuestion("n");
    script.push_back({8, ">>", "end\r"});
    script.push_back({21, "Press enter to continue, or", "end\r"});
    script.push_back({8, "Press Enter to end", "\r"});

    const GameEnd end = rig.play(script);
    EXPECT_EQ(end.kind, GameEnd::Kind::Returned) << end << "\n" << rowTrimmed(rig.front.last, 8);
    EXPECT_TRUE(rig.front.script.empty());
    EXPECT_GT(rig.front.clockReads, 0) << "the question draw is seeded from the clock port";
    EXPECT_FALSE(rig.pc->closing());
}

TEST(EmulatedPcGame, TheFrontEndHearsTheSpeakerStart) {
    PcRig rig;
    int playingWhenTold = 0;
    rig.front.soundStarted = [&] { playingWhenTold += rig.pc->speaker().isPlaying(); };
    rig.front.closeWhen = [](const FakeFrontEnd& front) { return front.pc->speaker().isPlaying(); };
    rig.play(toFirstQuestion("y"));
    EXPECT_GT(playingWhenTold, 0);
}

struct BankCase {
    const char* folder;
    bool withBank;
    GameEnd::Kind end;
    int row;
    std::string_view text;
};
void PrintTo(const BankCase& c, std::ostream* out) {
    *out << c.folder;
}

class EmulatedPcBank : public ::testing::TestWithParam<BankCase> {};

TEST_P(EmulatedPcBank, TheQuestionsComeFromTheFolderInTheSettings) {
    PcRig rig(false, true, GetParam().withBank);
    rig.front.closeWhen = [](const FakeFrontEnd& front) { return front.shows(8, ">>"); };
    const GameEnd end = rig.play(toFirstQuestion("n"));
    EXPECT_EQ(end.kind, GetParam().end) << end;
    EXPECT_TRUE(rig.front.shows(GetParam().row, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, EmulatedPcBank,
    ::testing::Values(
        // Closed at the first question's answer line (see EmulatedPcClose).
        BankCase{"with a bank: the first question", true, GameEnd::Kind::Fatal, 8, ">>"},
        BankCase{"empty", false, GameEnd::Kind::Returned, 1, "Data file is empty"}));

}  // namespace
}  // namespace lumavorn::testing
