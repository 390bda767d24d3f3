// The plot window's steps in a run: the start-up row that opens it (with XWINDOWS), the time-loop
// step that brings it up to date every X_FREQ steps while an event runs, and the colour bands
// of the map panels that the update takes from the run state. The window itself is output/xwin.
#pragma once

class main_var_struct;
struct plot_window;

// Start-up: the discharge buffer and the window; the run stops when the display or the font
// cannot be had.
void main_init_Graphics(const main_var_struct* var);
// Loop: the second graphics step, right after the clock advance; it has nothing to do.
void mainloop_do_win_graphics(const main_var_struct* var);
// Loop: adds the outlet discharge to the plot, recolours the panels and shows the picture.
void mainloop_do_xwin_graphics(const main_var_struct* var);
// Adds the discharge q (m3/s) to the buffer disch[1..N] holding *count values; when the count
// reaches N - 1 the buffer scrolls by one, keeping the newest value at N - 2, and 1 is returned.
int xwin_add_discharge(double* disch, int N, int* count, double q);
// Fills the category tables of the panels that are on: `depth` is the depth array of the
// depth panel (m), `rel_sat` the relative saturation of every cell (with XSURF).
void X_categorize(plot_window* w, const main_var_struct* var, const double* depth,
                  const double* rel_sat);
