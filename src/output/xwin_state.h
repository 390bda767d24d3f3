// The plot window's state: the display connection, window, pixmap, palettes and font, the frame
// of the outflow plot with its scale and labels, the legends, and per map panel the screen
// corner and colour band of every grid position. Made by main_init_Graphics, read by the
// per-step update, closed and freed by main_endgraphics (or with the run-state record).
// Includes Xlib: include it after the project's own headers.
#pragma once

#include "framework/deep_ptr.h"

#include "framework/fixed_array.h"

#include <X11/Xlib.h>

// Bound of the rolling outflow buffer and of the curve points (N is at most 601).
inline constexpr int kPlotPoints = 602;

// Band bounds of the panels: rain rate (mm/h), depths (m), relative saturation (fraction).
inline constexpr double kRainRange[9] = {0.1, 10, 20, 30, 40, 60, 80, 120, 140};
inline constexpr double kDepRange[8] = {0.0001, 0.001, 0.01, 0.1, 0.5, 1, 2, 5};
inline constexpr double kMRange[8] = {0, 0.3, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0};

struct plot_window {
    // ---- Connection and drawables ----
    deep_ptr<Display> theDisplay;
    Window myWin = 0;
    Pixmap pmap1 = 0;
    GC image_gc = nullptr;
    deep_ptr<XFontStruct> font;
    // ---- Palettes: one graphics context per colour, and the pixel it draws ----
    GC raingc[10] = {};
    GC depgc[9] = {};
    GC gengc[11] = {};
    unsigned long rain_pixel[10] = {};
    unsigned long dep_pixel[9] = {};
    unsigned long gen_pixel[11] = {};

    // ---- Settings of the run ----
    int rows = 0, cols = 0; // grid size
    int W = 0, H = 0;       // window size in pixels
    int N = 0;              // ordinates of the rolling outflow plot
    int xdepth = 0, xrain = 0, xinfdep = 0, xchan = 0, xsurf = 0, xbig = 0;

    // ---- Outflow plot frame (pixels) and y scale ----
    int xorg = 0, yorg = 0, xline = 0, yline = 0;
    int ticlen = 6;
    double ypref[11] = {}; // 1-based: the tops of the y axis up to 1000 m3/s
    double yaxdiff = 1.0;  // discharge at the top of the y axis (m3/s)
    int yscale_dex = 1;    // index of yaxdiff in ypref (beyond 10 the top doubles)
    int rescaleflag = 0;   // 1: clear the plot area and rewrite the y labels
    XSegment xtics[11] = {};
    XSegment ytics[6] = {};

    // ---- Texts and anchors ----
    const char* infildepname = "";
    char xscale_text[11][32] = {};
    char yscale_text[6][32] = {};
    char r_text[9][32] = {};
    char d_text[8][32] = {};
    char m_text[8][32] = {};
    int ylab_x = 0;             // x of the y labels
    int btextx = 0, btexty = 0; // info block
    int yaxx = 0, yaxy = 0;     // y-axis title
    int xaxx = 0, xaxy = 0;     // x-axis title

    // ---- Legends (boxes) ----
    XRectangle rainscale[9] = {};
    XRectangle depscale[9] = {};
    XRectangle mscale[8] = {};

    // ---- Map panels: square side, spans, and per grid position [row][column] (0-based) the
    // square's corner and its colour band ----
    int smalrectw = 0;
    int px = 28, py = 28; // spans in percent of the window width
    int Sx = 0, Sy = 0;   // spans in pixels
    fixed_array_2d<int> rainrectx, rainrecty, hrectx, hrecty, infrectx, infrecty;
    fixed_array_2d<int> chanrectx, chanrecty;
    fixed_array_2d<int> smalcat, depcat, infcat, chancat;

    // ---- Curve points (16-bit screen coordinates) ----
    XPoint outflow[kPlotPoints] = {};
    XPoint old_outflow[kPlotPoints] = {};

    // ---- Work arrays of the update, made at set-up ----
    // relative saturation of every cell (XSURF), 1..num_cells
    fixed_array_1d<double> rel_sat;
    // the channel lakes' cells as the window shows them (lake number, 0 outside), 1..num_cells
    fixed_array_1d<int> lake_map;
    // consecutive squares of one colour, sent to the server together
    XRectangle batch[4096] = {};
    int batch_len = 0;
    GC batch_gc = nullptr;
};
