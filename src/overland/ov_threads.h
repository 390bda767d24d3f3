// Thread use of the overland loops: below this many cells a per-cell loop costs less on the
// calling thread than the start and join of a team, so the loops run there.
#pragma once

constexpr int kOvParallelCells = 2048;
