/*
 * Computes groundwater inflow into pipes for each grid-pipe entry and adds it to per-pipe and
 * per-cell totals. tile_view_of fills a view from the run and one pipe network. gw_tile_exchange
 * walks the entries twice: first only to learn whether any unfrozen entry can take water, then to
 * compute and book each inflow. Each entry goes through entry_of, levels and inflow in that order.
 */
#include "subsurface/tile_exchange.h"

#include <cmath>
#include <cstdio>

#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "snow/snow_view.h"
#include "subsurface/pipe_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kFrozen = 83.0; // frozen-ground index above which no groundwater enters

// One grid-pipe entry's geometry: end nodes, the pipe whose properties count, the cell.
struct entry {
    // k is the link, p the input node from the table, A and B the end nodes, P the pipe whose
    // properties are read, and cell the grid cell; pct times the pipe length dx gives the entry's
    // share.
    int k, p, A, B, P, cell;
    double pct;
};

entry entry_of(const tile_exchange_view& v, int c, int e) {
    entry x;
    x.k = v.gpi_link[c][e];
    x.p = v.gpi_node[c][e];
    x.cell = v.gpi_gnum[c][e];
    x.pct = v.gpi_pct[c][e];
    // With c_opt 1 the input node and pipe are mapped to computational ones through the otc
    // arrays; otherwise p = 3 gives A = 3, B = 4 and P = 3.
    if (v.c_opt == 1) {
        x.A = v.otc_node[x.p][x.k];
        x.B = v.otc_node[x.p + 1][x.k];
        x.P = v.otc_pipe[x.p][x.k];
    } else {
        x.A = x.p;
        x.B = x.p + 1;
        x.P = x.p;
    }
    return x;
}

bool frozen(const tile_exchange_view& v, int cell) {
    return v.cfgi_flag && v.long_term && v.CFGI != nullptr && v.CFGI[cell] > kFrozen;
}

// Burial depth of the pipe below the ground (m) and the water level in it at the cell (m).
void levels(const tile_exchange_view& v, const entry& x, double* burial, double* hp) {
    const int k = x.k;
    // An end node off the watershed (an outfall beyond the mask) has no cell of its own: the
    // ground over it is taken at the cell the pipe crosses.
    auto ground = [&](int node) {
        const int g = v.node_gnum[node][k];
        return v.elev[g > 0 ? g : x.cell];
    };
    // Burial is the mean of ground minus invert at both ends, and hp is the mean node depth set on
    // the pipe under the cell. For example, ground 100 at both ends, inverts 98.5 and 98.3, depths
    // 0.2 and 0.4 and cell ground 100 give burial 1.6 and hp 100 + 0.3 - 1.6 = 98.7.
    const double b =
        ((ground(x.B) - v.node_Zinv[x.B][k]) + (ground(x.A) - v.node_Zinv[x.A][k])) / 2.0;
    *burial = b;
    *hp = (v.node_depth[x.A][k] + v.node_depth[x.B][k]) / 2.0 + v.elev[x.cell] - b;
}

// Inflow of one entry (m3/s) by the chosen drain equation; the constants are the equations'
// own rounded ones.
double inflow(int drainmod, double K, double D, double S, double d, double h, double share) {
    const double r = D / 2.0;
    if (drainmod == 1) {
        double de;
        // The d/S ratio picks the equivalent-depth form: 0.3 or above uses the spacing and radius
        // log, below it the form built from d.
        if (d / S >= 0.3) {
            de = 3.14 * S / (8.0 * (std::log(S / r) - 1.15));
        } else {
            const double a = 3.55 - 1.6 * (d / S) + 2.0 * (d / S) * (d / S);
            de = d / (1.0 + (d / S) * (2.5477707006369426 * std::log(d / r) - a));
        }
        return (3.14 * D / 3600.0) * (8.0 * K * de * h + 4.0 * K * h * h) / (S * S) * share;
    }
    const double s = S / 2.0;
    const double x = 6.28 * d / s;
    double series = 0.0;
    for (int n = 1; n <= 5; n += 2) {
        const double e = std::exp(-2.0 * n * x);
        series += 4.0 * e / (1.0 - e);
    }
    const double F = std::log(s / (3.14 * D / 2.0)) + series;
    const double q = (K / s) * (h * h + 2.0 * h * (3.14 * s / 8.0) / F);
    return 2.0 * q / 3600.0 * share;
}

// Returns 1, the same value as a finished exchange, so the return value alone does not tell a stop
// from success.
int fail(int code, const char* format, const entry& x) {
    raise_error(code, err_format(format, x.k, x.p, x.A) + "\n");
    return 1;
}

} // namespace

tile_exchange_view tile_view_of(const main_var_struct* var, const pipe_network& net) {
    tile_exchange_view v;
    v.gpi_ncells = net.gpi_ncells;
    v.gpi_ncellsingrid = net.gpi_ncellsingrid;
    v.gpi_link = net.gpi_link.get();
    v.gpi_node = net.gpi_node.get();
    v.gpi_gnum = net.gpi_gnum.get();
    v.gpi_pct = net.gpi_pct.get();
    v.elevgw = var->subsurface->elevgw;
    v.elev = var->elev;
    v.bottom_elev = var->subsurface->bottom_elev;
    v.node_Zinv = net.slink_node_Zinv.get();
    v.conductivity = net.pipe_conductivity.get();
    v.diameter = net.diameter.get();
    v.spacing = net.drain_spacing.get();
    v.multiplier = net.drain_multiplier.get();
    v.dx = net.dx.get();
    v.drainmod = var->subsurface_opts->superlink_drainmod;
    v.cfgi_flag = snow_view(var)->sw.cfgi_flag;
    v.long_term = var->long_term;
    v.CFGI = snow_view(var)->CFGI;
    return v;
}

int gw_tile_exchange(const tile_exchange_view& v) {
    bool any = false;
    // The first pass stops at the first unfrozen entry whose pipe water level is below the water
    // table and whose conductivity in m/h exceeds kTiny. With none, nothing is booked.
    for (int c = 1; c <= v.gpi_ncells && !any; ++c)
        for (int e = 1; e <= v.gpi_ncellsingrid[c] && !any; ++e) {
            const entry x = entry_of(v, c, e);
            if (frozen(v, x.cell)) continue;
            double b, hp;
            levels(v, x, &b, &hp);
            any = hp < v.elevgw[x.cell] && v.conductivity[x.P][x.k] / 100.0 > kTiny;
        }
    if (!any) return 0;

    for (int c = 1; c <= v.gpi_ncells; ++c)
        for (int e = 1; e <= v.gpi_ncellsingrid[c]; ++e) {
            const entry x = entry_of(v, c, e);
            if (frozen(v, x.cell)) continue;
            double b, hp;
            levels(v, x, &b, &hp);
            // Head is zero when the water table is at or below the pipe water; tiny head,
            // conductivity or spacing skips the entry.
            const double h = v.elevgw[x.cell] > hp ? v.elevgw[x.cell] - hp : 0.0;
            const double K = v.conductivity[x.P][x.k] / 100.0;
            const double S = v.spacing[x.P][x.k];
            if (h <= kTiny || K < kTiny || S < kTiny) continue;
            // d is the pipe's height above the aquifer bottom: cell ground less burial less bottom
            // elevation.
            const double d = (v.elev[x.cell] - b) - v.bottom_elev[x.cell];
            if (d < 0.0) return fail(ERR_PIPE_INVERT, subsurface_msg::kTileBelowAquifer, x);
            double Q = inflow(v.drainmod, K, v.diameter[x.P][x.k], S, d, h, x.pct * v.dx[x.p][x.k]);
            if (v.multiplier[x.P][x.k] > 1.0) Q *= v.multiplier[x.P][x.k];
            if (std::isnan(Q)) return fail(ERR_GW_TILE_NAN, subsurface_msg::kTileNaN, x);
            // Both totals are added to, so they accumulate across entries and calls until the
            // caller resets them.
            v.Q_tile_grid[x.cell] += Q;
            v.tile_flow[x.p][x.k] += Q;
        }
    return 1;
}
