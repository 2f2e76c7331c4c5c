/*
 * Pins down the whole chain from clock to question: seeding sets the generator's state, a draw is
 * scaled to a record number, and the asked-flags table decides whether that record is taken. The
 * early tests check each link alone against worked values. The PickNext tests then run the links
 * together, in the order the code needs: set recordCount, fill the flags, seed, then draw while
 * isExhausted is false.
 */
#include "bank/question_picker.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "bank/random_generator.h"
#include "console/messages.h"
#include "console/program_end.h"

namespace lumavorn {
namespace {

// Expected draws are written as the 24-bit state and divided by this. The quotient is exact in
// double and in float, so the tests can compare with EXPECT_EQ and no tolerance.
constexpr double kTwoTo24 = 16777216.0;

TEST(RandomGenerator, FirstValuesWithoutReseeding) {
    RandomGenerator random;
    // The first value from the start state: 327680 x 16598013 + 12820163, modulo 2^24, is
    // 11837123. Each later one comes from the state before it.
    for (double expected : {11837123.0, 8949370.0, 9722709.0}) {
        EXPECT_EQ(random.nextValue(), static_cast<float>(expected / kTwoTo24));
    }
}

TEST(RandomGenerator, ReseedReplacesBitsEightToTwentyThreeOnly) {
    // The low byte 56h must survive the reseed, while 1234h above it is replaced and leaves no
    // trace.
    RandomGenerator random(0x123456);
    random.reseed(43200.0);  // upper half 40E51800h: 1800h ^ 40E5h = 58E5h
    EXPECT_EQ(random.state(), 0x58E556u);
}

TEST(SeedFromClock, TimeOfDaySetsTheState) {
    struct Case {
        TimeOfDay time;
        std::uint32_t state;
        double firstValue;  // times 2^24
    };
    // The start state's low byte is 0, so each seeded state is a multiple of 256: noon gives
    // 58E500h, which is 5825792. Midnight seeds with 0.0, whose bits are all zero, so its first
    // value is the bare increment.
    const std::vector<Case> cases = {
        {{12, 0, 0, 0}, 5825792, 9236419},
        {{0, 0, 0, 0}, 0, 12820163},
        {{7, 30, 15, 25}, 2165248, 557251},
        // 86399.99 is not a float; the seconds round to 86399.9921875 first.
        {{23, 59, 59, 99}, 5704192, 6717635},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        RandomGenerator random;
        seedFromClock(random, c.time);
        EXPECT_EQ(random.state(), c.state);
        EXPECT_EQ(random.nextValue(), static_cast<float>(c.firstValue / kTwoTo24));
    }
}

TEST(CandidateRecord, RoundsTheScaledDrawToNearestEven) {
    struct Case {
        float u;
        float recordCount;
        int record;
    };
    const float noon = static_cast<float>(9236419 / kTwoTo24);
    // The largest value nextValue can return. Scaled by 199 it stays just under 199, rounds up to
    // it and gives record 200, so the top record is reachable.
    const float largest = static_cast<float>((kTwoTo24 - 1) / kTwoTo24);
    const std::vector<Case> cases = {
        {0.5f, 22.0f, 11},        // x = 10.5: 10 is even
        {0.5f, 24.0f, 13},        // x = 11.5: 12 is even
        {noon, 200.0f, 111},      // x = 109.556...
        {0.0f, 200.0f, 1},        // the lowest draw
        {largest, 200.0f, 200},   // the highest draw
        {largest, 1.0f, 1},       // a one-record bank
        {largest, 200.75f, 201},  // the never-asked entry of a fractional count
        {0.25f, 3.0f, 1},         // x = 0.5: down to 0
        {0.75f, 3.0f, 3},         // x = 1.5: up to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(candidateRecord(c.u, c.recordCount), c.record);
    }
}

TEST(CandidateRecord, EndRecordsComeUpHalfAsOften) {
    // Every draw value of the full period, thinned evenly: exact proportions.
    std::vector<int> hits(201, 0);
    // Steps of 64 give 262144 draws, about 1317 for each inner record.
    for (std::uint32_t j = 0; j < (1u << 24); j += 64) {
        ++hits[static_cast<std::size_t>(candidateRecord(static_cast<float>(j / kTwoTo24), 200.0f))];
    }
    EXPECT_EQ(hits[0], 0);
    // Covers records 2 to 199, leaving out the two ends and the unused entry 0.
    const auto [low, high] = std::minmax_element(hits.begin() + 2, hits.begin() + 200);
    EXPECT_LE(*high - *low, 1);
    // Rounding gives an inner record a span one unit wide, but record 1 only 0 to 0.5 and record
    // 200 only 198.5 to 199. Twice an end's hits should therefore match an inner record's.
    for (int end : {1, 200}) EXPECT_NEAR(hits[end] * 2.0 / *low, 1.0, 0.01) << end;
}

TEST(InitAskedFlags, MarksTheWholeRecordsOnly) {
    struct Case {
        float recordCount;
        std::vector<float> flags;
    };
    // The table's size follows the rounded count R, the -1 marks follow the whole part. So 0.78125
    // has an entry 1 that is never askable, and 4.75 (R = 5) has a spare entry 5.
    const std::vector<Case> cases = {
        {1.0f, {0, -1}},
        {0.78125f, {0, 0}},
        {2.5f, {0, -1, -1}},         // R = 2, ties to even
        {3.5f, {0, -1, -1, -1, 0}},  // R = 4
        {4.75f, {0, -1, -1, -1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordCount);
        GameState state;
        state.recordCount = c.recordCount;
        initAskedFlags(state);
        EXPECT_EQ(state.askedFlags, c.flags);
    }
}

TEST(InitAskedFlags, ABankTooLargeForTheTableIsFatal) {
    struct Case {
        float recordCount;
        std::string_view message;
    };
    // The limits apply after rounding: 16383.5 goes to the even 16384 and already fails, and
    // 32767.5 goes to 32768, which changes the message.
    const std::vector<Case> cases = {
        {16383.5f, messages::SubscriptOutOfRange}, {16384.0f, messages::SubscriptOutOfRange},
        {32767.0f, messages::SubscriptOutOfRange}, {32767.5f, messages::Overflow},
        {41943040.0f, messages::Overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordCount);
        GameState state;
        state.recordCount = c.recordCount;
        try {
            initAskedFlags(state);
            // Records the failure without leaving the test, so the remaining sizes are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, c.message);
            EXPECT_EQ(error.module, FailureModule::Picker);
        }
    }
}

// A broken draw loop never returns: the alarm ends the run instead of
// letting it hang.
class PickNext : public ::testing::Test {
  protected:
    // The default action of SIGALRM ends the process. TearDown cancels the timer so that it cannot
    // fire in a later test.
    void SetUp() override { ::alarm(120); }
    void TearDown() override { ::alarm(0); }
};

// Plays the question loop of a whole game and returns the records in the
// order they were asked.
std::vector<int> playToTheEnd(GameState& state, RandomGenerator& random) {
    initAskedFlags(state);
    std::vector<int> asked;
    // The loop test is also pickNext's precondition: it runs only while an unasked record is left.
    // With a count of 0.78125 the body never runs.
    for (state.questionNumber = 1; !isExhausted(state); state.questionNumber += 1) {
        const int record = pickNext(state, random);
        EXPECT_EQ(state.currentRecord, static_cast<float>(record));
        EXPECT_EQ(state.askedFlags[static_cast<std::size_t>(record)], 1.0f);
        asked.push_back(record);
    }
    return asked;
}

TEST_F(PickNext, AGameAsksEveryWholeRecordExactlyOnce) {
    struct Case {
        float recordCount;
        int wholeRecords;
    };
    const std::vector<Case> cases = {
        {1.0f, 1}, {0.78125f, 0}, {2.5f, 2}, {200.0f, 200}, {200.390625f, 200}, {200.75f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordCount);
        GameState state;
        state.recordCount = c.recordCount;
        RandomGenerator random;
        seedFromClock(random, {9, 41, 7, 53});
        const std::vector<int> asked = playToTheEnd(state, random);

        std::set<int> distinct(asked.begin(), asked.end());
        EXPECT_EQ(asked.size(), static_cast<std::size_t>(c.wholeRecords));
        EXPECT_EQ(distinct.size(), asked.size());
        // A bank without a whole record leaves the set empty, and an empty set has no first or
        // last element to read. Otherwise, n distinct records from 1 to n mean that none was
        // skipped.
        if (!asked.empty()) {
            EXPECT_EQ(*distinct.begin(), 1);
            EXPECT_EQ(*distinct.rbegin(), c.wholeRecords);
        }
        EXPECT_EQ(std::count(state.askedFlags.begin(), state.askedFlags.end(), -1.0f), 0);
    }
}

TEST_F(PickNext, AtNoonTheFirstOfTwoHundredIsRecord111) {
    GameState state;
    state.recordCount = 200;
    initAskedFlags(state);
    RandomGenerator random;
    seedFromClock(random, {12, 0, 0, 0});
    EXPECT_EQ(pickNext(state, random), 111);
}

TEST_F(PickNext, EveryRejectedDrawAdvancesTheGenerator) {
    GameState state;
    state.recordCount = 200.75f;  // entry 201 exists but is never askable
    initAskedFlags(state);
    // Leaves record 1 as the only one still open, so almost every draw has to be rejected.
    for (std::size_t i = 2; i <= 200; ++i) state.askedFlags[i] = 1;
    RandomGenerator random;
    seedFromClock(random, {18, 3, 44, 2});

    // Copied after seeding and before pickNext, so both generators start from the same state and
    // the replay can count the rejections.
    RandomGenerator replay = random;
    int draws = 0;
    while (candidateRecord(replay.nextValue(), state.recordCount) != 1) ++draws;

    EXPECT_EQ(pickNext(state, random), 1);
    // Without at least one rejection the state comparison below would prove nothing about rejected
    // draws.
    EXPECT_GT(draws, 0);
    EXPECT_EQ(random.state(), replay.state());
    EXPECT_EQ(state.askedFlags[201], 0.0f);
}

TEST(IsExhausted, ComparesQuestionNumberWithTheCountAsFloats) {
    struct Case {
        float questionNumber;
        float recordCount;
        bool exhausted;
    };
    // Rounding the count first would break the first case: 0.78125 would become 1, and question 1
    // would no longer be past the end.
    const std::vector<Case> cases = {
        {1, 0.78125f, true},      {1, 1, false},    {2, 1, true}, {200, 200.390625f, false},
        {201, 200.390625f, true}, {201, 200, true},
    };
    for (const Case& c : cases) {
        GameState state;
        state.questionNumber = c.questionNumber;
        state.recordCount = c.recordCount;
        EXPECT_EQ(isExhausted(state), c.exhausted) << c.questionNumber << " of " << c.recordCount;
    }
}

}  // namespace
}  // namespace lumavorn
