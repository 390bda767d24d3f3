// Thread use of the overland loops: the heavy loops (face discharges, depth roughness, the
// explicit scheme's passes) start a thread team from kOvParallelCells cells, the light ones
// (copies, scans, checks) from kParallelLight (framework/threads.h).
#pragma once

#include "framework/threads.h"

inline const int& kOvParallelCells = kParallelHeavy;
