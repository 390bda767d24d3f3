// Random starts of the estimation toolbox's global searches: the sample seed sequence, the
// uniform generator with its shuffle table, one random parameter set within the bounds, and the
// seeds file "RandomNumberSeeds.prn" that records the seeds and plays them back. The -ms, -tr
// and -mlsl modes draw every sample through tb_draw_sample.
#pragma once

#include <cstdint>
#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// One step of the sample seed sequence: advances the 64-bit base state and returns the seed of
// the next sample (zero or negative, so that the generator restarts from it).
long NextSampleSeed(std::uint64_t* state);
// A uniform number in (0, 1); a seed of zero or below restarts the generator from it, a
// positive one continues the sequence. *seed changes on every call.
double ran1(long* seed);
// Clears the generator's process-wide state, as at program start.
void tb_ran1_reset();
// Draws every adjustable parameter's value uniformly between its bounds (in the natural value
// for a "log" parameter, held as its logarithm); fixed and tied ones are left. Returns 0.
int URS(PESTControlFile* c, long* seed);

// What a mode does with the seeds file.
enum tb_seeds_use : int {
    SEEDS_NONE = 0,  // neither written nor read
    SEEDS_WRITE = 1, // the sample seed of every sample written before the draw
    SEEDS_READ = 2,  // the low half of every sample seed read back before the draw
    SEEDS_AFTER = 3  // the seed as the draw left it written after the draw and the tie step
};
// One sample: the next sample seed (written or read back as `use` says), the draw, and the
// tied parameters set from their parents. The sample seed is left in *seed.
void tb_draw_sample(PESTControlFile* c, std::uint64_t* state, tb_seeds_use use, FILE* seeds,
                    long* seed);
