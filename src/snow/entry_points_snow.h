// Entry points of the snow and permafrost readers and steps that the start-up chain and the
// time loop call before their modules exist. Each does nothing; a project that switches such a
// process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Permafrost mask and soil table.
void Setup_GIPL(main_var_struct* var);
// Loop: permafrost heat model.
void mainloop_GIPL(main_var_struct* var);
