// The restart file of a toolbox search (case name + ".rst"): the search state and the control
// record's changing fields as text, rewritten after every completed iteration, so that a
// search stopped early continues with "/r". Every count comes from the current control file.
#pragma once

#include "calibration/toolbox/pest_control.h"
#include "calibration/toolbox/search_state.h"

// Replaces the restart file with the state of `s` and `c`. A file that cannot be created is
// passed over (the search goes on without it). Returns 0.
int WriteRSTFile(const PESTControlFile* c, const FileWrite& names, const slm_search_state* s);
// Restores the state written by WriteRSTFile. Nothing is changed unless the whole file reads:
// 1 after a message when it cannot be opened, holds a word that is not a number, too few or
// too many numbers, or a count outside its range; else 0, with phiRatio = phi / starting phi.
int ReadRSTFile(PESTControlFile* c, const FileWrite& names, slm_search_state* s);
// Without a caller: the regularisation form (no secant settings, observation rows of the
// Jacobians only, no starting phi, no last cyclic column).
int WriteRSTFileReg(const PESTControlFile* c, const FileWrite& names, const slm_search_state* s);
int ReadRSTFileReg(PESTControlFile* c, const FileWrite& names, slm_search_state* s);
