#include "soil/richards.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "forcing/et_params.h"
#include "forcing/forcing_view.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/thomas.h"
#include "framework/threads.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/readprj.h"
#include "overland/overland_view.h"
#include "overland/soil_cells.h"
#include "snow/permafrost_links.h"
#include "snow/snow_clocks.h"
#include "snow/snow_view.h"
#include "soil/infil_cells.h"
#include "soil/infil_params.h"
#include "soil/richards_setup.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "soil/soil_tables.h"
#include "subsurface/gw_arrays.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Mapping-table card codes of the two Richards tables.
constexpr int kTableHavercamp = 6;
constexpr int kTableBrooks = 7;
// Work vectors of one column solve (see rich_work).
constexpr int kWorkVectors = 9;

// Sub-step (h) while the surface limits the supply or has just saturated.
constexpr double kSupplyStep = 0.02;
// First sub-step (h) of a call whose top node is saturated.
constexpr double kSaturatedStart = 1.0 / 720.0;
// Storage (1/cm) a saturated node keeps in the solve, where its capacity is 0.
constexpr double kStorageFloor = 1e-5;
// Picard passes a sub-step may take before it is halved.
constexpr int kMixedPasses = 30;
// A pass converges when no node's head moved by more than this fraction of (1 cm + its head)
// and no node's moisture at its head differs from what its fluxes left by more than
// kMoistureTolerance.
constexpr double kHeadTolerance = 1e-3;
constexpr double kMoistureTolerance = 1e-5;
// Head change (in head tolerances) a pass may keep when its target moisture lies in a step of
// the retention curve and no head holds it.
constexpr double kStepHeads = 10.0;
// Shortest sub-step (h) a column is halved to before its solve is given up.
constexpr double kShortestStep = 1e-7;
// Pass from which a head that reaches the junction of its Brooks-Corey curve with its target
// moisture in the curve's step there is held at the junction. The sub-steps that settle in the
// first passes, nearly all, keep the path they take without it.
constexpr int kJunctionPass = 5;

// Stress factor of root withdrawal at node j.
double stress(const rich_column& c, int j) {
    const double th = c.THETA[j], wp = c.THETAWP[j], fc = c.THETAFC[j];
    if (th >= fc) return 1.0;
    if (th > wp) return (th - wp) / (fc - wp);
    return 0.0;
}

// Conductivity (cm/h) of the face between a ponded surface and node 1. A ponded surface is
// saturated, so the face takes the interface mean of the surface at relative conductivity 1
// and node 1: node 1's own conductivity would all but shut a pond off from dry soil. The
// GREEN option holds the face at 1 cm/h.
double ponded_face(const rich_column& c, const rich_options& o) {
    if (o.upper_option == 2) return 1.0;
    const double surface = 1.0;
    const double k = o.k_option == 1 ? (1.0 - o.weight) * c.KHEAD[1] + o.weight * surface
                                     : std::sqrt(surface * c.KHEAD[1]);
    return k * c.KS[1];
}

// Face conductivities of faces 1..N (cm/h).
void face_conductivities(const rich_column& c, const rich_work& w, const rich_options& o, int N,
                         int bound_type) {
    for (int j = 1; j <= N; ++j) {
        if (j == 1 && bound_type == 2) {
            w.KRINTER[1] = ponded_face(c, o);
            continue;
        }
        if (o.k_option == 1)
            w.KRINTER[j] = (1.0 - o.weight) * c.KHEAD[j] + o.weight * c.KHEAD[j - 1];
        else
            w.KRINTER[j] = std::sqrt(c.KHEAD[j - 1] * c.KHEAD[j]);
        w.KRINTER[j] *= c.KS[j];
    }
}

// Assembles and solves the heads of nodes 1..N-1 in the mixed form: the storage term is the
// moisture the iterate holds beyond the sub-step's start (THETA against THETAOLD) plus the
// capacity times the head change from the iterate (PHEADITER), floored where a saturated node
// has none. True when a head came out a non-number or implausibly dry at a wet node (tested
// only for the flux boundary, mode 1).
bool solve_heads(const rich_column& c, const rich_work& w, const rich_options& o, int N, double dt,
                 int mode) {
    // Divisions are most of what the assembly spends, so it takes one per node and one per
    // face: the conductance of face j + 1 serves node j + 1 as that of its upper face.
    const double per_hour = 1.0 / dt;
    double upper = w.KRINTER[1] / ((c.DZ[1] + c.DZ[0]) / 2.0);
    for (int j = 1; j <= N - 1; ++j) {
        const double per_cm = 1.0 / c.DZ[j];
        const double lower = w.KRINTER[j + 1] / ((c.DZ[j] + c.DZ[j + 1]) / 2.0);
        const double cap = std::max(c.WATCAP[j], kStorageFloor) * per_hour;
        w.A[j] = -lower * per_cm;
        w.C[j] = -upper * per_cm;
        w.B[j] = upper * per_cm + cap + lower * per_cm;
        w.D[j] = (w.KRINTER[j] - w.KRINTER[j + 1]) * per_cm + cap * w.PHEADITER[j] + c.SOURCE[j] -
                 (c.THETA[j] - w.THETAOLD[j]) * per_hour;
        upper = lower;
    }
    w.D[1] -= c.PHEAD[0] * w.C[1];
    if (!o.water_table) {
        w.B[N - 1] += w.A[N - 1];
        w.A[N - 1] = 0.0;
    } else {
        w.D[N - 1] -= c.PHEAD[N] * w.A[N - 1];
    }
    thomas(1, N - 1, w.A, w.B, w.C, w.D);
    bool failed = false;
    for (int j = 1; j <= N - 1; ++j) {
        if (std::isnan(w.D[j])) {
            if (mode == 1) failed = true;
            continue;
        }
        c.PHEAD[j] = w.D[j];
        if (mode == 1 && c.PHEAD[j] < -1e7 && c.THETA[j] > 0.95 * c.THETAS[j]) failed = true;
    }
    if (!o.water_table) c.PHEAD[N] = c.PHEAD[N - 1];
    return failed;
}

// A node whose moisture from the fluxes lies in the step of its Brooks-Corey curve at the
// junction (a soil with residual moisture) is held by no head but the junction's: left alone
// its head swings across the junction from pass to pass, the fluxes with it, until the sub-step
// is halved, again and again, as the node drains through it. A head that reaches or crosses
// the junction in a pass while its target lies in the step stops there.
// A Brooks-Corey node near residual moisture holds almost no water per unit of head: its
// capacity lies under the storage floor, so the solve moves its head by a few hundredths of
// what its fluxes ask and the passes would creep for hundreds of passes towards it. Its head
// is taken from the moisture its fluxes leave instead, on the power-law branch where that
// moisture has one head.
void dry_heads_from_moisture(const rich_column& c, const rich_work& w, int N) {
    for (int j = 1; j <= N - 1; ++j) {
        const double target = w.THETAITER[j];
        if (c.WATCAP[j] >= kStorageFloor || c.PHEAD[j] >= c.BChc[j] || target <= c.THETAR[j] ||
            target > c.thehac[j])
            continue;
        const double held = c.THETA[j];
        c.THETA[j] = target;
        unsat_head(c, j, RICH_BROOKS);
        c.THETA[j] = held;
    }
}

void hold_at_junction(const rich_column& c, const rich_work& w, int N) {
    for (int j = 1; j <= N - 1; ++j) {
        const double jh = c.BChc[j], was = w.PHEADITER[j], now = c.PHEAD[j];
        const bool reaches = (was <= jh && now >= jh) || (was >= jh && now <= jh);
        if (reaches && now != jh && brooks_junction_step(c, j, w.THETAITER[j])) c.PHEAD[j] = jh;
    }
}

// Face fluxes of faces 1..N from the heads just solved (cm/h, downward).
void face_fluxes(const rich_column& c, const rich_work& w, int N) {
    for (int j = 1; j <= N; ++j) {
        c.WATFLUX[j] = w.KRINTER[j] - (c.PHEAD[j] - c.PHEAD[j - 1]) * w.KRINTER[j] /
                                          ((c.DZ[j] + c.DZ[j - 1]) / 2.0);
        if (std::isnan(c.WATFLUX[j])) std::fputs(soil_msg::kRichBadFlux, stdout);
    }
}

// Moisture, conductivity and capacity of nodes 1..N at their heads (node N of a freely
// draining column as node N-1), then the frost of a permafrost cell. A saturated node under
// pressure holds the storage floor's water beyond saturation, so that a head exists for every
// moisture the fluxes leave it.
void refresh_at_heads(const rich_column& c, const rich_options& o, const rich_cell& k, int N) {
    rich_state_at_heads(c, N, o.c_option);
    for (int j = 1; j <= N; ++j)
        if (c.PHEAD[j] > 0.0) c.THETA[j] += kStorageFloor * c.PHEAD[j];
    if (k.frost != nullptr) k.frost(k.frost_ctx, k.cell);
}

// The column's heads and moisture back to the sub-step's start, with their conductivities.
void restore_start(const rich_column& c, const rich_work& w, const rich_options& o,
                   const rich_cell& k, int N) {
    for (int j = 0; j <= N; ++j) {
        c.PHEAD[j] = w.PHEADOLD[j];
        c.THETA[j] = w.THETAOLD[j];
    }
    rich_refresh(c, N, o.c_option);
    if (k.frost != nullptr) k.frost(k.frost_ctx, k.cell);
    for (int j = 0; j <= N; ++j)
        c.THETA[j] = w.THETAOLD[j];
}

// Upper boundary of a pass: the rate applied through the top face (flux), the ponded or
// saturated surface's head (head), or the pond's whole content as a rate when the head would
// draw more than it holds (supply).
enum class top_face { flux, head, supply };

} // namespace

void richards_column(const rich_column& c, const rich_work& w, const rich_options& o, rich_cell& k,
                     double I) {
    const double R = o.long_term ? 100.0 * k.root_depth : 0.0;
    const double e = o.long_term && k.ri <= 0.0 ? k.pot_et * 3600.0 : 0.0;
    double dt = std::min(k.dtr, I);
    if (dt > 0.001 && c.PHEAD[1] >= 1e-16) dt = kSaturatedStart;

    if (k.yes_exfil == 1) {
        // The water table stands at the surface: only the pond evaporates.
        if (!o.long_term) return;
        const double a = 100.0 * k.h - e * I;
        const double lost = a >= 0.0 ? e * I : e * I + a;
        k.DIRECT_EVAP += lost;
        k.evap += lost / 100.0;
        if (k.head_boundary)
            k.bound_in += a >= 0.0 ? e * I / 100.0 : k.h;
        else
            k.h = a >= 0.0 ? a / 100.0 : 0.0;
        return;
    }

    const int N = k.numcells;
    double T = I, dn = 0.0;
    while (T > 1e-16) {
        // A sub-step whose passes do not converge is taken again at half its length.
        const rich_cell start = k;
        bool supply = false;
        dn = 0.0;
        double M = 1e-4;
        int mode = 1;
        for (int j = 0; j <= N; ++j) {
            w.PHEADOLD[j] = c.PHEAD[j];
            w.THETAOLD[j] = c.THETA[j];
            c.SOURCE[j] = 0.0;
        }
        c.PHEAD[0] = 0.0;
        c.THETA[0] = c.THETA[1];

        double a = 100.0 * k.h - e * dt;
        if (o.long_term) {
            if (a >= 0.0) {
                k.evap += e * dt / 100.0;
                k.DIRECT_EVAP += e * dt;
            } else {
                k.evap += (e * dt + a) / 100.0;
                k.DIRECT_EVAP += e * dt + a;
                a = -(dt - 100.0 * k.h / e) * k.pot_aet * 3600.0;
            }
        }

        // Upper boundary. W is the withdrawal rate the root sinks apply (cm/h); q the rate a
        // flux boundary applies through the top face.
        double W = 0.0, q = 0.0;
        top_face top = top_face::flux;
        if (k.bound_type == 2 && (a > 1e-16 || c.PHEAD[1] >= 0.0)) {
            mode = 2;
            c.PHEAD[0] = a > 1e-16 ? a - c.DZ[0] / 2.0 : -c.DZ[0] / 2.0;
        } else if (k.bound_type == 3) {
            mode = 2;
            c.PHEAD[0] = -c.DZ[0] / 2.0;
        } else if (a < 0.0) {
            // Roots take the demand evenly over the nodes they reach; the saturated bottom
            // node is not soil the roots can empty.
            double left = R;
            for (int j = 1; j <= N - 1 && left > 1e-16; ++j) {
                c.SOURCE[j] = a / (R * dt) * stress(c, j);
                W -= c.DZ[j] * c.SOURCE[j];
                left -= c.DZ[j];
            }
            q = c.DZ[1] * c.SOURCE[1];
        } else {
            q = a / T;
            k.bound_type = 1;
        }
        if (mode == 2) top = top_face::head;

        // Picard passes of the mixed form until heads and moisture agree. The moisture comes
        // from the face fluxes, so the column changes only by what passes its faces and its
        // sinks, whatever pass stands.
        bool converged = false;
        double last_head = 0.0;
        const int passes = std::max(o.iter_max, kMixedPasses);
        for (int p = 1; p <= passes && !converged; ++p) {
            for (int j = 0; j <= N; ++j)
                w.PHEADITER[j] = c.PHEAD[j];
            face_conductivities(c, w, o, N, k.bound_type);
            for (;;) {
                const double kr1 = w.KRINTER[1];
                if (top != top_face::head) {
                    w.KRINTER[1] = 0.0; // the rate enters through SOURCE[1]
                    c.SOURCE[1] = (top == top_face::supply ? std::max(a / dt, 0.0) : q) / c.DZ[1];
                }
                const bool failed = solve_heads(c, w, o, N, dt, top == top_face::flux ? 1 : 2);
                w.KRINTER[1] = kr1;
                face_fluxes(c, w, N);
                if (top == top_face::head) {
                    if (c.WATFLUX[1] > 0.0 && a < c.WATFLUX[1] * dt) {
                        // The pond holds less than the head would draw: it all goes down.
                        top = top_face::supply;
                        supply = true;
                        for (int j = 1; j <= N; ++j)
                            c.PHEAD[j] = w.PHEADITER[j];
                        continue;
                    }
                    break;
                }
                if (top == top_face::supply) {
                    c.WATFLUX[1] = c.DZ[1] * c.SOURCE[1];
                    c.SOURCE[1] = 0.0;
                    break;
                }
                // The soil takes the applied flux up to its infiltration capacity: what the
                // ponded face passes from a surface at zero pressure head.
                const double face = ponded_face(c, o);
                const double capacity =
                    face - (c.PHEAD[1] + c.DZ[0] / 2.0) * face / ((c.DZ[1] + c.DZ[0]) / 2.0);
                if (c.DZ[1] * c.SOURCE[1] <= capacity && !failed) {
                    c.WATFLUX[1] = c.DZ[1] * c.SOURCE[1];
                    c.SOURCE[1] = 0.0;
                    break;
                }
                // The soil cannot take (or give) the applied flux: hold the head instead.
                if (c.SOURCE[1] < 0.0) W += c.DZ[1] * c.SOURCE[1];
                c.PHEAD[0] = a - c.DZ[0] / 2.0;
                c.SOURCE[1] = 0.0;
                w.KRINTER[1] = face;
                for (int j = 1; j <= N; ++j)
                    c.PHEAD[j] = w.PHEADITER[j];
                mode = 2;
                k.bound_type = 2;
                top = top_face::head;
            }
            // Moisture from the fluxes; it converges when it matches the moisture the heads
            // hold, or, where a node's target lies in a step of its retention curve (the
            // Brooks-Corey junction of a soil with residual moisture), when it no longer
            // changes from pass to pass while the heads stay within the step.
            M = 1e-4;
            double moved = 0.0;
            for (int j = 1; j <= N - 1; ++j) {
                const double d = ((c.WATFLUX[j] - c.WATFLUX[j + 1]) / c.DZ[j] + c.SOURCE[j]) * dt;
                const double theta = w.THETAOLD[j] + d;
                if (std::isnan(theta)) std::fputs(soil_msg::kRichBadMoisture, stdout);
                if (p > 1) moved = std::max(moved, std::fabs(theta - w.THETAITER[j]));
                w.THETAITER[j] = theta;
                M = std::max(M, std::fabs(d));
            }
            if (o.c_option == RICH_BROOKS) {
                dry_heads_from_moisture(c, w, N);
                if (p >= kJunctionPass) hold_at_junction(c, w, N);
            }
            double head = 0.0;
            for (int j = 1; j <= N - 1; ++j)
                head = std::max(head, std::fabs(c.PHEAD[j] - w.PHEADITER[j]) /
                                          (kHeadTolerance * (1.0 + std::fabs(c.PHEAD[j]))));
            // Heads that swing back and forth (about a kink of the retention curve) are
            // drawn halfway back to the pass before.
            if (p > 2 && head > 1.0 && head > 0.5 * last_head)
                for (int j = 1; j <= N - 1; ++j)
                    c.PHEAD[j] = 0.5 * (c.PHEAD[j] + w.PHEADITER[j]);
            last_head = head;
            if (!o.water_table) c.PHEAD[N] = c.PHEAD[N - 1];
            refresh_at_heads(c, o, k, N);
            double moisture = 0.0;
            for (int j = 1; j <= N - 1; ++j)
                moisture = std::max(moisture, std::fabs(c.THETA[j] - w.THETAITER[j]));
            converged = p >= o.iter_max &&
                        ((head <= 1.0 && moisture <= kMoistureTolerance) ||
                         (p > 1 && moved <= kMoistureTolerance && head <= kStepHeads));
        }
        if (!converged) {
            k = start;
            restore_start(c, w, o, k, N);
            dt /= 2.0;
            if (dt < kShortestStep) {
                k.failed = true;
                return;
            }
            continue;
        }
        // The moisture the fluxes leave stands. Roots stop at residual moisture (a wilting
        // point below it would have them draw a node under it): what they could not take stays
        // in the node and is not evaporated. Anything else below residual is raised to it,
        // water the column's balance reports.
        for (int j = 1; j <= N - 1; ++j) {
            double theta = w.THETAITER[j];
            if (theta < c.THETAR[j]) {
                const double sink = j == 1 && top == top_face::flux ? q / c.DZ[1] : c.SOURCE[j];
                const double spared = std::min(c.THETAR[j] - theta, std::max(-sink * dt, 0.0));
                theta += spared;
                W -= spared * c.DZ[j] / dt;
            }
            c.THETA[j] = std::max(theta, c.THETAR[j]);
        }
        c.THETA[0] = c.THETA[1];
        if (!o.water_table) {
            c.THETA[N] = c.THETA[N - 1];
            c.PHEAD[N] = c.PHEAD[N - 1];
        }
        dn = dt * o.dtheta_max / M;
        if (supply) dn = std::min(dn, kSupplyStep);

        // Surface: what went down came from the pond; what rose in ponded mode joins it.
        const bool ponded = mode == 2;
        k.fav = c.WATFLUX[1];
        if (ponded && k.fav < 0.0) k.exfil += -k.fav * dt / 100.0;
        if (a > 0.0) {
            const double h2 = k.h - (k.fav + e) * dt / 100.0;
            if (k.head_boundary) k.bound_in += k.h - std::max(h2, 0.0);
            if (h2 > 1e-16) {
                if (!k.head_boundary) k.h = h2;
                if (k.fav + e > 0.0) dn = std::min(dn, 100.0 * h2 / (k.fav + e));
            } else if (c.PHEAD[1] >= 0.0 && k.bound_type == 2 && !k.head_boundary) {
                k.bound_type = 3;
                dn = std::min(dn, kSupplyStep);
                k.h = 0.0;
            } else if (!k.head_boundary) {
                k.h = 0.0;
                k.bound_type = 1;
            }
        } else {
            const double up = ponded && k.fav < 0.0 ? -k.fav * dt / 100.0 : 0.0;
            if (k.head_boundary) {
                k.bound_in += k.h - up;
            } else {
                k.h = up;
                k.bound_type = 1;
            }
        }
        // Water that left through the surface in flux mode is node 1's root sink.
        double surface = k.fav;
        if (!ponded && k.fav < 0.0) {
            k.fav = -W;
            surface = 0.0;
        }
        k.evap += W * dt / 100.0;
        if (surface > 0.0) k.infdep += surface * dt / 100.0;
        k.inf_rich += (surface - W) * dt / 100.0;
        // Only the flux through the bottom face leaves (or enters) at the bottom: a freely
        // draining bottom passes no more than its conductivity.
        k.bottomfav += c.WATFLUX[N] * dt;
        k.gwrechage += c.WATFLUX[N] * dt;

        ++k.substeps;
        T -= dt;
        dt = std::min(dn, I);
        if (T > 1e-16 && (dt > T || T - dt < 1e-8)) dt = T;
    }
    k.dtr = dn;
}

namespace {

// Water held in the soil nodes 1..N-1 of a column (cm).
double column_water(const rich_column& c, int N) {
    double s = 0.0;
    for (int j = 1; j <= N - 1; ++j)
        s += c.THETA[j] * c.DZ[j];
    return s;
}

// Screen lines of the reader are kept off quiet runs and all but the first process.
bool rich_screen(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0;
}

bool stop_start_up(const char* text) {
    raise_error(ERR_STOP, "%s", text);
    main_err(&errptr);
    return false;
}

// The settings the solver cannot run with stop the start-up.
bool check_settings(const main_var_struct* var) {
    const soil_options& o = *var->soil_opts;
    if (o.richards_c_option != RICH_BROOKS && o.richards_c_option != RICH_HAVERCAMP)
        return stop_start_up(soil_msg::kRichNoRelation);
    if (o.richards_iter_max < 1) return stop_start_up(soil_msg::kRichIterMax);
    if (!(o.richards_dtheta_max > 0.0)) return stop_start_up(soil_msg::kRichDthetaMax);
    return true;
}

// The soil table in the form the run gives; the soil count, or -1 after a message.
int read_richards_table(main_var_struct* var, soil_seen& seen, std::string& map_name) {
    const int option = var->soil_opts->richards_c_option;
    if (var->soil->soil_layer_input_file_fp) {
        map_name = var->soil->soil_type_map_file;
        if (!read_soil_type_map(var)) return -1;
        return rich_read_plain_table(var->soil->soil_layer_input_file_fp, option, var->long_term,
                                     var->soil->soil_layers, seen);
    }
    gFILE table;
    if (table.open(input_view(var)->mapping_table_file, "r"))
        SearchToCard(table, option == RICH_BROOKS ? kTableBrooks : kTableHavercamp, map_name);
    gFILE index_map;
    if (!index_map.open(map_name, "r")) {
        errptr.file = map_name;
        raise_error(ERR_SOIL_INDEX_MAP);
        main_err(&errptr);
        return -1;
    }
    read_grass_map(index_map, map_name, MAPREAD_CELL_IDS, &var->north, &var->south, &var->east,
                   &var->west, &var->map_rows, &var->map_cols, var->mask, nullptr, nullptr,
                   var->soil->soiltype, var->rows, var->cols, var->toolbox_mode);
    index_map.close();
    if (errptr.stop) return -1;
    return rich_read_mapping_rows(table, option, var->soil->soil_layers, seen);
}

void alloc_columns(main_var_struct* var) {
    soil_state& so = *var->soil;
    const int n = var->num_cells, m = input_view(var)->richards_node_count;
    so.PHEAD.alloc(n, m, "PHEAD");
    so.KHEAD.alloc(n, m, "KHEAD");
    so.THETA.alloc(n, m, "THETA");
    so.WATCAP.alloc(n, m, "WATCAP");
    so.WATFLUX.alloc(n, m, "WATFLUX");
    so.SOURCE.alloc(n, m, "SOURCE");
    so.DZ.alloc(n, m, "DZ");
    so.KS.alloc(n, m, "KS");
    so.THETAS.alloc(n, m, "THETAS");
    so.THETAR.alloc(n, m, "THETAR");
    so.THETAWP.alloc(n, m, "THETAWP");
    so.THETAFC.alloc(n, m, "THETAFC");
    so.LAM.alloc(n, m, "LAM");
    so.BP.alloc(n, m, "BP");
    so.thehac.alloc(n, m, "thehac");
    so.BChc.alloc(n, m, "BChc");
    if (var->soil_opts->richards_c_option != RICH_BROOKS) {
        so.AHAV.alloc(n, m, "AHAV");
        so.BHAV.alloc(n, m, "BHAV");
        so.ALPHA.alloc(n, m, "ALPHA");
        so.BETA.alloc(n, m, "BETA");
    }
    var->soil->root_depth.alloc_once(n, "root_depth");
    // The groundwater solver shares A-D when its rows are the longer.
    const int solver = subsurface_view(var)->gw_simulation && m <= n ? n : m;
    gw_alloc_solver_vectors(var, solver);
    so.KRINTER.alloc_once(m, "KRINTER");
    so.PHEADITER.alloc_once(m, "PHEADITER");
    // Each thread solves its columns in its own work vectors.
    so.rich_work_slots = std::max(1, omp_get_max_threads());
    so.rich_work.alloc(so.rich_work_slots * kWorkVectors * (m + 1), "rich_work");
}

// The work vectors of thread `slot`, each of m = node dimension + 1 entries.
rich_work work_slot(soil_state& so, int slot, int m) {
    double* base = so.rich_work.get() + static_cast<std::size_t>(slot) * kWorkVectors * m;
    return {base,         base + m,     base + 2 * m, base + 3 * m, base + 4 * m,
            base + 5 * m, base + 6 * m, base + 7 * m, base + 8 * m};
}

} // namespace

void Read_Richards(main_var_struct* var) {
    if (input_view(var)->inf_richards != 1) return;
    if (!check_settings(var)) return;
    if (rich_screen(var)) std::fputs(soil_msg::kRichReading, stdout);
    soil_seen seen;
    std::string map_name;
    if (read_richards_table(var, seen, map_name) < 1) {
        if (!errptr.stop) {
            raise_error(ERR_STOP);
            main_err(&errptr);
        }
        return;
    }
    if (!check_cell_soil_types(var->mask, var->rows, var->cols, var->soil->soiltype, seen,
                               map_name)) {
        raise_error(ERR_STOP);
        main_err(&errptr);
        return;
    }
    soil_state& so = *var->soil;
    for (int id = 0; id < SOIL_TYPE_LIMIT; ++id) {
        if (!seen[id]) continue;
        const rich_soil_nodes r =
            rich_nodes_of(so.soil_layers[id], var->subsurface_opts->water_table);
        so.num1[id] = r.num1, so.num2[id] = r.num2, so.num3[id] = r.num3;
    }
    int largest = 0;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int id = so.soiltype[i];
        if (var->long_term && var->soil->soil_layer_input_file_fp && forcing_view(var)->alb &&
            forcing_view(var)->veg && forcing_view(var)->Kt && forcing_view(var)->Rs) {
            const layered& s = so.soil_layers[id];
            et_take_soil_table_params(var, i, s.values[LY_ALBEDO], s.values[LY_VEG_HEIGHT],
                                      s.values[LY_TRANSMISSION], s.values[LY_CANOPY_RS]);
        }
        so.numcells[i] =
            rich_cell_nodes(so.num3[id], so.soil_layers[id], var->subsurface_opts->water_table,
                            var->elev[i], subsurface_view(var)->bottom_elev[i],
                            subsurface_view(var)->aquifer_delta_z, so.numtot[i]);
        largest = std::max(largest, so.numcells[i]);
    }
    input_set_richards_node_count(var, largest + 2);
    std::fputs(soil_msg::kRichDone, stdout);
    MPI_SetupRichardsVars();
    alloc_columns(var);
    if (errptr.stop) return;
    if (gipl_on(var)) gipl_alloc_soil_links(var, input_view(var)->richards_node_count);
    for (int i = 1; i <= var->num_cells; ++i) {
        double depth = var->soil->soil_moist_depth / 100.0;
        if (var->long_term && forcing_view(var)->et_calc_penman && forcing_view(var)->veg)
            depth = std::min(forcing_view(var)->veg[i], depth);
        var->soil->root_depth[i] = depth;
    }
    if (rich_screen(var)) std::fputs(soil_msg::kRichInitParams, stdout);
    if (!initialize_rich(var)) {
        raise_error(ERR_STOP);
        main_err(&errptr);
        return;
    }
    for (int i = 1; i <= var->num_cells; ++i) {
        so.dtr[i] = var->base_dt / 3600.0;
        if (var->subsurface_opts->water_table && so.yes_exfil[i] == 1) gw_note_exfiltration(var);
        so.theta_all[i] = so.THETA[i][1];
    }
    if (rich_screen(var)) std::fputs(soil_msg::kRichDone, stdout);
}

double richards_solver(main_var_struct* var, double dt) {
    if (var->soil->THETA == nullptr || dt <= 0.0) return 0.0;
    soil_state& so = *var->soil;
    const forcing_state& fo = *forcing_view(var);
    const infil_cells cells = infil_cells_of(var);
    const soil_options& sop = *var->soil_opts;
    rich_options o;
    o.weight = sop.richards_weight;
    o.dtheta_max = sop.richards_dtheta_max;
    o.k_option = sop.richards_k_option;
    o.c_option = sop.richards_c_option;
    o.upper_option = sop.richards_upper_option;
    o.iter_max = sop.richards_iter_max;
    o.water_table = var->subsurface_opts->water_table;
    o.long_term = var->long_term;
    const double hours = dt / 3600.0;
    const int n = var->num_cells, m = input_view(var)->richards_node_count + 1;
    const double* h = overland_view(var)->h;
    const ov_soil_cells ov(var);
    const bool et = o.long_term && fo.pot_et != nullptr && fo.pot_aet != nullptr;
    const bool frost = gipl_on(var);
    // Columns are independent, so any thread may take any cell, in any order: a column's
    // sub-steps, and so its cost, vary with its wetness, and the columns go to whichever thread
    // is free. The team is never larger than the work slots made at start-up, and a thread
    // solves in its own slot whatever columns it is handed.
    const bool parallel = n >= kParallelHeavy && omp_get_max_threads() <= so.rich_work_slots;
    // The lowest cell whose column could not be solved, whatever thread met it.
    std::atomic<int> failed{n + 1};
    const auto sums = balanced_sums<5>(n, parallel, [&](int i, std::array<double, 5>& s) {
        if (cells.shut(i) || cells.in_channel_lake(i)) {
            so.fav[i] = 0.0;
            return;
        }
        const rich_work w = work_slot(so, parallel ? omp_get_thread_num() : 0, m);
        rich_cell k;
        k.h = h[i];
        k.fav = so.fav[i];
        k.infdep = so.infdep[i];
        k.inf_rich = so.inf_rich[i];
        k.bottomfav = so.bottomfav[i];
        k.gwrechage = so.gwrechage[i];
        k.DIRECT_EVAP = so.DIRECT_EVAP ? so.DIRECT_EVAP[i] : 0.0;
        k.dtr = so.dtr[i];
        k.bound_type = so.bound_type[i];
        k.numcells = so.numcells[i];
        k.yes_exfil = so.yes_exfil[i];
        k.head_boundary = cells.head_boundary(i);
        k.ri = fo.ri ? fo.ri[i] : 0.0;
        k.pot_et = et ? fo.pot_et[i] : 0.0;
        k.pot_aet = et ? fo.pot_aet[i] : 0.0;
        k.root_depth = var->soil->root_depth[i];
        if (frost) {
            k.frost = rich_gipl_frost;
            k.frost_ctx = var;
            k.cell = i;
        }
        const rich_column c = rich_column_of(var, i);
        const double held = column_water(c, k.numcells);
        richards_column(c, w, o, k, hours);
        if (k.failed) {
            int seen = failed.load();
            while (i < seen && !failed.compare_exchange_weak(seen, i)) {
            }
        }
        ov_take_soil_pond(ov, i, k.h);
        // What the column gained beyond what passed its surface and its bottom (cm).
        s[4] += column_water(c, k.numcells) - held - 100.0 * (k.inf_rich - so.inf_rich[i]) +
                (k.bottomfav - so.bottomfav[i]);
        so.fav[i] = k.fav;
        so.infdep[i] = k.infdep;
        so.inf_rich[i] = k.inf_rich;
        so.bottomfav[i] = k.bottomfav;
        so.gwrechage[i] = k.gwrechage;
        if (so.DIRECT_EVAP) so.DIRECT_EVAP[i] = k.DIRECT_EVAP;
        so.dtr[i] = k.dtr;
        so.bound_type[i] = k.bound_type;
        s[0] += k.evap;
        s[1] += k.bound_in;
        s[2] += k.exfil;
        s[3] += k.substeps;
    });
    const double area = var->gridsize * var->gridsize;
    book_head_boundary_in(var, sums[1] * area);
    var->soil->total_exfil_vol += sums[2] * area;
    so.rich_substeps += sums[3];
    so.rich_column_error += sums[4] / 100.0 * area;
    if (frost) rich_gipl_frost_diag(var);
    if (failed.load() <= n)
        raise_error(ERR_STOP, soil_msg::kRichNoConvergence, failed.load(),
                    std::max(o.iter_max, kMixedPasses), kShortestStep);
    return sums[0];
}
