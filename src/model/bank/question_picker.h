#pragma once
// Choosing the next question: the asked-flags table, the draw and the
// exhaustion test, and the seeding of the generator from the time of day.
#include "bank/random_generator.h"
#include "state/game_state.h"
#include "state/time_of_day.h"

namespace lumavorn {

// Reseeds with the seconds since midnight as a single-precision value.
void seedFromClock(RandomGenerator& random, TimeOfDay time);

// Sizes askedFlags 0..round(recordCount) and marks the whole records 1..
// recordCount as not asked. A bank too large for the table is fatal:
// "Overflow" past 32767 entries, "Subscript out of range" from 16384.
void initAskedFlags(GameState& state);

// True once every whole record has been asked.
bool isExhausted(const GameState& state);

// The record a draw u in [0, 1) proposes: u x (recordCount - 1), rounded to
// nearest with ties to even, plus 1.
int candidateRecord(float u, float recordCount);

// Draws until it finds a record not yet asked, marks it asked, stores it in
// currentRecord and returns it. Only when isExhausted is false.
int pickNext(GameState& state, RandomGenerator& random);

}  // namespace lumavorn
