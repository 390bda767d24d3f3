#include "subsurface/gw_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/thomas.h"
#include "framework/threads.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/wells.h"

namespace {

constexpr double kThicknessFloor = 0.001; // m: transmissivity and head floor
constexpr double kLeakStop = 0.01;        // m: no leakage nor pumping below this thickness
constexpr double kOutflowStop = 0.001;    // m: no outflow below this thickness
constexpr double kPicardTol = 0.001;      // m
constexpr int kMaxCrossings = 2;          // column nodes a sub-step may cross
constexpr int kWarnPass = 49, kFailPass = 1000;

bool held(int code) {
    return code == 2 || code == 5;
}

// Harmonic-mean conductance between cell i and neighbour j per unit width, over i's length.
double face(double Ti, double Tj, double Li, double Lj) {
    return 2.0 * Ti * Tj / (Tj * Li + Ti * Lj) / Li;
}

// The sinks of every free cell (m/s); returns the step's net input volume (m3).
double gather_sources(gw_solver_view& v) {
    const int n = v.num_cells;
    const double dt = v.dt;
    const auto sums = blocked_sums<1>(n, n >= kParallelHeavy, [&](int lo, int hi, auto& s) {
        for (int i = lo; i <= hi; ++i) {
            if (held(v.gwbound[i])) continue;
            const double area = v.DELX[i] * v.DELY[i];
            const double b = v.elevgw[i] - v.bottom_elev[i];
            double tile = 0.0, lake = 0.0, river = 0.0;
            if (v.tiles) {
                tile = v.vol_tile_grid[i] / dt / area;
                v.vol_tile_grid[i] = 0.0;
            }
            if (v.lakes) {
                lake = v.lake_source[i] / dt / area;
                v.lake_source[i] = 0.0;
            }
            if (v.river) {
                river = v.river_source[i] / dt / area;
                v.river_source[i] = 0.0;
            }
            const double exfil = v.exfiltrate != nullptr ? v.exfiltrate[i] : 0.0;
            const double unsat = v.gw_unsat_exchange != nullptr ? v.gw_unsat_exchange[i] : 0.0;
            if (v.gw_unsat_exchange != nullptr && !v.richards) v.gw_unsat_exchange[i] = 0.0;
            double leak = v.leakage_rate / 100.0 / 3600.0;
            if (b < kLeakStop)
                leak = 0.0;
            else if (b < dt * leak)
                leak = b / dt;
            v.qrecharge[i] = leak;
            if (!v.use_wells) v.qwell[i] = v.qwell_static[i];
            const double asked = std::max(v.qwell[i], 0.0);
            if (b < kLeakStop && v.qwell[i] > 0.0) v.qwell[i] = 0.0;
            const double bottomfav = v.bottomfav != nullptr ? v.bottomfav[i] : 0.0;
            double src = v.qwell[i] - bottomfav / 100.0 / dt + leak - unsat / 100.0 / dt +
                         exfil / dt + river + lake + tile;
            if (src > 0.0) {
                const double wanted = src;
                if (b < kOutflowStop)
                    src = 0.0;
                else if (b - dt * src < kOutflowStop)
                    src = (b - kOutflowStop) / dt;
                // A thin aquifer gives the pump only what the cut leaves: the pump is booked
                // with what it took.
                if (v.qwell[i] > 0.0) v.qwell[i] -= std::min(v.qwell[i], wanted - src);
            }
            if (v.pump_short != nullptr && asked > v.qwell[i])
                v.pump_short[i] += (asked - std::max(v.qwell[i], 0.0)) * dt * area;
            v.source[i] = src;
            s[0] += -dt * src * area;
        }
    });
    return sums[0];
}

// Copies the heads into h_start, on the team when `team`; returns the first cell whose head is
// not a number (0 when none), after which the caller stops the run.
int start_heads(const gw_solver_view& v, bool team) {
    constexpr int kNone = std::numeric_limits<int>::max();
    int bad = kNone;
#pragma omp parallel for schedule(static) if (team) reduction(min : bad)
    for (int i = 1; i <= v.num_cells; ++i) {
        v.h_start[i] = v.elevgw[i];
        if (std::isnan(v.elevgw[i]) && i < bad) bad = i;
    }
    return bad == kNone ? 0 : bad;
}

// Largest |h - h_prev| over the cells, on the team when `team`: a largest value is exact, the
// same whichever cells each thread took.
double largest_change(const double* h, const double* h_prev, int n, bool team) {
    double change = 0.0;
#pragma omp parallel for schedule(static) if (team) reduction(max : change)
    for (int i = 1; i <= n; ++i)
        change = std::max(change, std::fabs(h[i] - h_prev[i]));
    return change;
}

// One sizing walk of a Richards cell; returns the nodes the table crosses and sets STOR.
int size_cell(const gw_solver_view& v, int i, double& sub) {
    const int n = v.numcells[i];
    const double* ts = v.THETAS[i];
    const double* th = v.THETA[i];
    const double* dz = v.DZ[i];
    const double src = v.source[i];
    if (v.elevgw[i] >= v.elev[i]) {
        v.STOR[i] = ts[1];
        return 0;
    }
    if (n < 3) {
        const int k = n - 1;
        v.STOR[i] = ts[k];
        if (src != 0.0 && ts[k] > th[k]) {
            const double t = -100.0 * src * sub / ((ts[k] - th[k]) * dz[k]);
            if (t > dz[k]) sub = std::max(1.0, -(ts[k] - th[k]) * dz[k] / (100.0 * src));
        }
        return 0;
    }
    if (src <= 0.0) {
        double rise = -src * sub * 100.0;
        double thick = 0.0, water = 0.0;
        int count = 0, j = n - 1, last = n - 1;
        const double spacing = ly(v.soil_layers[v.soiltype[i]], LY_SPACING, 1);
        while (rise > 0.0) {
            const double theta = j >= 1 ? ts[j] : 1.0;
            const double t = j >= 1 ? dz[j] : spacing;
            if (t <= 0.0 || theta <= 0.0) break;
            const double full = theta * t;
            if (rise >= full) {
                thick += t;
                water += full;
            } else {
                thick += rise / theta;
                water += rise;
            }
            rise -= full;
            last = j;
            ++count;
            --j;
        }
        const bool passed_top = last < 1;
        const bool thin_above = last - 1 >= 1 && dz[last - 1] < thick;
        v.STOR[i] = (thick > 0.0 && (passed_top || thin_above)) ? water / thick : ts[n - 1];
        return count;
    }
    v.STOR[i] = ts[n - 1];
    if (v.STOR[i] <= 0.0 || dz[n] <= 0.0) return 0;
    return static_cast<int>((src * sub * 100.0 / v.STOR[i]) / dz[n]);
}

} // namespace

int gw_sizing_pass(const gw_solver_view& v, double sub) {
    int most = 0;
    for (int i = 1; i <= v.num_cells; ++i)
        if (!held(v.gwbound[i])) most = std::max(most, size_cell(v, i, sub));
    return most;
}

void storage(const int* soiltype, const double* const* DZ, const double* const* THETAS,
             const int* numcells, const double* elev, double aquifer_delta_z, const double* elevgw,
             int cell, double* STOR, const double* head_start, const layered* soil_layers,
             int node_dim) {
    const double h = elevgw[cell], g = elev[cell], h0 = head_start[cell];
    const int n = numcells[cell];
    const double* ts = THETAS[cell];
    const double* dz = DZ[cell];
    const layered& s = soil_layers[soiltype[cell]];
    const double T1 = ly(s, LY_THICKNESS, 1), T2 = ly(s, LY_THICKNESS, 2),
                 T3 = ly(s, LY_THICKNESS, 3);
    double L = aquifer_delta_z * 100.0;
    if (h > g - T1 / 100.0)
        L = ly(s, LY_SPACING, 1);
    else if (h > g - (T1 + T2) / 100.0)
        L = ly(s, LY_SPACING, 2);
    else if (h > g - (T1 + T2 + T3) / 100.0)
        L = ly(s, LY_SPACING, 3);
    if (h > g) {
        STOR[cell] = ts[1];
        return;
    }
    double delta = (h - h0) * 100.0;
    if (delta == 0.0) {
        STOR[cell] = ts[n - 1];
        return;
    }
    double thick = 0.0, water = 0.0;
    if (delta < 0.0) {
        for (int j = n; j <= node_dim && delta < 0.0; ++j) {
            const double t = std::min(dz[j], -delta);
            if (dz[j] <= 0.0) break;
            thick += t;
            water += ts[j] * t;
            delta += dz[j];
        }
        STOR[cell] = (thick > 0.0 && 1.5 * L < dz[n - 1] + thick) ? water / thick : ts[n - 1];
        return;
    }
    int j = n - 1;
    for (; j >= 1 && delta > 0.0; --j) {
        const double t = std::min(dz[j], delta);
        thick += t;
        water += ts[j] * t;
        delta -= dz[j];
    }
    const bool reached_top = j < 1 && delta > 0.0;
    STOR[cell] = (thick > 0.0 && (reached_top || dz[n - 1] < thick)) ? water / thick : ts[n - 1];
}

double LSOR_DIR_AD(double* h, double relax, const gw_grid_lines& g, const double* B,
                   const double* D, const double* E, const double* F, const double* H,
                   const double* Q, double tol, double* b, double* d, int order, int direction,
                   gw_sweep_lines& L, bool team, long* sweeps, int cap) {
    gw_lines_build(L, g, direction);
    if (errptr.stop) return -1.0;
    gw_lines_gather(L, g, h, B, D, E, F, H, Q, team);
    // Along a row the line couples left and right, across it up and down; a column the reverse.
    const bool by_rows = L.direction == 1, own = L.in_place;
    const double* lower = own ? (by_rows ? D : B) : L.lower;
    const double* upper = own ? (by_rows ? F : H) : L.upper;
    const double* diag = own ? E : L.diag;
    const double* rhs_of = own ? Q : L.rhs;
    const double* cross1 = own ? (by_rows ? B : D) : L.cross1;
    const double* cross2 = own ? (by_rows ? H : F) : L.cross2;
    const int* near1 = own ? (by_rows ? g.above : g.left) : L.near1;
    const int* near2 = own ? (by_rows ? g.below : g.right) : L.near2;
    double* x_of = own ? h : L.h;
    double change = 0.0;
    for (int pass = 1;; ++pass) {
        change = 1e-20;
        for (int k = 1; k <= L.lines; ++k) {
            const int line = order == 1 ? k : L.lines - k + 1;
            const int lo = L.start[line], m = L.start[line + 1] - lo;
            if (m == 0) continue;
            for (int j = 1; j <= m; ++j) {
                const int p = lo + j - 1;
                double rhs = rhs_of[p];
                if (near1[p] > 0) rhs -= cross1[p] * x_of[near1[p]];
                if (near2[p] > 0) rhs -= cross2[p] * x_of[near2[p]];
                b[j] = diag[p];
                d[j] = rhs;
            }
            // thomas reads the couplings from 1: the line's own stretch of them, shifted.
            thomas(1, m, upper + lo - 1, b, lower + lo - 1, d);
            for (int j = 1; j <= m; ++j) {
                const int p = lo + j - 1;
                const double x = d[j];
                const double old = x_of[p];
                x_of[p] = relax * (x - old) + old;
                change = std::max(change, std::fabs(x - old));
            }
        }
        if (sweeps != nullptr) ++*sweeps;
        if (change < tol) break;
        if (pass >= cap) {
            raise_error(ERR_STOP, subsurface_msg::kSweepsCap, pass, change);
            change = -1.0;
            break;
        }
    }
    gw_lines_scatter(L, g, h, team);
    return change;
}

double groundwater(gw_solver_view& v) {
    const int n = v.num_cells;
    const bool team = n >= kParallelHeavy, copies = n >= kParallelLight;
    const gw_grid_lines grid{n, v.rows, v.cols, v.mask, v.above, v.below, v.left, v.right};
    v.unsat_step_vol = 0.0;
    v.extra_storage_vol = 0.0;
    v.picard_passes = v.sweeps = 0;
    if (v.use_wells) wlUpdateWellFlux(v.qwell, n, v.now, v.gridsize);
    double input = gather_sources(v);

    double remaining = v.dt, sub = v.dt;
    while (remaining > 0.0) {
        // Sizing: the start heads, and in Richards runs a sub-step short enough that the water
        // table crosses few column nodes.
        if (const int bad = start_heads(v, copies); bad > 0) {
            raise_error(ERR_STOP, subsurface_msg::kHeadNaN, bad);
            main_err(&errptr);
            return 0.0;
        }
        if (v.richards) {
            while (gw_sizing_pass(v, sub) > kMaxCrossings) {
                sub *= 0.5;
                if (sub <= 1.0) break;
            }
        }
        if (sub > remaining) sub = remaining;
        remaining -= sub;

        double change = 1.0;
        for (int p = 1; change > kPicardTol;) {
            ++p;
            ++v.picard_passes;
            if (p > kWarnPass) std::fputs(subsurface_msg::kNotConverging, stdout);
            if (p > kFailPass) {
                raise_error(ERR_STOP, "%s\n", subsurface_msg::kNonConvergence);
                main_err(&errptr);
                return 0.0;
            }
            if (v.thaw != nullptr) v.thaw(v.thaw_ctx);
            team_for(n, team, [&](int i) {
                v.h_prev[i] = v.elevgw[i];
                v.gwh[i] = v.thawed != nullptr && v.permaf_mask[i] > 0
                               ? v.thawed[i]
                               : v.elevgw[i] - v.bottom_elev[i];
                const double b = std::max(v.gwh[i], kThicknessFloor);
                v.TXX[i] = v.Kx[i] * b;
                v.TYY[i] = v.Ky[i] * b;
                v.elevgw[i] = v.h_start[i];
            });
            team_for(n, team, [&](int i) {
                if (held(v.gwbound[i])) {
                    v.B[i] = v.D[i] = v.F[i] = v.H[i] = 0.0;
                    v.E[i] = 1.0;
                    v.Q[i] = v.elevgw[i];
                    return;
                }
                const int u = v.above[i], dn = v.below[i], l = v.left[i], r = v.right[i];
                v.B[i] = u > 0 ? face(v.TYY[i], v.TYY[u], v.DELY[i], v.DELY[u]) : 0.0;
                v.H[i] = dn > 0 ? face(v.TYY[i], v.TYY[dn], v.DELY[i], v.DELY[dn]) : 0.0;
                v.D[i] = l > 0 ? face(v.TXX[i], v.TXX[l], v.DELX[i], v.DELX[l]) : 0.0;
                v.F[i] = r > 0 ? face(v.TXX[i], v.TXX[r], v.DELX[i], v.DELX[r]) : 0.0;
                const double s = v.STOR[i] / sub;
                v.E[i] = -(s + v.B[i] + v.D[i] + v.F[i] + v.H[i]);
                v.Q[i] = -s * v.elevgw[i] + v.source[i];
            });
            if (LSOR_DIR_AD(v.elevgw, v.relax, grid, v.B, v.D, v.E, v.F, v.H, v.Q, v.tol, v.b, v.d,
                            v.order, v.direction, *v.lines, copies, &v.sweeps) < 0.0)
                return 0.0;
            change = largest_change(v.elevgw, v.h_prev, n, copies);
            if (v.richards && change > kPicardTol)
                team_for(n, team, [&](int i) {
                    if (!held(v.gwbound[i]))
                        storage(v.soiltype, v.DZ, v.THETAS, v.numcells, v.elev, v.aquifer_delta_z,
                                v.elevgw, i, v.STOR, v.h_start, v.soil_layers, v.node_dim);
                });
        }

        team_for(n, team, [&](int i) {
            if (v.elevgw[i] - v.bottom_elev[i] - kThicknessFloor < 0.0) {
                v.elevgw[i] = v.bottom_elev[i] + kThicknessFloor;
                if (v.source[i] > 0.0) v.source[i] = 0.0;
            }
        });

        // The solve stored each head change at the storage of the column nodes the table
        // crossed: what that holds beyond the aquifer's porosity stays with the aquifer.
        if (v.richards && v.porosity != nullptr)
            for (int i = 1; i <= n; ++i)
                if (!held(v.gwbound[i]) && v.STOR[i] != v.porosity[i])
                    v.extra_storage_vol += (v.STOR[i] - v.porosity[i]) *
                                           (v.elevgw[i] - v.h_start[i]) * v.DELX[i] * v.DELY[i];

        if (v.richards && v.rebuild != nullptr) {
            for (int i = 1; i <= n; ++i) {
                v.rebuild(v.rebuild_ctx, i);
                const double x = v.gw_unsat_exchange[i];
                // The column hands the water over now, also on the last sub-step, whose
                // exchange the aquifer takes in with the next step's sources.
                if (!held(v.gwbound[i])) v.unsat_step_vol += x;
                if (remaining <= 0.0) continue;
                if (!held(v.gwbound[i])) {
                    v.source[i] += -x / 100.0 / remaining;
                    // What the added sink delivers over the rest of the step.
                    input += x / 100.0 * v.DELX[i] * v.DELY[i];
                }
                if (v.to_bottom != nullptr) v.to_bottom(v.rebuild_ctx, i, x);
                v.gw_unsat_exchange[i] = 0.0;
            }
        }

        // What each fixed cell gave its free neighbours over the sub-step: the flux of the
        // face in the neighbour's own equation of the last pass (its conductance towards the
        // fixed cell, per unit of its area), so that the tally is the water the solve moved.
        team_for(n, team, [&](int i) {
            if (v.gwbound[i] != 2) return;
            const double h = v.elevgw[i];
            auto add = [&](int j, const double* toward_i) {
                if (j <= 0 || held(v.gwbound[j])) return;
                v.gw_flux[i] += toward_i[j] * (h - v.elevgw[j]) * v.DELX[j] * v.DELY[j] * sub;
            };
            add(v.above[i], v.H); // i lies below its upper neighbour
            add(v.below[i], v.B);
            add(v.left[i], v.F);
            add(v.right[i], v.D);
        });
    }
    return input;
}
