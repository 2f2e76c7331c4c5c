#pragma once
// A whole game on the model, for tests: the console on a memory screen, a
// keyboard that a script types into when given texts appear on the screen,
// the music player rendering the sound instead of waiting for it, and a
// question bank in a temporary folder. Redirected input has ended from the
// start, so a wait that the script does not answer ends the game at once
// (quietly at a key wait, with "Input past end of file" in a line entry)
// instead of hanging.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "bank/random_generator.h"
#include "flow/game_context.h"
#include "game/game_assembly.h"
#include "game/run_game.h"
#include "sound/music_player.h"
#include "sound/note_queue.h"
#include "sound/offline_host.h"
#include "sound/playback_engine.h"
#include "support/bank_folder.h"
#include "support/console.h"
#include "support/frame_pacers.h"

namespace lumavorn {

// Readable game ends in failure messages.
inline std::ostream& operator<<(std::ostream& out, const GameEnd& end) {
    static constexpr std::array kNames = {"returned", "input exhausted", "fatal", "break"};
    return out << kNames[static_cast<std::size_t>(end.kind)]
               << (end.message.empty() ? "" : ": " + end.message);
}

}  // namespace lumavorn

namespace lumavorn::testing {

// The bank the saved reference screens (tests/reference) were made with.
// Played at noon, it deals record 2 first.
inline const std::vector<BankQuestion>& referenceBank() {
    static const std::vector<BankQuestion> bank = {
        {"In which year of the Ember Reach colony did the first Luma Vorn series begin?",
         {"12", "TWELVE", "XII", "THE TWELFTH"}},
        {"What was the name of the escort that crossed the Ember Reach beside the Luma Vorn on "
         "its maiden voyage?",
         {"HALDEN", "THE HALDEN", "", "HALDEN  ESCORT"}},
        {"Which colour is the beacon of Vorn Station?", {"RED", "", "", ""}},
    };
    return bank;
}

// Something the script does when a text appears on a row of the screen.
// "Appears": the row holds the text, and since the cue before it fired the
// row has been seen without it, so that a prompt repeated in the same place
// (the two "Press enter to continue") is answered once each.
struct Cue {
    int row = 0;
    std::string text;
    std::vector<KeyPress> keys;  // typed first
    std::function<void(const Screen&)> then;
    bool sawRowWithout = false;

    Cue& type(std::string_view typed) {
        for (char c : typed) keys.push_back(keys::typed(c));
        return *this;
    }
    Cue& press(std::initializer_list<KeyPress> presses) {
        keys.insert(keys.end(), presses);
        return *this;
    }
    // Runs after the keys are typed, and after any action given before.
    Cue& andThen(std::function<void(const Screen&)> action) {
        if (then) {
            then = [first = std::move(then), second = std::move(action)](const Screen& s) {
                first(s);
                second(s);
            };
        } else {
            then = std::move(action);
        }
        return *this;
    }
};

inline bool rowHolds(const Screen& screen, int row, std::string_view text) {
    return rowText(screen, row).find(text) != std::string::npos;
}

// A text expected at a row and column of the screen.
struct Placed {
    int row;
    int column;
    std::string text;
};

// The screen's characters are exactly these texts at their places, blanks elsewhere.
inline ::testing::AssertionResult showsExactly(const Screen& screen,
                                               const std::vector<Placed>& texts) {
    std::array<std::string, kRows + 1> want;
    for (std::string& row : want) row.assign(kColumns, ' ');
    for (const Placed& p : texts) want[p.row].replace(p.column - 1, p.text.size(), p.text);
    std::string differences;
    for (int row = 1; row <= kRows; ++row) {
        const std::string got = rowText(screen, row);
        if (got != want[row]) {
            differences += "row " + std::to_string(row) + "\n  want |" + want[row] + "|\n  got  |" +
                           got + "|\n";
        }
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences;
}

// Every cell of the screen has this attribute.
inline ::testing::AssertionResult allCellsHave(const Screen& screen, std::uint8_t attribute) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            if (screen.at(row, column).attr != attribute) {
                return ::testing::AssertionFailure()
                       << "row " << row << " column " << column << " has attribute "
                       << int{screen.at(row, column).attr} << ", not " << int{attribute};
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// A memory screen that plays a script of cues, in order, as the game presents.
class ScriptedScreen final : public MemorySink {
  public:
    explicit ScriptedScreen(Keyboard& keyboard) : keyboard_(keyboard) {}

    void present(const Screen& screen) override {
        MemorySink::present(screen);
        if (everyPresent) everyPresent(screen);
        // Several cues may fire on one present when their texts came together.
        while (next_ < script_.size() && fires(script_[next_], screen)) {
            Cue& cue = script_[next_++];
            for (const KeyPress& key : cue.keys) keyboard_.keyPressed(key);
            if (cue.then) cue.then(screen);
        }
    }

    Cue& when(int row, std::string text) {
        Cue& cue = script_.emplace_back();
        cue.row = row;
        cue.text = std::move(text);
        return cue;
    }
    // The cues not reached, for failure messages: "row 8 '>> '".
    std::string unplayed() const {
        std::string out;
        for (std::size_t i = next_; i < script_.size(); ++i)
            out += "row " + std::to_string(script_[i].row) + " '" + script_[i].text + "'; ";
        return out;
    }
    bool finished() const { return next_ == script_.size(); }

    std::function<void(const Screen&)> everyPresent;

  private:
    static bool fires(Cue& cue, const Screen& screen) {
        if (!rowHolds(screen, cue.row, cue.text)) {
            cue.sawRowWithout = true;
            return false;
        }
        return cue.sawRowWithout;
    }

    Keyboard& keyboard_;
    std::deque<Cue> script_;  // a deque keeps the references when() hands out
    std::size_t next_ = 0;
};

// The finished title as the sound question finds it.
inline const std::vector<Placed> kFinishedTitle = {
    {1, 37, "Dorian"}, {2, 38, "Vlask"},   {4, 36, "Presents:"},    {9, 38, "LUMA"},
    {10, 38, "VORN"},  {12, 37, "Trivia"}, {14, 35, "Version 2.1"}, {18, 1, "Do you want sound?"},
};

inline const GameEnd kReturned{GameEnd::Kind::Returned, ""};
inline const GameEnd kInputExhausted{GameEnd::Kind::InputExhausted, ""};
inline const GameEnd kInputPastEnd{GameEnd::Kind::Fatal, "Input past end of file"};

class GameRig {
  public:
    static constexpr int kMusicPassLimit = 200000;
    static constexpr TimeOfDay kNoon{12, 0, 0, 0};
    static constexpr CalendarDate kPlayDay{2026, 3, 9};

    GameRig() : GameRig(numberedQuestions(3, "A")) {}
    explicit GameRig(const std::vector<BankQuestion>& questions) {
        folder.writeBank(questions);
        host.setBeforePass([this](std::chrono::milliseconds upTo) {
            if (++musicPasses > kMusicPassLimit) throw std::runtime_error("music never ends");
            if (onMusicWait) onMusicWait(upTo);
        });
    }

    Cue& when(int row, std::string text) { return screen.when(row, std::move(text)); }

    // The screen as it was when the cue fired; empty when it never did.
    const std::optional<Screen>& snapshot(Cue& cue) {
        std::optional<Screen>& shot = snapshots_.emplace_back();
        cue.andThen([&shot](const Screen& s) { shot = s; });
        return shot;
    }
    const std::optional<Screen>& snapshot(int row, std::string text) {
        return snapshot(when(row, std::move(text)));
    }

    // The cues that take a game from the title to the first question: the
    // sound answer, Enter at the notes and at the credits, the instructions
    // answer. Each can be given more to do.
    struct Opening {
        Cue& title;
        Cue& notes;
        Cue& credits;
        Cue& appeal;
    };
    Opening throughOpening(std::string_view soundKey = "n",
                           std::string_view instructionsKey = "n") {
        Cue& title = when(18, "Do you want sound?").type(soundKey);
        Cue& notes = when(23, "Press enter to continue").type("\r");
        Cue& credits = when(23, "Press enter to continue").type("\r");
        Cue& appeal = when(20, "Would you like instructions (Y or N)?").type(instructionsKey);
        return {title, notes, credits, appeal};
    }

    // Runs steps of the game as main does: every end comes back here.
    // The whole game, from the start to whichever end the script leads it to.
    GameEnd playWholeGame() {
        return run([this] { runGame(context); });
    }

    GameEnd run(const std::function<void()>& steps) {
        keyboard.streamEnded();
        return endGame(context, steps);
    }

    void type(std::string_view text) {
        for (char c : text) keyboard.keyPressed(keys::typed(c));
    }

    // Entries handed to the player since the start of the run.
    std::uint64_t queued() const { return queue.endIndex(); }
    const Screen& shown() const { return screen.last; }

    BankFolder folder;
    Keyboard keyboard;
    ScriptedScreen screen{keyboard};
    NoteQueue queue;
    PlaybackEngine engine{queue};
    OfflineHost host{engine};
    FrameCounter pacer;
    GameAssembly game{GameDevices{screen, keyboard, engine, host, pacer, [] { return kNoon; },
                                  folder.path(), [] { return kPlayDay; }}};
    TextConsole& console = game.console;
    MusicPlayer& player = game.player;
    QuestionBank& bank = game.bank;
    RandomGenerator& random = game.random;
    GameState& state = game.state;
    GameContext& context = game.context;
    std::function<void(std::chrono::milliseconds)> onMusicWait;
    int musicPasses = 0;

  private:
    std::deque<std::optional<Screen>> snapshots_;
};

}  // namespace lumavorn::testing
