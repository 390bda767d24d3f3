/*
 * Draws a live picture of the run on an X display: up to four grid panels of coloured squares and
 * an outflow curve with its y axis. xwin_layout fills the plot_window with the frame, labels,
 * ticks, legends and each grid position's screen corner without touching the server. open_window
 * then connects and creates the window, pixmap, three palettes of graphics contexts and the font.
 * X_flowplot turns discharges into curve points and may raise the y scale, X_plot draws everything
 * into the pixmap, and X_show copies the pixmap to the window. xwin_close frees the server objects
 * and clears their handles.
 */
#include "output/xwin.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/errors.h"
#include "output/output_messages.h"

// Xlib last: its macros (None, True, Status, ...) must not reach the project's headers.
#include "output/xwin_state.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

// Rainfall categories in smalcat index these ten colours. The legend draws raingc[9] down to
// raingc[1], so colour 0 never appears in it.
const char* const kRainColours[10] = {"black",      "DeepSkyBlue2", "blue3",   "green",
                                      "green3",     "green4",       "yellow1", "goldenrod2",
                                      "darkorange", "red"};
// These nine colours are shared by the depth, channel and infiltration or saturation panels
// through depcat, chancat and infcat.
const char* const kDepColours[9] = {"palegreen2",    "gainsboro",  "slategray1",
                                    "lightskyblue2", "steelblue1", "dodgerblue1",
                                    "royalblue1",    "royalblue3", "navy"};
// Used by index: 1 draws lines and text, 3 draws the curve, 8 paints the background and erases,
// and 10 carries the title font.
const char* const kGenColours[11] = {"black", "white",  "red",    "orange", "yellow", "green",
                                     "blue",  "violet", "grey30", "grey70", "white"};

// Panel titles, axis titles and info labels: the window's own texts.
const char* const kPrecipName = "Rainfall Rate (mm/h)";
const char* const kOvrDepName = "Surface Water Depth (m)";
const char* const kInfilDepName = "Cumulative Infiltrated Depth (m)";
const char* const kSurfName = "Surface Relative Saturation (0-1)";
const char* const kChanName = "Channel flow depth (m)";
const char* const kXText = "Time (minutes)";
const char* const kYText1 = "Outflow";
const char* const kYText2 = " (cms)";
const char* const kBText1 = "Date/Time:";
const char* const kBText2 = "Discharge (cms):";
const char* const kBText3 = "Date/Time of Peak: ";
const char* const kBText4 = "Peak Discharge:";
const char* const kBText5 = "Event:";
const char* const kBText6 = "Elapsed time:";
const char* const kFontName = "-adobe-helvetica-bold-r-*-*-14-100-*-*-p-*-*-*";
const char* const kWindowName = "X-KORVE";

// A pixel coordinate as the protocol carries it: clamped to 16 bits, a value that is not a
// number on `fallback`.
short to_coord(double v, int fallback) {
    // The protocol carries coordinates as 16-bit values, so out-of-range values are clamped; for
    // example, 40000 becomes 32767.
    if (std::isnan(v)) return static_cast<short>(fallback);
    if (v < -32768.0) return -32768;
    if (v > 32767.0) return 32767;
    return static_cast<short>(v);
}

// Curve point of buffer position i holding v.
XPoint curve_point(const plot_window* w, int i, double v) {
    // For example, xline 400, N 200 and i 50 put x at xorg+100; yline 180, v 2.5 and yaxdiff 5 put
    // y at yorg−90.
    const double x = w->xorg + std::trunc(static_cast<double>(w->xline) * i / w->N);
    const double y = w->yorg - std::trunc(w->yline * v / w->yaxdiff);
    return XPoint{to_coord(x, w->xorg), to_coord(y, w->yorg)};
}

void draw_text(plot_window* w, GC gc, int x, int y, const char* text) {
    // Draws into the pixmap, not the window; nothing appears until X_show.
    XDrawString(w->theDisplay, w->pmap1, gc, x, y, text, static_cast<int>(std::strlen(text)));
}

void line(plot_window* w, int x1, int y1, int x2, int y2) {
    XDrawLine(w->theDisplay, w->pmap1, w->gengc[1], x1, y1, x2, y2);
}

void fill(plot_window* w, GC gc, int x, int y, int width, int height) {
    XFillRectangle(w->theDisplay, w->pmap1, gc, x, y, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
}

void fill_box(plot_window* w, GC gc, const XRectangle& r) {
    fill(w, gc, r.x, r.y, r.width, r.height);
}

// Squares are sent in runs of one colour, in drawing order, so that where squares overlap the
// later one still covers the earlier.
void batch_flush(plot_window* w) {
    // Sends the queued squares of the current colour in one request and empties the queue.
    if (w->batch_len > 0)
        XFillRectangles(w->theDisplay, w->pmap1, w->batch_gc, w->batch, w->batch_len);
    w->batch_len = 0;
}

void batch_square(plot_window* w, GC gc, int x, int y) {
    constexpr int kBatch = static_cast<int>(sizeof(plot_window::batch) / sizeof(XRectangle));
    // A colour change or a full buffer sends the queued run first. Order is kept across runs; for
    // example, squares in colours 2, 2, 5 go out as one request of two, then a new run.
    if (gc != w->batch_gc || w->batch_len == kBatch) {
        batch_flush(w);
        w->batch_gc = gc;
    }
    // Every square has the same side, smalrectw.
    const auto side = static_cast<unsigned short>(w->smalrectw);
    w->batch[w->batch_len++] = XRectangle{to_coord(x, 0), to_coord(y, 0), side, side};
}

// Step 1 of the set-up and the y scale.
void set_frame(plot_window* w) {
    // For example, W 800 and H 600 give an origin at (75, 550), an x axis 400 long and a y axis
    // 180 tall.
    w->xorg = 75;
    w->yorg = w->H - 50;
    w->xline = w->W / 2;
    w->yline = 30 * w->H / 100;
    w->ticlen = 6;
    // These are the successive tops of the y axis; index 1 makes the scale start at 1.0.
    const double ypref[11] = {0, 1, 2, 5, 10, 25, 50, 100, 250, 500, 1000};
    std::memcpy(w->ypref, ypref, sizeof ypref);
    w->yaxdiff = 1.0;
    w->yscale_dex = 1;
}

// Labels, anchors, legends and ticks (steps 3 to 8).
void set_texts(plot_window* w, double dt, int x_freq) {
    w->infildepname = w->xsurf ? kSurfName : kInfilDepName;
    // The x axis covers x_freq × N × dt / 60 minutes; for example, x_freq 2, N 300 and dt 60 give
    // 600, labelled 0, 60, …, 600.
    const double span = static_cast<double>(x_freq) * w->N * dt / 60.0;
    for (int i = 0; i <= 10; ++i)
        std::snprintf(w->xscale_text[i], sizeof w->xscale_text[i], "%6.0f", i * span / 10.0);
    // Writes the y labels for a top of 1.0. The flag is cleared because the labels are already
    // current.
    rescale(w);
    w->rescaleflag = 0;
    w->ylab_x = w->xorg - (w->ticlen + 40);
    w->btextx = 15;
    w->btexty = 53 * w->H / 100;
    w->yaxx = 10;
    w->yaxy = w->yorg - w->yline / 2;
    w->xaxx = w->xorg + w->xline / 2;
    w->xaxy = w->yorg + 40;
    const auto s = [](int v) { return static_cast<short>(v); };
    // The rain labels and saturation labels take their ranges in reverse (8−i, 7−i), while the
    // depth labels take theirs in order.
    for (int i = 0; i <= 8; ++i) {
        w->rainscale[i] = XRectangle{s(w->W / 3 - 25), s(25 + 20 * i), 10, 20};
        std::snprintf(w->r_text[i], sizeof w->r_text[i], "%4.0f", kRainRange[8 - i]);
        w->depscale[i] = XRectangle{s(w->W - 55), s(45 + 20 * i), 10, 20};
    }
    for (int i = 0; i <= 7; ++i) {
        std::snprintf(w->d_text[i], sizeof w->d_text[i], "%7.4f", kDepRange[i]);
        w->mscale[i] = XRectangle{s(w->W - 55), s(w->H / 2 + 45 + 20 * i), 10, 20};
        std::snprintf(w->m_text[i], sizeof w->m_text[i], "%7.4f", kMRange[7 - i]);
    }
    // Eleven x ticks sit at tenths of the axis and six y ticks at fifths, each ticlen long,
    // pointing down or left.
    for (int i = 0; i <= 10; ++i) {
        const short x = s(w->xorg + w->xline * i / 10);
        w->xtics[i] = XSegment{x, s(w->yorg), x, s(w->yorg + w->ticlen)};
    }
    for (int i = 0; i <= 5; ++i) {
        const short y = s(w->yorg - w->yline * i / 5);
        w->ytics[i] = XSegment{s(w->xorg), y, s(w->xorg - w->ticlen), y};
    }
}

// Steps 17 to 19: the square side, the spans and the corner of every grid position.
void set_positions(plot_window* w) {
    const int rows = w->rows, cols = w->cols, W = w->W;
    // For example, W 800 with 50 rows and 100 columns gives a side of 240/100 + 2 = 4. That is
    // wider than the 2.24-pixel spacing that Sx gives below, so neighbouring squares overlap.
    w->smalrectw = rows < cols ? (3 * W / 10) / cols + 2 : (W / 4) / rows + 2;
    w->px = 28;
    w->py = 28;
    // The shorter grid side shrinks in proportion to keep the grid's shape; for example, 50 rows
    // and 100 columns give py = 28 × 50 / 100 = 14.
    if (cols < rows) w->px = 28 * cols / rows;
    if (rows < cols) w->py = 28 * rows / cols;
    w->Sx = W * w->px / 100;
    w->Sy = W * w->py / 100;
    // Panels are laid out as follows: rain at x 10, depth at 36% of W, channel at 66% of W, and
    // infiltration or saturation at 63% of W and 57% of H. Only tables of panels that are on are
    // written.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int dx = static_cast<int>(std::trunc(static_cast<double>(w->Sx) * c / cols));
            const int dy = static_cast<int>(std::trunc(static_cast<double>(w->Sy) * r / rows));
            if (w->xrain) {
                w->rainrectx[r][c] = 10 + dx;
                w->rainrecty[r][c] = 30 + dy;
            }
            if (w->xdepth) {
                w->hrectx[r][c] = 36 * W / 100 + dx;
                w->hrecty[r][c] = 30 + dy;
            }
            if (w->xchan) {
                w->chanrectx[r][c] = 66 * W / 100 + dx;
                w->chanrecty[r][c] = 30 + dy;
            }
            if (w->xinfdep || w->xsurf) {
                w->infrectx[r][c] = 63 * W / 100 + dx;
                w->infrecty[r][c] = 57 * w->H / 100 + dy;
            }
        }
}

// Step 2 and the category tables of the update: grid-sized tables of the panels that are on.
void alloc_tables(plot_window* w) {
    // Tables are indexed [0..rows−1][0..cols−1]. After this, xwin_layout checks errptr.stop for an
    // allocation failure.
    const int r = w->rows, c = w->cols;
    if (w->xrain) {
        w->rainrectx.alloc(r, c, "rainrectx");
        w->rainrecty.alloc(r, c, "rainrecty");
        w->smalcat.alloc(r, c, "smalcat");
    }
    if (w->xdepth) {
        w->hrectx.alloc(r, c, "hrectx");
        w->hrecty.alloc(r, c, "hrecty");
        w->depcat.alloc(r, c, "depcat");
    }
    if (w->xinfdep || w->xsurf) {
        w->infrectx.alloc(r, c, "infrectx");
        w->infrecty.alloc(r, c, "infrecty");
        w->infcat.alloc(r, c, "infcat");
    }
    if (w->xchan) {
        w->chanrectx.alloc(r, c, "chanrectx");
        w->chanrecty.alloc(r, c, "chanrecty");
        w->chancat.alloc(r, c, "chancat");
    }
}

// A named colour of the default colormap; `fallback` when the server does not know it.
unsigned long named_pixel(Display* d, Colormap cmap, const char* name, unsigned long fallback) {
    XColor exact, screen;
    // A zero return means the name is unknown or the colour cannot be allocated. Otherwise the
    // closest colour the screen can show is used.
    if (XAllocNamedColor(d, cmap, name, &screen, &exact) == 0) return fallback;
    return screen.pixel;
}

void make_palette(plot_window* w, Colormap cmap, const char* const* names, int n, GC* gcs,
                  unsigned long* pixels) {
    Display* d = w->theDisplay;
    // Any colour name that fails becomes white.
    const unsigned long white = WhitePixel(d, DefaultScreen(d));
    for (int i = 0; i < n; ++i) {
        pixels[i] = named_pixel(d, cmap, names[i], white);
        // Each context copies with all planes, fills solid and asks for no graphics-exposure
        // events. Line width 0 gives thin lines.
        XGCValues v{};
        v.function = GXcopy;
        v.plane_mask = AllPlanes;
        v.foreground = pixels[i];
        v.fill_style = FillSolid;
        v.graphics_exposures = False;
        gcs[i] = XCreateGC(
            d, w->pmap1,
            GCFunction | GCPlaneMask | GCForeground | GCFillStyle | GCGraphicsExposures, &v);
        XSetLineAttributes(d, gcs[i], 0, LineSolid, CapButt, JoinMiter);
    }
}

void free_palette(Display* d, GC* gcs, int n) {
    for (int i = 0; i < n; ++i) {
        // Each slot is set to null afterwards, so a repeat call skips it.
        if (gcs[i] != nullptr) XFreeGC(d, gcs[i]);
        gcs[i] = nullptr;
    }
}

// Stops the run with the set-up's message (code 4000; the driver reports it right after the
// row).
bool stop_setup(const std::string& text, err_outlet where = err_outlet::screen) {
    // Returns false so that callers can write `return stop_setup(...)`.
    raise_error(ERR_STOP, text, where);
    return false;
}

// Steps 9 to 16: the connection, window, pixmap, palettes and font.
bool open_window(plot_window* w) {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        // The system's reason follows the text, as perror writes it.
        const int reason = errno;
        return stop_setup(err_format("%s: %s\n", output_msg::kNoDisplay, std::strerror(reason)),
                          err_outlet::error_stream);
    }
    w->theDisplay = d;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const int depth = DefaultDepth(d, screen);
    const Colormap cmap = XDefaultColormap(d, screen);
    XSetWindowAttributes a{};
    a.background_pixel = named_pixel(d, cmap, "grey40", BlackPixel(d, screen));
    a.border_pixel = WhitePixel(d, screen);
    // The server keeps no copy of the window's contents; the pixmap holds the picture and X_show
    // copies it in.
    a.backing_store = NotUseful;
    a.event_mask = ExposureMask | StructureNotifyMask;
    w->myWin = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(w->W),
                             static_cast<unsigned>(w->H), 1, depth, InputOutput, CopyFromParent,
                             CWBackPixel | CWBorderPixel | CWBackingStore | CWEventMask, &a);
    XChangeProperty(d, w->myWin, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kWindowName),
                    static_cast<int>(std::strlen(kWindowName)));
    XMapWindow(d, w->myWin);
    // The pixmap has the same size and depth as the window, so X_show can copy it one-to-one.
    w->pmap1 = XCreatePixmap(d, root, static_cast<unsigned>(w->W), static_cast<unsigned>(w->H),
                             static_cast<unsigned>(depth));
    // This context uses default values and serves only for copying the pixmap.
    w->image_gc = XCreateGC(d, w->pmap1, 0, nullptr);
    make_palette(w, cmap, kRainColours, 10, w->raingc, w->rain_pixel);
    make_palette(w, cmap, kDepColours, 9, w->depgc, w->dep_pixel);
    make_palette(w, cmap, kGenColours, 11, w->gengc, w->gen_pixel);
    // The whole pixmap is painted in the background colour before anything else is drawn.
    fill(w, w->gengc[8], 0, 0, w->W, w->H);
    // A name the server does not know comes back as no font, not as an error that would end
    // the process.
    w->font = XLoadQueryFont(d, kFontName);
    if (w->font == nullptr) {
        return stop_setup(output_msg::kNoFont);
    }
    // Only gengc[10] carries this font; text drawn with gengc[1] uses the context's default font.
    XSetFont(d, w->gengc[10], w->font->fid);
    return true;
}

void draw_texts(plot_window* w, const char* const* values) {
    GC gc = w->gengc[1];
    draw_text(w, gc, w->xaxx, w->xaxy, kXText);
    draw_text(w, gc, w->yaxx, w->yaxy, kYText1);
    draw_text(w, gc, w->yaxx, w->yaxy + 12, kYText2);
    // The labels are in the same order as X_plot's values: event, elapsed time, date, discharge,
    // peak date, peak discharge.
    const char* const labels[6] = {kBText5, kBText6, kBText1, kBText2, kBText3, kBText4};
    for (int k = 0; k < 6; ++k)
        draw_text(w, gc, w->btextx, w->btexty - 24 + 12 * k, labels[k]);
    // The value box is erased first so that the previous values do not show under the new ones.
    fill(w, w->gengc[8], w->btextx + 100, w->btexty - 34, 130, 74);
    for (int k = 0; k < 6; ++k)
        draw_text(w, gc, w->btextx + 110, w->btexty - 24 + 12 * k, values[k]);
    for (int i = 0; i <= 10; ++i)
        draw_text(w, gc, w->xorg + (w->xline / 10) * i - 26, w->yorg + w->ticlen + 12,
                  w->xscale_text[i]);
    for (int i = 0; i <= 5; ++i)
        draw_text(w, gc, w->ylab_x, w->yorg - (w->yline / 5) * i + 4, w->yscale_text[i]);
}

void draw_legends(plot_window* w) {
    GC gc = w->gengc[1];
    if (w->xrain) {
        for (int i = 0; i <= 8; ++i)
            draw_text(w, gc, w->W / 3 - 25 + 8, 48 + 20 * i, w->r_text[i]);
        for (int i = 0; i <= 8; ++i)
            fill_box(w, w->raingc[9 - i], w->rainscale[i]);
    }
    // The depth legend, with nine boxes and eight labels, is shared by the depth and
    // infiltrated-depth panels; saturation has its own legend in the lower half.
    if (w->xdepth || w->xinfdep) {
        for (int i = 0; i <= 7; ++i)
            draw_text(w, gc, w->W - 44, 208 - 20 * i, w->d_text[i]);
        for (int i = 0; i <= 8; ++i)
            fill_box(w, w->depgc[8 - i], w->depscale[i]);
    }
    if (w->xsurf) {
        for (int i = 0; i <= 7; ++i)
            draw_text(w, gc, w->W - 44, w->H / 2 + 48 + 20 * i, w->m_text[i]);
        for (int i = 0; i <= 7; ++i)
            fill_box(w, w->depgc[7 - i], w->mscale[i]);
    }
}

void draw_panels(plot_window* w, const int* const* mask) {
    for (int r = 0; r < w->rows; ++r)
        for (int c = 0; c < w->cols; ++c) {
            // The mask is 1-based while the tables are 0-based, so table [r][c] reads
            // mask[r+1][c+1]. A zero mask value is not drawn.
            if (mask[r + 1][c + 1] == 0) continue;
            if (w->xrain)
                batch_square(w, w->raingc[w->smalcat[r][c]], w->rainrectx[r][c],
                             w->rainrecty[r][c]);
            if (w->xdepth)
                batch_square(w, w->depgc[w->depcat[r][c]], w->hrectx[r][c], w->hrecty[r][c]);
            if (w->xchan)
                batch_square(w, w->depgc[w->chancat[r][c]], w->chanrectx[r][c], w->chanrecty[r][c]);
            if (w->xinfdep || w->xsurf)
                batch_square(w, w->depgc[w->infcat[r][c]], w->infrectx[r][c], w->infrecty[r][c]);
        }
    // The last run of squares is sent before returning.
    batch_flush(w);
}

} // namespace

bool xwin_layout(plot_window* w, int rows, int cols, int W, int H, int N, double dt, int x_freq,
                 int xdepth, int xrain, int xinfdep, int xchan, int xsurf, int xbig) {
    w->rows = rows;
    w->cols = cols;
    w->W = W;
    w->H = H;
    w->N = N;
    w->xdepth = xdepth;
    w->xrain = xrain;
    w->xinfdep = xinfdep;
    w->xchan = xchan;
    w->xsurf = xsurf;
    w->xbig = xbig;
    set_frame(w);
    alloc_tables(w);
    // Stops before the texts and positions if a table could not be allocated.
    if (errptr.stop) return false;
    set_texts(w, dt, x_freq);
    set_positions(w);
    return true;
}

bool X_initialize(plot_window* w, int rows, int cols, int W, int H, int N, double dt, int x_freq,
                  int xdepth, int xrain, int xinfdep, int xchan, int xsurf, int xbig) {
    // Nothing of the layout depends on the server, so it is laid out before the window opens.
    return xwin_layout(w, rows, cols, W, H, N, dt, x_freq, xdepth, xrain, xinfdep, xchan, xsurf,
                       xbig) &&
           open_window(w);
}

void rescale(plot_window* w) {
    // For example, a top of 25 gives 0.0, 5.0, 10.0, 15.0, 20.0, 25.0.
    for (int i = 0; i <= 5; ++i)
        std::snprintf(w->yscale_text[i], sizeof w->yscale_text[i], "%6.1f", i * w->yaxdiff / 5.0);
}

void X_show(plot_window* w) {
    // XFlush sends the queued requests without waiting for the server.
    XCopyArea(w->theDisplay, w->pmap1, w->myWin, w->image_gc, 0, 0, static_cast<unsigned>(w->W),
              static_cast<unsigned>(w->H), 0, 0);
    XFlush(w->theDisplay);
}

void X_flowplot(plot_window* w, const double* disch, int count, int full) {
    // disch[count] is the newest value.
    const double v = disch[count];
    // When the newest value is above the top or the buffer scrolled, all N points are recomputed
    // from disch[1..N], and the previous points are kept in old_outflow so X_plot can erase them.
    // Otherwise only point `count` changes.
    if (v > w->yaxdiff || full == 1) {
        if (v > w->yaxdiff) {
            ++w->yscale_dex;
            // The scale moves one step per call: 2, 5, …, 1000 through ypref, then doubles, so
            // 1000 becomes 2000, then 4000.
            w->yaxdiff = w->yscale_dex <= 10 ? w->ypref[w->yscale_dex] : 2.0 * w->yaxdiff;
            w->rescaleflag = 1;
        }
        for (int i = 1; i <= w->N; ++i) {
            // Point i−1 holds disch[i].
            w->old_outflow[i - 1] = w->outflow[i - 1];
            w->outflow[i - 1] = curve_point(w, i, disch[i]);
        }
    } else {
        w->outflow[count - 1] = curve_point(w, count, v);
    }
}

void X_plot(plot_window* w, const date& now, double q, const date& peak_date, double peak_q,
            const int* const* mask, int count, int full, int event, double elapsed_min) {
    // Each text is cut at 63 characters.
    char text[6][64];
    const char* const kDate = "%4.4d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d";
    std::snprintf(text[2], sizeof text[2], kDate, now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    std::snprintf(text[3], sizeof text[3], "%7.2f", q);
    std::snprintf(text[4], sizeof text[4], kDate, peak_date.year, peak_date.month, peak_date.day,
                  peak_date.hour, peak_date.minute, peak_date.second);
    std::snprintf(text[5], sizeof text[5], "%7.2f", peak_q);
    std::snprintf(text[0], sizeof text[0], "%2.2d", event);
    std::snprintf(text[1], sizeof text[1], "%7.2f minutes", elapsed_min);
    const char* const values[6] = {text[0], text[1], text[2], text[3], text[4], text[5]};
    Display* d = w->theDisplay;
    const int W = w->W, H = w->H;
    const int top = w->yorg - w->yline - 20;
    // The same picture is drawn five times into the pixmap and shown once at the end. Only the
    // first pass can rescale, because the flag is cleared there.
    for (int pass = 0; pass < 5; ++pass) {
        if (w->rescaleflag == 1) {
            w->rescaleflag = 0;
            rescale(w);
            // Clears a rectangle starting at the top of the y axis, xorg+xline wide and yorg tall,
            // removing the old y labels and curve.
            fill(w, w->gengc[8], 0, w->yorg - w->yline, w->xorg + w->xline, w->yorg);
        }
        GC title = w->gengc[10];
        if (w->xrain) draw_text(w, title, W / 10, 20, kPrecipName);
        if (w->xdepth) draw_text(w, title, 4 * W / 10, 20, kOvrDepName);
        if (w->xinfdep || w->xsurf)
            draw_text(w, title, 67 * W / 100, 54 * H / 100, w->infildepname);
        if (w->xchan) draw_text(w, title, 7 * W / 10, 20, kChanName);
        XDrawSegments(d, w->pmap1, w->gengc[1], w->xtics, 11);
        XDrawSegments(d, w->pmap1, w->gengc[1], w->ytics, 6);
        line(w, w->xorg, w->yorg - w->yline, w->xorg, w->yorg);
        line(w, w->xorg, w->yorg, w->xorg + w->xline, w->yorg);
        line(w, 0, top, w->xorg + W / 2 + 20, top);
        line(w, 350 * W / 1000, 0, 350 * W / 1000, top);
        line(w, w->xorg + W / 2 + 20, top, w->xorg + W / 2 + 20, H);
        draw_texts(w, values);
        draw_legends(w);
        // After a scroll, the old points are redrawn in the background colour to erase them before
        // the new points are drawn.
        if (full == 1)
            XDrawPoints(d, w->pmap1, w->gengc[8], w->old_outflow, count, CoordModeOrigin);
        XDrawPoints(d, w->pmap1, w->gengc[3], w->outflow, count, CoordModeOrigin);
        // The squares go last, over the frame and lines.
        draw_panels(w, mask);
    }
    X_show(w);
}

void xwin_close(plot_window* w) {
    Display* d = w->theDisplay;
    // With no connection, including after an earlier close, nothing is done.
    if (d == nullptr) return;
    free_palette(d, w->raingc, 10);
    free_palette(d, w->depgc, 9);
    free_palette(d, w->gengc, 11);
    if (w->image_gc != nullptr) XFreeGC(d, w->image_gc);
    if (w->font != nullptr) XFreeFont(d, w->font);
    if (w->pmap1 != 0) XFreePixmap(d, w->pmap1);
    if (w->myWin != 0) XDestroyWindow(d, w->myWin);
    // The connection is closed only after its objects are freed; the handles are then cleared so a
    // later close returns at once.
    XCloseDisplay(d);
    w->image_gc = nullptr;
    w->font = nullptr;
    w->pmap1 = 0;
    w->myWin = 0;
    w->theDisplay = nullptr;
}
