// Start-up checks of the nutrient options, run last among the consistency checks when the
// project couples the nutrient model. The nutrient options have no checks of their own
// beyond those; the step exists so that the order of the start-up checks stays fixed.
#pragma once

class nutr_main;

// Checks the nutrient record against itself; it finds nothing to refuse.
void ntr_Checks(nutr_main* nutr);
