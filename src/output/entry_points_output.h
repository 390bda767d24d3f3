// Entry points of the output steps that the start-up chain and the time loop call before their
// modules exist. Each does nothing; a project that asks for such an output is refused at
// start-up (framework/unbuilt.h).
#pragma once

class main_var_struct;

// Start-up: constituent datasets.
void main_write_open_constituentdatasets(main_var_struct* var);
// Start-up: the plot window.
void main_init_Graphics(main_var_struct* var);
// Loop: nothing to do.
void mainloop_do_win_graphics(main_var_struct* var);
// Loop: the plot window.
void mainloop_do_xwin_graphics(main_var_struct* var);
// End of a normal run: summaries, reports, final maps.
void main_finish_output(main_var_struct* var);

class q8_data_struct;
struct q8_options;
// Reservoir-model segment fluxes: segment map, link/node list and flux file header; -1 on
// failure.
int q8FluxInit(q8_data_struct* data, q8_options* options, int** mask, int rows, int cols,
               int num_cells, double day_of_year, int toolbox_mode);
