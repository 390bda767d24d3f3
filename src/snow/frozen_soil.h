// Conductivity of partly frozen soil, from the liquid-water fraction that the frozen-ground
// model keeps per cell. Called by the infiltration and soil-moisture steps when card GTFSM is on.
#pragma once

// min(K, exp((1 - f) ln 1e-6 + f ln K)): conductivity K (any unit) with liquid fraction f.
double K_frozen_soil(double K, double f);
