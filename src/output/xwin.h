// The plot window on the X display: its set-up (connection, window, pixmap, palettes, font,
// frame, labels, legends and the screen corner of every grid position), the outflow curve and
// its y scale, the drawing of a picture into the pixmap and its copy into the window, and the
// closing. Called by the plot steps (output/xwin_step); all drawing goes into the pixmap.
#pragma once

#include "framework/calendar.h"

struct plot_window;

// Lays the window out and opens it. False when the display or the font cannot be had (the
// message is printed, code 4000 stored and the stop raised); a window already mapped stays until
// the window is closed. `dt` is the base time step in seconds.
bool X_initialize(plot_window* w, int rows, int cols, int W, int H, int N, double dt, int x_freq,
                  int xdepth, int xrain, int xinfdep, int xchan, int xsurf, int xbig);
// The part of the set-up that needs no server: frame, scale, labels, anchors, legends, ticks,
// the grid-sized tables of the panels that are on and the corner of every grid position.
// False when a table cannot be allocated (run stopped).
bool xwin_layout(plot_window* w, int rows, int cols, int W, int H, int N, double dt, int x_freq,
                 int xdepth, int xrain, int xinfdep, int xchan, int xsurf, int xbig);
// Writes the six y labels for the current top of the y axis.
void rescale(plot_window* w);
// Copies the pixmap into the window and flushes the connection.
void X_show(plot_window* w);
// Updates the y scale and the curve points from disch[1..N] (m3/s) after `count` values, with
// `full` 1 when the buffer scrolled.
void X_flowplot(plot_window* w, const double* disch, int count, int full);
// Draws the picture into the pixmap (five passes) and shows it; `mask` is the grid's mask
// [1..rows][1..cols].
void X_plot(plot_window* w, const date& now, double q, const date& peak_date, double peak_q,
            const int* const* mask, int count, int full, int event, double elapsed_min);
// Frees the graphics contexts, font, pixmap and window and closes the connection.
void xwin_close(plot_window* w);
