/*
 * Runs the plot window through a run. main_init_Graphics zeroes the discharge buffer, makes the
 * plot_window with its work arrays and opens it through X_initialize. Every X_FREQ-th step,
 * mainloop_do_xwin_graphics pushes the outlet discharge into the scrolling buffer, refreshes the
 * relative saturation and the lake map, and turns the run state into colour bands with
 * X_categorize. It then hands everything to X_flowplot and X_plot. The helpers in the anonymous
 * namespace map one value onto the band bounds of xwin_state.h, and plot_window_free closes the
 * display before the record itself is deleted.
 */
#include "output/xwin_step.h"

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/xwin.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "soil/soil_view.h"

// Xlib last (output/xwin_state.h).
#include "output/xwin_state.h"

namespace {

// The band k (1..n-1) of the bounds b[0..n-1] with b[k-1] <= v < b[k]; 0 when none holds v.
int band(const double* b, int n, double v) {
    // Scans upward and returns the first band that holds v. A v below b[0], at or above b[n-1], or
    // not a number gets 0. Example with kDepRange: v = 0.05 lies in [0.01, 0.1), so the band is 3.
    for (int k = 1; k < n; ++k)
        if (b[k - 1] <= v && v < b[k]) return k;
    return 0;
}

// Rain rates of 140 mm/h and up take band 9, the rest bands 1..8 from band. For example, 25 mm/h
// lies in [20, 30) and gives 3, while anything below 0.1 gives 0 (no colour).
int rain_category(double v) {
    if (v >= kRainRange[8]) return 9;
    return band(kRainRange, 9, v);
}

// A depth against the depth bands; `above` is the category at or above the top bound.
int depth_category(double v, int above) {
    // Depths of 5 m and up take `above`: 8 for the depth panel, but 0 for the infiltration panel
    // and the per-cell channel panel, so very deep values there show as empty.
    if (v >= kDepRange[7]) return above;
    return band(kDepRange, 8, v);
}

int saturation_category(double v, bool active) {
    // Values below 0.00001, above 1, not a number, or an inactive cell all give 0.
    if (!(v >= 0.00001) || !active || v > 1.0) return 0;
    int cat = 0;
    // The bands share their bounds and each is widened by 0.00001, so the last matching band wins:
    // 0.5 matches bands 2 and 3 and gets 3, and 1.0 gets 7.
    for (int k = 1; k <= 7; ++k)
        if (kMRange[k - 1] <= v && v <= kMRange[k] + 0.00001) cat = k;
    return cat;
}

bool has_channel(const main_var_struct* var, int cell) {
    const channel_state& ch = *chan_view(var);
    // Both connection tables must exist, and a cell whose link is 0 has no channel.
    return ch.con_link != nullptr && ch.con_node != nullptr && ch.con_link[cell] != 0;
}

// Channel depth (m) at the node and link of a cell that has a channel.
double cell_channel_depth(const main_var_struct* var, int cell) {
    const channel_state& ch = *chan_view(var);
    const int link = ch.con_link[cell], node = ch.con_node[cell];
    // Water surface minus bed elevation at the cell's node of its link; both tables are indexed
    // [node][link].
    return ch.yp[node][link] - ch.bel[node][link];
}

double depth_value(const main_var_struct* var, const plot_window* w, const double* depth,
                   int cell) {
    const overland_state& ov = *overland_view(var);
    // A cell of an overland lake shows the lake's surface above the ground. A negative result is
    // put in band 8 by X_categorize.
    if (var->overland_opts->overland_lake_map && ov.oland_lake_new != nullptr &&
        ov.oland_lakes != nullptr && ov.oland_lake_new[cell] > 0)
        return ov.oland_lakes[ov.oland_lake_new[cell]].wse - var->elev[cell];
    // Channel-lake cells return -10 only as a flag, because X_categorize turns any negative depth
    // into band 8.
    if (chan_view(var)->lakes_present && w->lake_map != nullptr && w->lake_map[cell] > 0)
        return -10.0;
    return depth[cell];
}

// Channel panel from the grid-stream tables: the deepest band of the nodes of each stream cell.
void stream_categories(plot_window* w, const main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    // Cleared first, because the loop below only raises bands and skips cells without water.
    for (int r = 0; r < w->rows; ++r)
        for (int c = 0; c < w->cols; ++c)
            w->chancat[r][c] = 0;
    for (int i = 1; i <= ch.streamcells; ++i)
        for (int j = 1; j <= ch.gst_ncellsingrid[i]; ++j) {
            const int link = ch.gst_link[i][j], node = ch.gst_node[i][j];
            // The tables hold 1-based grid rows and columns; entries outside the window are
            // skipped.
            const int r = ch.gst_row[i][j] - 1, c = ch.gst_col[i][j] - 1;
            if (r < 0 || r >= w->rows || c < 0 || c >= w->cols) continue;
            int& target = w->chancat[r][c];
            // Nodes past the link's nx on a network with lakes, and structure, lake or flooded
            // links, set 0. This also wipes a band that an earlier node gave the same cell.
            if (ch.lakes_present == 1 && node > ch.nx[link]) {
                target = 0;
            } else if (is_structure_lake_or_flooded(ch.ltype[link])) {
                target = 0;
            } else {
                const double v = ch.yp[node][link] - ch.bel[node][link];
                // Depths below 0.0001 m, or not a number, leave the cell as it is.
                if (!(v >= 0.0001)) continue;
                // Below 5 m the deepest node's band is kept; 5 m and over gives 8 only to a cell
                // that has no band yet.
                if (v < kDepRange[7]) {
                    const int k = band(kDepRange, 8, v);
                    if (k > target) target = k;
                } else if (target <= 0) {
                    target = 8;
                }
            }
        }
    // Channel-lake cells are painted band 8 last, so they override whatever the nodes gave.
    if (!ch.lakes_present || w->lake_map == nullptr) return;
    for (int r = 0; r < w->rows; ++r)
        for (int c = 0; c < w->cols; ++c) {
            const int cell = var->mask[r + 1][c + 1];
            if (cell > 0 && w->lake_map[cell] > 0) w->chancat[r][c] = 8;
        }
}

// The channel lakes' cells as the window shows them: the lakes' own map with the first
// lake_cells entries of each lake's search list laid over it. The channel's map is left as the
// lake step keeps it: the picture must not change the run.
void refresh_lake_map(plot_window* w, const main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    // Rebuilt from the lake mask on every update, so cells a lake has left lose their colour.
    for (int c = 1; c <= var->num_cells; ++c)
        w->lake_map[c] = ch.lake_mask[c];
    for (int l = 1; l <= ch.num_lakes; ++l)
        for (int j = 1; j <= ch.lake_cells[l]; ++j) {
            // lake_search[l][1] holds rows and [2] holds columns, both 1-based. Where two lakes
            // claim a cell, the later lake wins.
            const int row = ch.lake_search[l][1][j], col = ch.lake_search[l][2][j];
            if (row < 1 || row > var->grid_rows || col < 1 || col > var->grid_cols) continue;
            const int cell = var->mask[row][col];
            if (cell > 0) w->lake_map[cell] = l;
        }
}

// The depth array of the depth panel: the overland depth, or with INCLUDE_CHANNEL_DEPTH on a
// network without grid-stream tables the channel depth on the channel cells.
const double* panel_depths(const main_var_struct* var) {
    const double* h = overland_view(var)->h;
    // The mixed array needs the option, explicit channels, no grid-stream tables
    // (stream_categories covers that case) and the h_dep buffer. Otherwise the plain overland
    // depth is shown.
    if (!(var->output_opts->include_channel_depth && input_view(var)->chan_explic &&
          !chan_view(var)->gst_active && var->output->h_dep != nullptr))
        return h;
    // Writes into the run's h_dep buffer, which is overwritten on each call.
    double* out = var->output->h_dep;
    for (int c = 1; c <= var->num_cells; ++c)
        out[c] = has_channel(var, c) ? cell_channel_depth(var, c) : h[c];
    return out;
}

} // namespace

void X_categorize(plot_window* w, const main_var_struct* var, const double* depth,
                  const double* rel_sat) {
    // With grid-stream tables the channel panel is filled once after the loop instead of per cell.
    const bool stream_tables = chan_view(var)->gst_active != 0;
    for (int r = 0; r < w->rows; ++r)
        for (int c = 0; c < w->cols; ++c) {
            // Panel rows and columns are 0-based and the mask is 1-based; a cell number of 0 or
            // less is outside the catchment and gets 0.
            const int cell = var->mask[r + 1][c + 1];
            if (w->xrain)
                w->smalcat[r][c] = cell > 0 ? rain_category(forcing_view(var)->ri[cell]) : 0;
            if (w->xdepth) {
                const double v = cell > 0 ? depth_value(var, w, depth, cell) : 0.0;
                w->depcat[r][c] = v < 0.0 ? 8 : depth_category(v, 8);
            }
            if (w->xinfdep)
                w->infcat[r][c] = cell > 0 ? depth_category(soil_view(var)->infdep[cell], 0) : 0;
            // XSURF writes the same infcat table as XINFDEP, so with both on the saturation bands
            // win.
            if (w->xsurf) w->infcat[r][c] = cell > 0 ? saturation_category(rel_sat[cell], true) : 0;
            if (w->xchan && !stream_tables)
                w->chancat[r][c] = cell > 0 && has_channel(var, cell)
                                       ? depth_category(cell_channel_depth(var, cell), 0)
                                       : 0;
        }
    if (w->xchan && stream_tables) stream_categories(w, var);
}

int xwin_add_discharge(double* disch, int N, int* count, double q) {
    // Pre-increment, so the values go to disch[1], disch[2] and onward.
    disch[++*count] = q;
    if (*count != N - 1) return 0;
    // Once the count reaches N - 1, the oldest value drops out. Example with N = 5: the fourth
    // value lands at 4 and the shift makes [1..3] the last three values. The count then falls to
    // 3, so the next value lands at 4 again.
    for (int i = 1; i <= N - 2; ++i)
        disch[i] = disch[i + 1];
    disch[N] = 0.0;
    *count = N - 2;
    return 1;
}

void main_init_Graphics(const main_var_struct* var) {
    // Nothing is made when XWINDOWS is off, so the loop step finds no window and returns.
    if (!var->output_opts->xwindows) return;
    output_state& out = *var->output;
    const int N = out.xwin_ordinates;
    // Sized for the largest N, but only 1..N is zeroed.
    out.disch.alloc(kPlotPoints - 1, "disch");
    if (out.disch == nullptr) return;
    for (int i = 1; i <= N; ++i)
        out.disch[i] = 0.0;
    out.xplot_count = 0;
    out.xplot_full = 0;
    // The window record is owned by the output state and freed through plot_window_free.
    out.xwin.reset(new plot_window);
    plot_window* w = out.xwin.get();
    // Work arrays are made only for the panels that need them; the loop step checks them for null.
    if (var->output->xsurf) w->rel_sat.alloc(var->num_cells, "rel_sat");
    if (chan_view(var)->lakes_present && chan_view(var)->lake_mask != nullptr)
        w->lake_map.alloc(var->num_cells, "lake_map");
    // A failed allocation has set the stop flag, and the display is then not opened.
    if (errptr.stop) return;
    X_initialize(w, var->grid_rows, var->grid_cols, var->output->xwin_width,
                 var->output->xwin_height, N, var->dt, var->output->x_freq,
                 var->output_opts->xdepth, var->output_opts->xrain, var->output->xinfdep,
                 var->output->xchan, var->output->xsurf, var->output_opts->xbig);
}

void mainloop_do_xwin_graphics(const main_var_struct* var) {
    output_state& out = *var->output;
    plot_window* w = out.xwin.get();
    // A failed X_initialize leaves no display, and the step then does nothing for the rest of the
    // run.
    if (!var->output_opts->xwindows || w == nullptr || w->theDisplay == nullptr) return;
    // An x_freq below 1 would make the modulo undefined, so such a setting draws nothing.
    if (var->output->x_freq < 1 || var->step % var->output->x_freq != 0) return;
    // Between events the picture is only updated when precip_unif is set.
    if (!soil_view(var)->event_running && !forcing_view(var)->precip_unif) return;
    out.xplot_date.year = var->year;
    out.xplot_date.month = var->month;
    out.xplot_date.day = var->day;
    out.xplot_date.hour = var->hour;
    out.xplot_date.minute = var->minute;
    out.xplot_date.second = var->second;

    // The returned flag tells X_flowplot and X_plot that the buffer has scrolled.
    out.xplot_full =
        xwin_add_discharge(out.disch, w->N, &out.xplot_count, overland_view(var)->q_outlet);
    X_flowplot(w, out.disch, out.xplot_count, out.xplot_full);

    if (w->xsurf && w->rel_sat != nullptr) {
        const double* theta = soil_view(var)->theta_all;
        const double* phi = soil_view(var)->phi_map;
        // theta_all over phi_map per cell. Without both maps the value is 0, which
        // saturation_category leaves uncoloured.
        for (int c = 1; c <= var->num_cells; ++c)
            w->rel_sat[c] = theta != nullptr && phi != nullptr ? theta[c] / phi[c] : 0.0;
    }
    // The lake map must be fresh before X_categorize, which reads it for the depth and channel
    // panels.
    if (chan_view(var)->lakes_present && w->lake_map != nullptr) refresh_lake_map(w, var);
    // The depth array is built only when the depth panel is on; X_categorize never reads it
    // otherwise.
    const double* depth = w->xdepth ? panel_depths(var) : nullptr;
    X_categorize(w, var, depth, w->rel_sat);
    X_plot(w, out.xplot_date, overland_view(var)->q_outlet, var->output->peak_date,
           var->output->peak_q, var->mask, out.xplot_count, out.xplot_full,
           var->event_num, var->elapsed_min);
}

void plot_window_free::operator()(plot_window* w) const noexcept {
    // The display is closed while the record holding it still exists, and only then is the record
    // freed.
    xwin_close(w);
    delete w;
}

void mainloop_do_win_graphics(const main_var_struct*) {}
