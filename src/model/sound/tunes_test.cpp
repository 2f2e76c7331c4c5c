/*
 * Checks the tunes on two levels. The Theme tests only parse the strings, mostly feeding each
 * phrase the settings the one before returned, and compare the resulting entries with fixed
 * lengths, octaves and totals. The TunesTest cases send them through a player, queue and engine,
 * with an offline host that renders while the player waits, and look at what is queued, how often
 * the player waited and which samples came out. Both rely on the same pairing: a sounding entry
 * followed by its gap, which notesOf() folds back into one note.
 */
#include "sound/tunes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "sound/mml_parser.h"
#include "sound/offline_host.h"

namespace lumavorn {
namespace {

using Entries = std::vector<QueueEntry>;

struct Note {
    std::uint16_t frequency;  // 0 for a rest
    std::uint32_t total;      // sounding part plus its gap
};

// Each note of these tunes is a sounding entry followed by its gap.
std::vector<Note> notesOf(const Entries& entries) {
    // Whatever follows a sounding entry is counted as its gap, unchecked, so a note without a gap
    // would swallow its successor.
    std::vector<Note> notes;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].frequency == 0) {
            notes.push_back({0, entries[i].units});
            continue;
        }
        const std::uint32_t gap = i + 1 < entries.size() ? entries[i + 1].units : 0;
        notes.push_back({entries[i].frequency, entries[i].units + gap});
        ++i;
    }
    return notes;
}

int octaveOf(std::uint16_t hz) {
    // Tries the 84 notes of seven octaves until one has this frequency; rests, with frequency 0,
    // must be kept out by the caller.
    for (int octave = 0; octave <= 6; ++octave) {
        for (int k = 0; k < 12; ++k) {
            if (noteFrequency(octave, k) == hz) return octave;
        }
    }
    throw std::logic_error("not a note of the scale");
}

std::uint32_t unitsOf(const Entries& entries) {
    std::uint32_t units = 0;
    for (const QueueEntry& e : entries) units += e.units;
    return units;
}

// The theme's phrases as the player sees them, each from the settings the
// previous one left.
std::vector<MmlResult> themeAsPlayed() {
    std::vector<MmlResult> phrases;
    // The prelude is parsed for its settings alone, and each result's settings feed the next
    // parse, since phrases 1, 2 and 8 set no octave of their own.
    MusicSettings settings = parseMml(tunes::themePrelude).settings;
    for (const std::string_view phrase : tunes::themePhrases) {
        phrases.push_back(parseMml(phrase, settings));
        settings = phrases.back().settings;
    }
    return phrases;
}

// Note totals in normal articulation: E 74, DQ 224, DDQ 261, DDH 524, DH 449,
// quarters with 8/6/7 dots 296/294/296; in phrase 8, H 299, DDE 129, Q 149.
struct PhraseFacts {
    // Two for each note and one for each rest: phrase 1 has 18 notes and 1 rest, so 37.
    std::size_t entries;
    std::vector<std::uint32_t> noteTotals;  // in order
    std::vector<std::uint32_t> rests;       // in order
    int hundredths;                         // playing time, rounded
    std::set<int> octaves;
};

TEST(Theme, EachPhraseHasTheNotesRestsOctavesAndTimeOfItsPlace) {
    constexpr std::uint32_t E = 74, DQ = 224, DDQ = 261, DDH = 524, DH = 449;
    const PhraseFacts facts[] = {
        {37, {DDQ, E, DDQ, E, E, E, E, DQ, DDH, E, E, E, E, DDQ, E, E, DQ, DDH}, {75}, 792, {2, 3}},
        {37, {DDQ, E, DDQ, E, E, E, E, DQ, DDH, E, E, E, E, DDQ, E, E, DQ, DDH}, {75}, 792, {2, 3}},
        {20, {E, E, 296, E, E, 294, E, E, 296, DH}, {}, 445, {2, 3}},
        {16, {DQ, E, DQ, E, DQ, E, DQ, DDH}, {}, 411, {2, 3}},
        {20, {DDQ, E, E, E, E, E, DDQ, E, E, DDH}, {}, 391, {2, 3}},
        {17, {DQ, E, DQ, E, DQ, E, DQ, DDH}, {75}, 429, {2, 3}},
        {32, {DDQ, E, E, E, E, E, E, DDQ, DDH, E, E, E, DQ, DQ, DQ, DQ}, {}, 652, {2, 3}},
        {24, {299, E, E, E, E, 129, 149, E, E, E, E}, {75, 112}, 339, {2, 3}},
    };
    const auto phrases = themeAsPlayed();
    for (std::size_t p = 0; p < phrases.size(); ++p) {
        SCOPED_TRACE("phrase " + std::to_string(p + 1));
        const PhraseFacts& want = facts[p];
        ASSERT_FALSE(phrases[p].fault.has_value());
        EXPECT_EQ(phrases[p].entries.size(), want.entries);
        std::vector<std::uint32_t> totals, rests;
        std::set<int> octaves;
        for (const Note& n : notesOf(phrases[p].entries)) {
            (n.frequency ? totals : rests).push_back(n.total);
            if (n.frequency) octaves.insert(octaveOf(n.frequency));
        }
        EXPECT_EQ(totals, want.noteTotals);
        EXPECT_EQ(rests, want.rests);
        // Four units count as a hundredth of a second, rounded to the nearest: phrase 3 has 1779
        // units, and 1781 / 4 gives 445.
        EXPECT_EQ((unitsOf(phrases[p].entries) + 2) / 4,
                  static_cast<std::uint32_t>(want.hundredths));
        EXPECT_EQ(octaves, want.octaves);
    }
}

TEST(Theme, PhrasesEndWithTheirRestsAndLongNotes) {
    const auto phrases = themeAsPlayed();
    // Phrases 1, 2 and 6 close with an eighth rest after their last note.
    for (const std::size_t p : {0u, 1u, 5u}) {
        // A rest is a single entry with no gap: 75 units for an eighth, against 74 for an eighth
        // note with its gap.
        EXPECT_EQ(phrases[p].entries.back(), (QueueEntry{75, 0})) << "phrase " << p + 1;
    }
    // Indexes count rests too: five notes, the rest at 5, two more notes, the rest at 8.
    const auto phrase8 = notesOf(phrases[7].entries);
    EXPECT_EQ(phrase8[5].frequency, 0u);  // the eighth rest after the fifth note
    EXPECT_EQ(phrase8[8].frequency, 0u);  // the dotted eighth rest after the quarter
}

TEST(Theme, WholeThemeMakes203EntriesAndLastsFortyTwoAndAHalfSeconds) {
    Entries all;
    for (const MmlResult& phrase : themeAsPlayed()) {
        all.insert(all.end(), phrase.entries.begin(), phrase.entries.end());
    }
    EXPECT_EQ(all.size(), 203u);
    EXPECT_EQ(unitsOf(all), 17002u);  // 42.505 s
    EXPECT_EQ((unitsOf(all) + 20) / 40, 425u);
    // The last 38 entries are the final seven notes of phrase 7, 14 entries and 1118 units, and
    // all of phrase 8, 24 entries and 1356 units. playTheme() returns with exactly these still
    // queued.
    EXPECT_EQ(unitsOf(Entries(all.end() - 38, all.end())), 2474u);
}

TEST(Theme, OnlyPhrasesThreeToSevenSetTheirOwnOctave) {
    struct Case {
        std::size_t phrase;
        bool setsOctave;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {3, true},
                          {4, true},  {5, true},  {6, true}, {7, false}};
    for (const Case& c : cases) {
        // Only the starting octave differs, so the first entries agree just when the phrase sets
        // an octave before its first note.
        MusicSettings low{160, 1, 4, Articulation::Normal, PlayMode::Background};
        MusicSettings high = low;
        high.octave = 5;
        const auto fromLow = parseMml(tunes::themePhrases[c.phrase], low).entries;
        const auto fromHigh = parseMml(tunes::themePhrases[c.phrase], high).entries;
        EXPECT_EQ(fromLow.front() == fromHigh.front(), c.setsOctave) << "phrase " << c.phrase + 1;
    }
    const auto phrases = themeAsPlayed();
    EXPECT_EQ(phrases[0].settings.octave, 2);  // phrase 2 starts where phrase 1 left off
    EXPECT_EQ(phrases[6].settings.octave, 3);  // phrase 8 starts where phrase 7 left off
    EXPECT_EQ(phrases[7].settings.octave, 2);
}

TEST(Theme, EveryNoteAndRestCarriesItsOwnLength) {
    for (const std::string_view phrase : tunes::themePhrases) {
        MusicSettings a{160, 3, 4, Articulation::Normal, PlayMode::Background};
        MusicSettings b = a;
        // A note without a written length would take the default, 4 in one parse and 16 in the
        // other, and make the entries differ.
        b.defaultLength = 16;
        EXPECT_EQ(parseMml(phrase, a).entries, parseMml(phrase, b).entries) << phrase;
    }
}

TEST(Theme, PhraseEightTurnsStaccatoAfterItsThirdNoteAndEndsWithEighthsInOctaveTwo) {
    MusicSettings start{160, 3, 4, Articulation::Normal, PlayMode::Foreground};
    const Entries entries = parseMml(tunes::codaPhrase, start).entries;
    std::vector<bool> staccato;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].frequency == 0) continue;
        const std::uint32_t total = entries[i].units + entries[i + 1].units;
        // An eighth note of 74 units has a gap of 74 / 4 = 18 in staccato, where 74 / 8 would be
        // 9. The second test matters for totals so small that both quotients agree.
        staccato.push_back(entries[i + 1].units == total / 4 && entries[i + 1].units != total / 8);
        ++i;
    }
    EXPECT_EQ(staccato, (std::vector<bool>{false, false, false, true, true, true, true, true, true,
                                           true, true}));
    const auto notes = notesOf(entries);
    for (std::size_t i = notes.size() - 4; i < notes.size(); ++i) {
        EXPECT_EQ(octaveOf(notes[i].frequency), 2);
        EXPECT_EQ(notes[i].total, 74u);
    }
}

// ---- the tunes played through the player, with the engine driven by hand ----

class TunesTest : public ::testing::Test {
  protected:
    TunesTest() {
        host.setChunkFrames(997);
        // Counts how often the player waits, and turns an endless wait into a failed test instead
        // of a hang.
        host.setBeforePass([this](std::chrono::milliseconds) {
            if (++passes > 100000) throw std::runtime_error("the player never stops waiting");
        });
    }
    Entries drainQueue() {
        Entries entries;
        while (auto front = queue.front()) {
            queue.popFront(front->index);
            entries.push_back(front->entry);
        }
        return entries;
    }

    // The engine needs the queue, the host needs the engine and the player needs engine and host,
    // so the declaration order matters.
    NoteQueue queue;
    PlaybackEngine engine{queue};
    OfflineHost host{engine};
    MusicPlayer player{engine, host};
    int passes = 0;
};

TEST_F(TunesTest, ThemeHandsOverEachPhraseWhileTheQueueIsFull) {
    struct Check {
        std::size_t queued;
        int passes;
        bool playing;
    };
    std::vector<Check> checks;
    tunes::playTheme(player, [&] {
        checks.push_back({queue.size(), passes, player.isPlaying()});
        return true;
    });
    ASSERT_EQ(checks.size(), 8u);
    EXPECT_EQ(checks[0].queued, 0u);  // the prelude queues nothing
    EXPECT_FALSE(checks[0].playing);
    EXPECT_EQ(checks[1].queued, 37u);  // phrase 1 fits whole, started at once
    EXPECT_EQ(checks[1].passes, 0);
    EXPECT_TRUE(checks[1].playing);
    // By the third check 74 entries have been handed over; with 38 still queued, the engine must
    // have taken 36 while the player waited.
    for (std::size_t i = 2; i < checks.size(); ++i) EXPECT_EQ(checks[i].queued, 38u) << i;
    // Returns with the end of phrase 7 and all of phrase 8 still to play.
    EXPECT_TRUE(player.isPlaying());
    const Entries left = drainQueue();
    EXPECT_EQ(left.size(), 38u);
    EXPECT_EQ(unitsOf(left), 2474u);
}

TEST_F(TunesTest, ThemeStopsAtThePhraseBoundaryOnceSoundIsOff) {
    struct Case {
        int checksWhileOn;  // phrases queued before the flag is seen off
        std::size_t entries;
        std::uint32_t units;
    };
    // Totals of whole phrases: 37 + 37 + 20 = 94 entries after three, and 203 - 24 = 179 after
    // seven, when only phrase 8 is left out.
    const Case cases[] = {{0, 0, 0}, {1, 37, 3168}, {3, 94, 8115}, {7, 179, 15646}};
    for (const Case& c : cases) {
        NoteQueue q;
        PlaybackEngine e{q};
        OfflineHost h{e};
        MusicPlayer p{e, h};
        int checks = 0;
        // True for the first checksWhileOn calls, so exactly that many phrases are played before
        // the flag reads off.
        tunes::playTheme(p, [&] { return checks++ < c.checksWhileOn; });
        EXPECT_EQ(q.endIndex(), c.entries) << c.checksWhileOn;
        // What was queued plays to its end.
        h.renderUntilSilent(PlaybackEngine::boundaryFrame(20000));
        EXPECT_FALSE(p.isPlaying());
        EXPECT_GE(e.framesRendered(), PlaybackEngine::boundaryFrame(c.units));
        // Frames are rendered in chunks, so the clock may pass the last boundary, but by less than
        // 997 frames.
        EXPECT_LT(e.framesRendered(), PlaybackEngine::boundaryFrame(c.units) + 997);
    }
}

TEST_F(TunesTest, WholeThemeIsPlacedExactlyToTheSample) {
    // Must be on before playTheme(), which already renders most of the theme while waiting for
    // room in the queue.
    host.setRecording(true);
    tunes::playTheme(player, [] { return true; });
    host.renderUntilSilent(PlaybackEngine::boundaryFrame(20000));
    const auto& out = host.recorded();
    Entries all;
    for (const MmlResult& phrase : themeAsPlayed()) {
        all.insert(all.end(), phrase.entries.begin(), phrase.entries.end());
    }
    std::uint64_t units = 0;
    int onsets = 0;
    for (const QueueEntry& e : all) {
        // Playback starts at frame 0, so positions in the recording are the boundaries of the
        // running unit total.
        const std::size_t from = PlaybackEngine::boundaryFrame(units);
        units += e.units;
        const std::size_t to = PlaybackEngine::boundaryFrame(units);
        ASSERT_LE(to, out.size());
        if (e.frequency != 0) {
            // Every note starts after silence: its first sample is the boundary.
            EXPECT_NE(out[from], 0) << "note at unit " << units - e.units;
            if (from > 0) {
                EXPECT_EQ(out[from - 1], 0) << "note at unit " << units - e.units;
            }
            ++onsets;
        } else {
            EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(from + 48),
                                    out.begin() + static_cast<std::ptrdiff_t>(to),
                                    [](std::int16_t v) { return v == 0; }))
                << "silence at unit " << units - e.units;
        }
    }
    // 99 notes with their gaps make 198 entries, and the 5 rests bring them to the theme's 203.
    EXPECT_EQ(onsets, 99);
    EXPECT_EQ(units, 17002u);
}

TEST_F(TunesTest, EachSoundLeavesThePlayerSettingsItsSuccessorStartsFrom) {
    using A = Articulation;
    using M = PlayMode;
    tunes::playTheme(player, [] { return true; });
    // Staccato comes from phrase 8 and is not reset by the sounds after it; the length 8 set by
    // the jingle survives the same way, while the buzz changes nothing.
    EXPECT_EQ(player.settings(), (MusicSettings{160, 2, 4, A::Staccato, M::Background}));
    tunes::playCorrectJingle(player, tunes::correctJingle);
    EXPECT_EQ(player.settings(), (MusicSettings{160, 4, 8, A::Staccato, M::Background}));
    tunes::playWrongBuzz(player);
    EXPECT_EQ(player.settings(), (MusicSettings{160, 4, 8, A::Staccato, M::Background}));
    tunes::playCoda(player);
    EXPECT_EQ(player.settings(), (MusicSettings{160, 2, 8, A::Staccato, M::Foreground}));
    // The coda prelude switches to foreground, so playCoda() has waited for the end.
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(TunesTest, JingleIsSevenEighthsInOctaveFourAndDoesNotWait) {
    tunes::playCorrectJingle(player, tunes::correctJingle);
    // No pass means play() returned without waiting, as background mode allows.
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(player.isPlaying());
    const Entries entries = drainQueue();
    std::vector<std::uint16_t> pitches;
    for (const Note& n : notesOf(entries)) {
        pitches.push_back(n.frequency);
        EXPECT_EQ(n.total, 74u);
    }
    EXPECT_EQ(pitches, (std::vector<std::uint16_t>{1760, 1397, 1175, 1397, 1760, 1397, 1397}));
    EXPECT_EQ(unitsOf(entries), 518u);
}

TEST_F(TunesTest, BuzzIsFortyThreeHertzForTwoHundredTwentyUnits) {
    tunes::playWrongBuzz(player);  // foreground, but nothing queued to wait for
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(player.isPlaying());
    // 10 ticks become 220 units, 22 to a tick, in a single entry without a gap.
    EXPECT_EQ(drainQueue(), (Entries{{220, 43}}));
}

TEST_F(TunesTest, CodaWaitsForTheJingleThenReturnsWhenHeard) {
    tunes::playCorrectJingle(player, tunes::correctJingle);
    tunes::playCoda(player);
    EXPECT_FALSE(player.isPlaying());
    // Without the theme, the coda's first three notes are in normal articulation.
    const std::uint32_t codaUnits = unitsOf(parseMml(tunes::codaPhrase, {160, 3, 8}).entries);
    EXPECT_EQ(codaUnits, 1356u);
    EXPECT_GE(engine.framesRendered(),
              PlaybackEngine::boundaryFrame(518) + PlaybackEngine::boundaryFrame(codaUnits));
}

TEST_F(TunesTest, CodaAfterTheThemeIsStaccatoThroughout) {
    tunes::playTheme(player, [] { return true; });
    // Plays out what the theme left queued, so that drainQueue() sees the coda alone.
    host.renderUntilSilent(PlaybackEngine::boundaryFrame(20000));
    player.play(tunes::codaPrelude);
    player.play("mb");  // hold the coda in the queue to look at it
    player.play(tunes::codaPhrase);
    const Entries entries = drainQueue();
    ASSERT_EQ(entries.size(), 24u);
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i].frequency == 0) continue;
        const std::uint32_t total = entries[i].units + entries[i + 1].units;
        // This includes the first three notes: the theme's staccato carries over, since the coda
        // prelude sets no articulation.
        EXPECT_EQ(entries[i + 1].units, total / 4) << "note ending at entry " << i + 1;
        ++i;
    }
}

}  // namespace
}  // namespace lumavorn
