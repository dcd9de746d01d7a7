// The one pseudo-random generator of the program.
#pragma once

#include <cstdint>

// Seeds the generator from the time of day, so every run draws a different sequence.
void Randomize();

// Seeds the generator with a fixed value, so a run can be repeated.
void RandSeed(std::uint64_t seed);

// A uniformly distributed integer from 0 to n - 1 (0 when n < 1).
int Random(int n);
