// The plot window: its layout and outflow curve (no server needed), the discharge buffer, and
// under a virtual X server the colours of the panels, the update's conditions, the window of a
// whole run, its failures (no display, no font) and the closing of every run's connection.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/close_files.h"
#include "output/output_fixtures.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/xwin.h"
#include "output/xwin_step.h"
#include "overland/overland_state.h"
#include "run/driver.h"
#include "soil/soil_state.h"
#include "test_util.h"
#include "whole_run.h"

// Xlib last (output/xwin_state.h).
#include "output/xvfb.h"
#include "output/xwin_state.h"
#include "run/run_record.h"

#include <X11/Xutil.h>

namespace {

using output_test::set_grid;

// A window laid out for a grid of rows x cols with the depth and rain panels.
void lay_out(plot_window& w, int rows, int cols, int W = 1000, int H = 660) {
    ASSERT_TRUE(xwin_layout(&w, rows, cols, W, H, 600, 30.0, 10, 1, 1, 0, 0, 0, 0));
}

TEST(PlotWindowLayout, FrameLabelsAndPanelSpans) {
    plot_window w;
    lay_out(w, 10, 10);
    EXPECT_EQ(w.xorg, 75);
    EXPECT_EQ(w.yorg, 610);
    EXPECT_EQ(w.xline, 500);
    EXPECT_EQ(w.yline, 198);
    EXPECT_EQ(w.btexty, 349);
    EXPECT_EQ(w.ylab_x, 29);
    // X_FREQ 10, 600 ordinates of 30 s: the plot spans 3000 minutes.
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(std::atoi(w.xscale_text[i]), 300 * i) << i;
    EXPECT_STREQ(w.xscale_text[10], "  3000");
    EXPECT_STREQ(w.yscale_text[5], "   1.0");
    EXPECT_EQ(w.yaxdiff, 1.0);

    struct span_case {
        int rows, cols, px, py, Sx, Sy;
    };
    const span_case cases[] = {
        {10, 10, 28, 28, 280, 280}, // square: the full spans
        {5, 10, 28, 14, 280, 140},  // twice as wide as tall: py halved
        {10, 5, 14, 28, 140, 280},
    };
    for (const span_case& k : cases) {
        plot_window v;
        lay_out(v, k.rows, k.cols);
        EXPECT_EQ(v.px, k.px) << k.rows << "x" << k.cols;
        EXPECT_EQ(v.py, k.py) << k.rows << "x" << k.cols;
        EXPECT_EQ(v.Sx, k.Sx) << k.rows << "x" << k.cols;
        EXPECT_EQ(v.Sy, k.Sy) << k.rows << "x" << k.cols;
        // The last position lies one cell short of the span; the depth panel starts at 36 %.
        EXPECT_EQ(v.rainrectx[k.rows - 1][k.cols - 1], 10 + k.Sx * (k.cols - 1) / k.cols);
        EXPECT_EQ(v.hrecty[k.rows - 1][0], 30 + k.Sy * (k.rows - 1) / k.rows);
        EXPECT_EQ(v.hrectx[0][0], 360);
    }
}

TEST(PlotWindowCurve, TopRisesOneRungPerUpdateAndPointsStayOnScreen) {
    plot_window w;
    lay_out(w, 4, 4);
    std::vector<double> disch(kPlotPoints, 0.0);
    disch[1] = 1.5;
    X_flowplot(&w, disch.data(), 1, 0);
    EXPECT_EQ(w.yaxdiff, 2.0);
    EXPECT_EQ(w.rescaleflag, 1);
    EXPECT_EQ(w.outflow[0].x, 75);
    EXPECT_EQ(w.outflow[0].y, 610 - 148); // 198 x 1.5 / 2
    disch[2] = 30.0;
    X_flowplot(&w, disch.data(), 2, 0);
    EXPECT_EQ(w.yaxdiff, 5.0);
    // Below the top only the new point moves.
    w.rescaleflag = 0;
    disch[3] = 4.0;
    X_flowplot(&w, disch.data(), 3, 0);
    EXPECT_EQ(w.yaxdiff, 5.0);
    EXPECT_EQ(w.rescaleflag, 0);
    EXPECT_EQ(w.outflow[2].y, 610 - 158);

    plot_window v;
    lay_out(v, 4, 4);
    std::vector<double> huge(kPlotPoints, 1e30);
    const double tops[] = {2, 5, 10, 25, 50, 100, 250, 500, 1000, 2000, 4000};
    for (int rise = 1; rise <= 11; ++rise) {
        X_flowplot(&v, huge.data(), rise, 0);
        EXPECT_EQ(v.yaxdiff, tops[rise - 1]) << "rise " << rise;
    }
    // A value far above the top is held to the 16-bit range; one that is not a number lies on
    // the axis.
    EXPECT_EQ(v.outflow[0].y, -32768);
    huge[12] = std::nan("");
    X_flowplot(&v, huge.data(), 12, 1);
    EXPECT_EQ(v.outflow[11].y, v.yorg);
    EXPECT_EQ(v.old_outflow[0].y, -32768);
}

TEST(PlotWindowBuffer, ScrollsAtTheUpdateBeforeTheLastOrdinate) {
    const int N = 600;
    std::vector<double> disch(kPlotPoints, 0.0);
    int count = 0;
    for (int k = 1; k <= 598; ++k)
        ASSERT_EQ(xwin_add_discharge(disch.data(), N, &count, k), 0) << k;
    EXPECT_EQ(count, 598);
    EXPECT_EQ(xwin_add_discharge(disch.data(), N, &count, 599.0), 1);
    EXPECT_EQ(count, 598);
    EXPECT_EQ(disch[598], 599.0);
    EXPECT_EQ(disch[1], 2.0);
    EXPECT_EQ(disch[600], 0.0);
    EXPECT_EQ(xwin_add_discharge(disch.data(), N, &count, 600.0), 1);
    EXPECT_EQ(disch[598], 600.0);
    EXPECT_EQ(disch[597], 599.0);
}

// ---- Under a virtual X server ----------------------------------------------------------

unsigned long pixmap_pixel(plot_window* w, int x, int y) {
    XImage* img = XGetImage(w->theDisplay, w->pmap1, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return ~0UL;
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
}

unsigned long named(plot_window* w, const char* name) {
    Display* d = w->theDisplay;
    XColor screen, exact;
    if (XAllocNamedColor(d, DefaultColormap(d, DefaultScreen(d)), name, &screen, &exact) == 0)
        return ~1UL;
    return screen.pixel;
}

// A 2 x 3 grid whose cells carry the values of the colour cases.
struct plot_run {
    run_record var;
    plot_run() {
        errptr = err_struct();
        set_grid(&var, {"111", "111"});
        const int n = var.num_cells;
        var.output_opts->xwindows = 1;
        var.output_opts->xrain = 1;
        var.output_opts->xdepth = 1;
        var.output->x_freq = 10;
        var.soil->event_running = 1;
        var.forcing->ri.alloc(n, "ri");
        var.ov->h.alloc(n, "h");
        var.soil->infdep.alloc(n, "infdep");
        var.soil->theta_all.alloc(n, "theta_all");
        var.soil->phi_map.alloc(n, "phi_map");
        for (int c = 1; c <= n; ++c)
            var.soil->phi_map[c] = 0.4;
        var.forcing->ri[1] = 140.0;   // red
        var.ov->h[1] = 5.0;           // navy
        var.soil->infdep[1] = 6.0;    // palegreen2
        var.soil->theta_all[1] = 0.2; // relative saturation 0.5: lightskyblue2
        // Cell 2 is a channel lake's cell by its search list only.
        channel_state& ch = *var.chan;
        ch.lakes_present = 1;
        ch.num_lakes = 1;
        ch.lake_mask.alloc(n, "lake_mask");
        ch.lake_cells.alloc(1, "lake_cells");
        ch.lake_cells[1] = 1;
        ch.lake_search.alloc(1, 2, 1, "lake_search");
        ch.lake_search[1][1][1] = 1;
        ch.lake_search[1][2][1] = 2;
        var.chan->gst_active = 1; // channel panel from the (empty) grid-stream tables
        var.input->chan_explic = 1;
    }
    ~plot_run() {
        main_endgraphics(&var);
        errptr = err_struct();
    }
    plot_window* w() { return var.output->xwin.get(); }
    // Pixel inside the square of grid position (r, c) of a panel (its top-left corner is never
    // covered by a later square).
    unsigned long at(const fixed_array_2d<int>& x, const fixed_array_2d<int>& y, int r, int c) {
        return pixmap_pixel(w(), x[r][c] + 1, y[r][c] + 1);
    }
};

TEST(PlotWindowX, PanelsTakeTheColourOfTheirBand) {
    KORVE_XVFB(server);
    for (const char* panel : {"XSURF", "XINFDEP"}) {
        SCOPED_TRACE(panel);
        plot_run run;
        const bool surf = std::string(panel) == "XSURF";
        (surf ? run.var.output->xsurf : run.var.output->xinfdep) = 1;
        run.var.output->xchan = 1;
        std::vector<double> theta(run.var.soil->theta_all.get(),
                                  run.var.soil->theta_all.get() + run.var.num_cells + 1);
        main_init_Graphics(&run.var);
        ASSERT_EQ(errptr.code, 0);
        plot_window* w = run.w();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->theDisplay, nullptr);
        run.var.step = 10;
        mainloop_do_xwin_graphics(&run.var);
        EXPECT_EQ(run.var.output->xplot_count, 1);

        EXPECT_EQ(named(w, "navy"), 0x000080UL);
        EXPECT_EQ(named(w, "red"), 0xff0000UL);
        EXPECT_EQ(named(w, "palegreen2"), 0x90ee90UL);
        EXPECT_EQ(named(w, "lightskyblue2"), 0xa4d3eeUL);
        EXPECT_EQ(run.at(w->hrectx, w->hrecty, 0, 0), named(w, "navy"));
        EXPECT_EQ(run.at(w->rainrectx, w->rainrecty, 0, 0), named(w, "red"));
        EXPECT_EQ(run.at(w->rainrectx, w->rainrecty, 0, 1), named(w, "black"));
        // The lake's cell: negative depth in the depth panel, band 8 in the channel panel.
        EXPECT_EQ(run.at(w->hrectx, w->hrecty, 0, 1), named(w, "navy"));
        EXPECT_EQ(run.at(w->chanrectx, w->chanrecty, 0, 1), named(w, "navy"));
        EXPECT_EQ(run.at(w->chanrectx, w->chanrecty, 0, 0), named(w, "palegreen2"));
        EXPECT_EQ(run.at(w->infrectx, w->infrecty, 0, 0),
                  named(w, surf ? "lightskyblue2" : "palegreen2"));
        EXPECT_EQ(w->infcat[0][0], surf ? 3 : 0);
        // The picture changes nothing of the run: the soil moisture and the lakes' own map.
        for (int c = 1; c <= run.var.num_cells; ++c) {
            EXPECT_EQ(run.var.soil->theta_all[c], theta[c]) << c;
            EXPECT_EQ(run.var.chan->lake_mask[c], 0) << c;
        }
    }
}

TEST(PlotWindowX, UpdatesEveryXFreqStepsWhileTheEventRunsOrTheStormIsUniform) {
    KORVE_XVFB(server);
    plot_run run;
    main_init_Graphics(&run.var);
    ASSERT_NE(run.w(), nullptr);
    int& count = run.var.output->xplot_count;
    struct step_case {
        int step, event_running, precip_unif, count;
    };
    const step_case cases[] = {
        {10, 1, 0, 1}, // a multiple of X_FREQ in the event
        {15, 1, 0, 1}, // not a multiple
        {20, 0, 0, 1}, // no event: the plot stands still
        {30, 0, 1, 2}, // unless the storm is uniform
    };
    for (const step_case& k : cases) {
        run.var.step = k.step;
        run.var.soil->event_running = k.event_running;
        run.var.forcing->precip_unif = k.precip_unif;
        mainloop_do_xwin_graphics(&run.var);
        EXPECT_EQ(count, k.count) << "step " << k.step;
    }
}

// ---- Whole runs through the driver -------------------------------------------------------

// The small project in a temporary folder with the plot window's cards.
struct window_project {
    korve_test::TempDir dir{"korve_xwin"};
    std::string prj;
    explicit window_project(const std::string& cards, int minutes = 2) {
        for (const char* f : {"small.msk", "small.ele"})
            std::filesystem::copy_file(whole_run::kSmall + f, dir.file(f));
        std::string text = korve_test::read_file(whole_run::kSmall + "small.prj");
        const size_t at = text.find("TOT_TIME");
        text.replace(at, text.find('\n', at) - at, "TOT_TIME " + std::to_string(minutes));
        prj = dir.file("small.prj");
        korve_test::write_file(prj, text + cards);
    }
    // Runs it in this process; the screen output in `screen`.
    int run(std::string* screen = nullptr, std::string* errors = nullptr) {
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = main_korve(prj.c_str(), nullptr, nullptr);
        std::fflush(stdout);
        std::fflush(stderr);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (screen != nullptr) *screen = out;
        if (errors != nullptr) *errors = err;
        ResetNamingSettings();
        return code;
    }
    // Runs the program on it; its exit status.
    int run_program(const std::string& env, std::string* out) {
        int status = 0;
        *out = korve_test::run_program(
            "cd " + dir.path() + " && " + env + " " + KORVE_BINARY + " small.prj", &status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

const std::string kWindowCards = "XWINDOWS\nXRAIN\nXDEPTH\nX_FREQ 2\n";

// The windows named "X-KORVE" on the server, as (width, height), seen from a connection of
// their own.
std::vector<std::pair<int, int>> korve_windows() {
    std::vector<std::pair<int, int>> found;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return found;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) != 0) {
        for (unsigned i = 0; i < n; ++i) {
            char* name = nullptr;
            if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
                if (std::string(name) == "X-KORVE") {
                    XWindowAttributes a;
                    XGetWindowAttributes(d, children[i], &a);
                    found.emplace_back(a.width, a.height);
                }
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XCloseDisplay(d);
    return found;
}

std::vector<std::pair<int, int>> seen_during_run;
void look_for_window(main_var_struct* var, const char* step) {
    if (var->step == 4 && std::string(step) == "mainloop_write_maps")
        seen_during_run = korve_windows();
}

TEST(PlotWindowRun, ShowsTheWindowWhileTheRunGoesOnAndClosesIt) {
    KORVE_XVFB(server);
    window_project p(kWindowCards + "XWIN_WIDTH 800\nXWIN_HEIGHT 600\n");
    seen_during_run.clear();
    main_set_step_probe(look_for_window);
    const int code = p.run();
    main_set_step_probe(nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen_during_run.size(), 1u);
    EXPECT_EQ(seen_during_run[0], std::make_pair(800, 600));
    EXPECT_TRUE(korve_windows().empty());
}

// The code the start-up left when the window's row stopped the run (-1 when it did not).
int window_row_code = -1;
void take_window_row_code(main_var_struct*, const char* step) {
    if (std::string(step) == "main_init_Graphics" && errptr.stop) window_row_code = errptr.code;
}

TEST(PlotWindowRun, WithoutADisplayTheRunStops) {
    const char* old = std::getenv("DISPLAY");
    const std::string kept = old != nullptr ? old : "";
    unsetenv("DISPLAY");
    window_project p(kWindowCards);
    std::string screen, errors;
    window_row_code = -1;
    main_set_step_probe(take_window_row_code);
    p.run(&screen, &errors);
    main_set_step_probe(nullptr);
    EXPECT_EQ(window_row_code, ERR_STOP);
    EXPECT_EQ(errors.rfind("Cannot open display\n: ", 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
    std::string out;
    EXPECT_EQ(p.run_program("env -u DISPLAY", &out), 1) << out;
    EXPECT_NE(out.find("Cannot open display\n: "), std::string::npos) << out;
    if (old != nullptr) setenv("DISPLAY", kept.c_str(), 1);
}

TEST(PlotWindowRun, WithoutTheFontTheRunStops) {
    KORVE_XVFB(server, "built-ins");
    window_project p(kWindowCards);
    std::string screen;
    window_row_code = -1;
    main_set_step_probe(take_window_row_code);
    p.run(&screen);
    main_set_step_probe(nullptr);
    EXPECT_EQ(window_row_code, ERR_STOP);
    EXPECT_NE(screen.find("Cannot load font: timb18\n"), std::string::npos) << screen;
    // The program ends by its own stop, not by the library's error handler.
    std::string out;
    EXPECT_EQ(p.run_program("DISPLAY=" + server.display(), &out), 1) << out;
    EXPECT_NE(out.find("Cannot load font: timb18\n"), std::string::npos) << out;
}

int open_descriptors() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// More runs than the server accepts connections at once.
TEST(PlotWindowRun, ManyRunsInOneProcessLeaveNoConnectionOpen) {
    KORVE_XVFB(server);
    window_project p(kWindowCards, 1);
    const int before = open_descriptors();
    for (int k = 0; k < 300; ++k)
        ASSERT_EQ(p.run(), 0) << "run " << k;
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_TRUE(korve_windows().empty());
}

} // namespace
