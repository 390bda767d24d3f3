#include "quality/erosion.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "channel/channel_view.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sed_contam.h"
#include "quality/sed_transport.h"
#include "quality/sediment.h"
#include "soil/soil_view.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr double kG = 9.81;
constexpr double kSolidDensity = kSedWaterDensity * kSedSolidGravity;

// Direction in which the outlet cell passes sediment out of the watershed.
enum class outlet_drain { none, east, south };

// Splash coefficients of the rain band of a rate I (mm/h).
void splash_coefficients(double I, double& a, double& b) {
    if (I < 10.0) {
        a = 2.69e-08;
        b = 1.6896;
    } else if (I < 50.0) {
        a = 3.75e-08;
        b = 1.5545;
    } else if (I < 100.0) {
        a = 6.12e-08;
        b = 1.4242;
    } else {
        a = 1.175e-07;
        b = 1.2821;
    }
}

double or_default(double v, double fallback) {
    return v > kTiny ? v : fallback;
}

// What one erosion step reads of the run, gathered once per step.
struct erosion_step {
    ov_sed_var_struct& sed;
    int n = 0;       // cells
    int classes = 0; // sediment classes
    double dt = 0.0;
    double W = 0.0;
    double k = 0.0; // mass-to-volume factor of the step
    int method = 0;
    const double* h = nullptr;
    const double* elev = nullptr;
    const double* qx = nullptr;
    const double* qy = nullptr;
    const int* right = nullptr;
    const int* below = nullptr;
    const int* left = nullptr;
    const int* above = nullptr;
    const double* rain = nullptr; // mm/h
    const int* channel_cells = nullptr;
    bool blockage = false;
    const double* area_frac = nullptr;
    const double* const* face_frac = nullptr;
    // channel lakes: the lake of each cell and its level, with the lake tallies
    const int* lake_mask = nullptr;
    const double* lake_elev = nullptr;
    double** to_lake = nullptr;    // sed_vol_overland_to_lake [lake][class]
    double** lake_to_ov = nullptr; // SS_vol_lake_to_overland [lake][fine position]
    double** lake_conc = nullptr;  // SS_conc_vol_lake [lake][fine position]
    const int* sand = nullptr;
    int outlet = 0;
    outlet_drain drain = outlet_drain::none;
    double outslope = 0.0;
    double q_outlet = 0.0;
    int event_steps = 0;
    int num_wash = 0;
    double** eroded = nullptr;
    double** deposited = nullptr;
    // with sediment-attached constituents: volumes that crossed each cell's east and south face
    // into it [cell][class], and the volume that left at the outlet [class]
    double** qsx = nullptr;
    double** qsy = nullptr;
    double* outlet_vol = nullptr;
    // cells where nothing detaches or settles (non-zero), or none
    const double* skip = nullptr;
    // flow detachment against the capacity as a flux rather than as one step's volume
    bool rates = false;

    int lake_of(int i) const { return (lake_mask != nullptr && i > 0) ? lake_mask[i] : 0; }
    int channel_cell(int i) const { return channel_cells != nullptr ? channel_cells[i] : 0; }
    // Water-surface level of a cell: its lake's level on a lake cell.
    double surface(int i) const {
        const int l = lake_of(i);
        return l > 0 ? lake_elev[l] : elev[i] + h[i];
    }
    double slope_to(int i, int nb) const {
        if (nb <= 0) return 0.0;
        if (lake_of(i) > 0 && lake_of(nb) > 0) return 0.0;
        return (surface(i) - surface(nb)) / W;
    }
};

// Pass 1 for one cell: slopes, outgoing discharge, splash and flow detachment.
void detach_cell(const erosion_step& s, int i) {
    ov_sed_var_struct& sed = s.sed;
    double sfx = s.slope_to(i, s.right[i]);
    double sfy = s.slope_to(i, s.below[i]);
    if (i == s.outlet && s.drain == outlet_drain::east) sfx = s.outslope;
    if (i == s.outlet && s.drain == outlet_drain::south) sfy = s.outslope;
    sed.Sfx[i] = sfx;
    sed.Sfy[i] = sfy;
    const double S = std::sqrt(sfx * sfx + sfy * sfy);

    double out2 = 0.0;
    if (s.qx[i] > kTiny) out2 += s.qx[i] * s.qx[i];
    if (s.left[i] > 0 && s.qx[s.left[i]] < -kTiny) out2 += s.qx[s.left[i]] * s.qx[s.left[i]];
    if (s.qy[i] > kTiny) out2 += s.qy[i] * s.qy[i];
    if (s.above[i] > 0 && s.qy[s.above[i]] < -kTiny) out2 += s.qy[s.above[i]] * s.qy[s.above[i]];
    // Carried away as a flux, the load of the outlet cell leaves with the outlet's water too.
    if (s.rates && i == s.outlet && s.drain != outlet_drain::none) out2 += s.q_outlet * s.q_outlet;
    const double Qc = std::sqrt(out2);
    sed.Qc[i] = Qc;
    if (s.rates) sed.con_cap[i] = 0.0;
    // a lake cell neither splashes nor detaches
    if (s.lake_of(i) > 0 || (s.skip != nullptr && s.skip[i] != 0.0)) return;

    const sed_cell c{sed, s.classes, i};
    const double I = s.rain[i];
    double a = 0.0, b = 0.0;
    splash_coefficients(I, a, b);
    Drainfall(c, I, s.h[i], s.dt, s.W, or_default(sed.splash_K[i], 60.0), a, b, s.channel_cell(i),
              s.eroded);

    double q = Qc / s.W;
    double f = 1.0;
    double open_area = 1.0;
    if (s.blockage) {
        const double blocked = s.area_frac[i];
        if (blocked < 1.0) q /= 1.0 - blocked;
        f = 1.0 - std::sqrt(blocked);
        open_area = 1.0 - blocked;
    }
    if (!(q > kTiny)) return;
    double Tc = Tc_Calculation(s.method, c, S, s.h[i], q, s.dt, s.W, sed.sed_K[i], s.k, f);
    const double coef = or_default(sed.detach_coef[i], 2e-05);
    const double ex = or_default(sed.detach_exp[i], 1.0);
    double step = s.dt;
    if (s.rates) {
        // The capacity is a flux: the water leaving the cell carries it when its suspended
        // stock is the flux times the water's stay in the cell. Detachment fills the room
        // below that stock at its own pace, so a step lifts what the elapsed time lifts and
        // never more than the room.
        const double A = s.W * s.W * open_area;
        sed.con_cap[i] = Tc / s.dt;
        Tc = Tc / s.dt * s.h[i] * A / Qc;
        const double full =
            coef * std::pow(kG * kSedWaterDensity * s.h[i] * S, ex) * A / kSolidDensity;
        if (full > 0.0 && Tc > 0.0) step = -Tc * std::expm1(-full * s.dt / Tc) / full;
    }
    Detachment_Calculation(c, S, s.h[i], step, s.W, coef, ex, or_default(sed.detach_crit[i], 0.0),
                           s.channel_cell(i), s.eroded, Tc, open_area);
}

// Pass 2 for one face of cell i (east or south): suspended sediment moves from the upstream
// cell to the downstream one up to the face's capacity, or wash load comes out of a lake.
void route_face(const erosion_step& s, int i, bool east) {
    ov_sed_var_struct& sed = s.sed;
    double*** vol = sed.vol_sed;
    const int nb = east ? s.right[i] : s.below[i];
    const bool out_face =
        i == s.outlet && s.drain == (east ? outlet_drain::east : outlet_drain::south);
    if (nb <= 0 && !out_face) return;
    const double F = out_face ? s.q_outlet : (east ? s.qx[i] : s.qy[i]);
    int src = i, rcv = out_face ? 0 : nb, side = east ? 4 : 1;
    if (F < 0.0) {
        src = out_face ? 0 : nb;
        rcv = i;
        side = east ? 2 : 3;
    }
    if (src == 0) return; // nothing comes in from outside the watershed
    const int lsrc = s.lake_of(src);
    const int lrcv = s.lake_of(rcv);
    if (lsrc == 0) {
        const double blocked = (s.blockage && rcv > 0) ? s.face_frac[rcv][side] : 0.0;
        double q = std::fabs(F) / s.W;
        if (s.blockage && blocked < 1.0) q /= 1.0 - blocked;
        const double f = s.blockage ? 1.0 - blocked : 1.0;
        const double slope = std::fabs(east ? sed.Sfx[i] : sed.Sfy[i]);
        const sed_cell c{sed, s.classes, src};
        const double C =
            Tc_Calculation(s.method, c, slope, s.h[src], q, s.dt, s.W, sed.sed_K[src], s.k, f);
        double Ssrc = 0.0;
        for (int k = 1; k <= s.classes; ++k)
            Ssrc += vol[src][k][SED_STORE_SUSPENDED];
        if (C > kTiny && Ssrc > kTiny) {
            const bool all = C >= Ssrc; // moving the whole store leaves nothing behind
            for (int k = 1; k <= s.classes; ++k) {
                double& from = vol[src][k][SED_STORE_SUSPENDED];
                const double v = all ? from : C * from / Ssrc;
                from = all ? 0.0 : from - v;
                if (lrcv == 0) {
                    vol[rcv][k][SED_STORE_SUSPENDED] += v;
                } else {
                    s.to_lake[lrcv][k] += v;
                    if (s.sand[k] == 1) vol[rcv][k][SED_STORE_DEPOSITED] += v;
                }
                if (sed.ov_qsmax) sed.ov_qsmax[src][k] += v / s.dt;
                double** crossed = east ? s.qsx : s.qsy;
                if (crossed != nullptr) {
                    const double into = src == i ? -v : v;
                    crossed[i][k] += into;
                    crossed[i][0] += into;
                }
            }
        }
    } else if (lrcv == 0 && rcv > 0 && s.event_steps != 0) {
        for (int j = 1; j <= s.num_wash; ++j) {
            const int k = sed.sed_class[j];
            const double v = std::fabs(F * s.lake_conc[lsrc][j] * s.dt);
            vol[rcv][k][SED_STORE_SUSPENDED] += v;
            s.lake_to_ov[lsrc][j] += v;
            s.to_lake[lsrc][k] -= v;
            if (sed.ov_qsmax) sed.ov_qsmax[src][k] += v / s.dt;
        }
    }
    if (!out_face) return;
    double gone = 0.0;
    for (int k = 1; k <= s.classes; ++k) {
        double& outside = vol[0][k][SED_STORE_SUSPENDED];
        vol[i][k][SED_STORE_OUTLET] += outside;
        vol[i][0][SED_STORE_OUTLET] += outside;
        if (s.outlet_vol != nullptr) {
            s.outlet_vol[k] += outside;
            s.outlet_vol[0] += outside;
        }
        gone += outside;
        outside = 0.0;
    }
    sed.outlet_sed_vol = gone;
}

// Pass 3 for one cell outside lakes: the share of each class that settles while the water
// crosses the cell (all of it in still or no water).
void settle_cell(const erosion_step& s, const double* fall, int i) {
    if (s.lake_of(i) > 0 || (s.skip != nullptr && s.skip[i] != 0.0)) return;
    double** v = s.sed.vol_sed[i];
    const double h = s.h[i];
    double V = h > kTiny ? s.sed.Qc[i] / (h * s.W) : 0.0;
    if (s.blockage && s.area_frac[i] < 1.0) V /= 1.0 - s.area_frac[i];
    const bool still = V <= kTiny || h <= kTiny;
    for (int k = 1; k <= s.classes; ++k) {
        double& susp = v[k][SED_STORE_SUSPENDED];
        const double m = still ? susp : (1.0 - std::exp(-s.W * fall[k] / (h * V))) * susp;
        susp = still ? 0.0 : susp - m;
        v[k][SED_STORE_DEPOSITED] += m;
        s.deposited[i][k] += m;
        s.deposited[i][0] += m;
    }
}

// Pass 4 for one cell: the map arrays.
void map_cell(const erosion_step& s, int i) {
    ov_sed_var_struct& sed = s.sed;
    if (sed.ov_qsmax) {
        double sum = 0.0;
        for (int k = 1; k <= s.classes; ++k)
            sum += sed.ov_qsmax[i][k];
        sed.ov_qsmax[i][0] = sum;
    }
    if (sed.ov_qsconc) {
        double sum = 0.0;
        for (int k = 1; k <= s.classes; ++k) {
            sed.ov_qsconc[i][k] = sed.vol_sed[i][k][SED_STORE_SUSPENDED];
            sum += sed.ov_qsconc[i][k];
        }
        sed.ov_qsconc[i][0] = sum;
    }
}

// Pass 5: volumes that are not numbers, reported; the run goes on.
void report_nan(const erosion_step& s) {
    for (int i = 1; i <= s.n; ++i) {
        bool any = false;
        for (int k = 1; k <= s.classes; ++k) {
            double* v = s.sed.vol_sed[i][k];
            if (std::isnan(v[SED_STORE_SUSPENDED])) {
                std::printf(quality_msg::kNanSuspended, k, i);
                any = true;
            }
            if (std::isnan(v[SED_STORE_SOIL])) {
                std::printf(quality_msg::kNanEroded, k, i);
                any = true;
            }
            if (std::isnan(v[SED_STORE_DEPOSITED])) {
                std::printf(quality_msg::kNanDeposited, k, i);
                any = true;
            }
        }
        if (any) std::fflush(stdout);
    }
}

} // namespace

namespace {

// Gathers what one erosion step of dt seconds reads of the run; false when the run has no
// sediment stores or rain to work on.
bool gather_step(main_var_struct* var, double dt, erosion_step& s) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    const int n = var->num_cells;
    if (sp == nullptr || sp->vol_sed == nullptr || n < 1 || !var->quality->ov_sed_vol_eroded ||
        !var->quality->ov_sed_vol_deposited)
        return false;
    // The start-up allocates the work arrays; a record made by hand gets them on first use.
    sp->Sfx.alloc_once(n, "Sfx");
    sp->Sfy.alloc_once(n, "Sfy");
    sp->Qc.alloc_once(n, "Qc");

    s.n = n;
    s.classes = input_view(var)->sed_flags.num_sed_classes;
    s.dt = dt;
    s.W = var->gridsize;
    s.k = dt * s.W / (kSedWaterDensity * kSedSolidGravity);
    s.method = input_view(var)->sed_flags.tc_method;
    s.h = overland_view(var)->h;
    s.elev = var->elev;
    s.qx = overland_view(var)->qx;
    s.qy = overland_view(var)->qy;
    s.right = var->rightcon;
    s.below = var->belowcon;
    s.left = var->leftcon;
    s.above = var->abovecon;
    s.rain = var->forcing_opts->interception == 1 ? forcing_view(var)->ri_eff.get()
                                                  : forcing_view(var)->ri.get();
    s.channel_cells = chan_view(var)->channel_cells;
    s.blockage = var->overland_opts->ovr_flow_block != 0 &&
                 overland_view(var)->ovr_flow_block_area_frac &&
                 overland_view(var)->ovr_flow_block_frac;
    s.area_frac = overland_view(var)->ovr_flow_block_area_frac;
    s.face_frac = overland_view(var)->ovr_flow_block_frac;
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (ch.lakes_present && ch.lake_mask && ch.lake_elev && q.sed_vol_overland_to_lake &&
        q.SS_vol_lake_to_overland && var->quality->SS_conc_vol_lake) {
        s.lake_mask = ch.lake_mask;
        s.lake_elev = ch.lake_elev;
        s.to_lake = q.sed_vol_overland_to_lake;
        s.lake_to_ov = q.SS_vol_lake_to_overland;
        s.lake_conc = var->quality->SS_conc_vol_lake;
    }
    s.sand = q.sand;
    s.num_wash = q.num_wash_classes;
    s.outlet = var->outlet_cell;
    if (input_view(var)->chan_explic == 0 && s.outlet > 0) {
        if (s.right[s.outlet] == 0)
            s.drain = outlet_drain::east;
        else if (s.below[s.outlet] == 0)
            s.drain = outlet_drain::south;
    }
    s.outslope = var->outslope;
    s.q_outlet = overland_view(var)->q_outlet;
    s.event_steps = var->event_steps;
    s.eroded = var->quality->ov_sed_vol_eroded;
    s.deposited = var->quality->ov_sed_vol_deposited;
    if (var->quality_opts->sediment_contam && var->quality->ov_sed_vol_qsx &&
        var->quality->ov_sed_vol_qsy) {
        s.qsx = var->quality->ov_sed_vol_qsx;
        s.qsy = var->quality->ov_sed_vol_qsy;
        s.outlet_vol = var->quality->ov_sed_outlet_vol;
    }
    return s.rain != nullptr && (s.classes == 0 || var->quality->sed_fall != nullptr);
}

} // namespace

void soil_erode(main_var_struct* var, double dt) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr) return;
    erosion_step s{*sp};
    if (!gather_step(var, dt, s)) return;
    const int n = s.n;
    const double* fall = var->quality->sed_fall;

    // Passes 1, 3 and 4 touch only their own cell; pass 2 moves sediment from cell to cell in
    // cell order, which is the scheme, and stays on one thread.
    const bool parallel = n >= kParallelHeavy;
#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 1; i <= n; ++i)
        detach_cell(s, i);

    sp->outlet_sed_vol = 0.0;
    if (sp->ov_qsmax) {
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k <= s.classes; ++k)
                sp->ov_qsmax[i][k] = 0.0;
    }
    for (int i = 1; i <= n; ++i) {
        route_face(s, i, true);
        route_face(s, i, false);
    }

#pragma omp parallel for schedule(static) if (parallel)
    for (int i = 1; i <= n; ++i) {
        settle_cell(s, fall, i);
        map_cell(s, i);
    }
    report_nan(s);
}

void sed_step_booked(main_var_struct* var) {
    double** dep = var->quality->ov_sed_vol_deposited.get();
    double** ero = var->quality->ov_sed_vol_eroded.get();
    if (!dep || !ero) return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    double** net = var->quality->ov_sed ? var->quality->ov_sed->ov_qsvol.get() : nullptr;
    const double area = var->gridsize * var->gridsize;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (net)
            for (int k = 0; k <= classes; ++k)
                net[i][k] += dep[i][k] - ero[i][k];
        if (var->quality->adjust_elev == 1) var->elev[i] += (dep[i][0] - ero[i][0]) / area;
        // Only the sediment-bound constituent step consumes them; left in place otherwise they
        // would be booked again by every later step.
        if (var->quality_opts->sediment_contam == 0)
            for (int k = 0; k <= classes; ++k)
                dep[i][k] = ero[i][k] = 0.0;
    }
}

void soil_detach(main_var_struct* var, double dt, const double* skip) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr) return;
    erosion_step s{*sp};
    if (!gather_step(var, dt, s)) return;
    s.skip = skip;
    s.rates = true;
    const int n = s.n;
#pragma omp parallel for schedule(static) if (n >= kParallelHeavy)
    for (int i = 1; i <= n; ++i)
        detach_cell(s, i);
    report_nan(s);
}

void sed_event_start(main_var_struct* var) {
    if (input_view(var)->sed_flags.soil_erosion == 0 || var->quality->sed_scheme != 1) return;
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || sp->vol_sed == nullptr) return;
    sed_contam_event_start(var);
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    for (int i = 1; i <= var->num_cells; ++i) {
        double** v = sp->vol_sed[i];
        for (int k = 1; k <= classes; ++k) {
            v[k][SED_STORE_DEPOSITED] += v[k][SED_STORE_SUSPENDED];
            v[k][SED_STORE_SUSPENDED] = 0.0;
        }
        v[0][SED_STORE_DEPOSITED] += v[0][SED_STORE_SUSPENDED];
        v[0][SED_STORE_SUSPENDED] = 0.0;
    }
}

namespace {

// A map of the overland sediment, formed at a map time: map[c] := value(from[c]) on every cell,
// from[c] being the cell's entry of the record's array `from` and map the record's array `to`.
// Null when the run keeps no sediment record or either array.
template <class From, class Value>
const double* sed_map(main_var_struct* var, From ov_sed_var_struct::*from,
                      fixed_array_1d<double> ov_sed_var_struct::*to, Value value) {
    ov_sed_var_struct* s = var->quality->ov_sed.get();
    if (s == nullptr || s->*from == nullptr || s->*to == nullptr) return nullptr;
    const auto in = [&] {
        if constexpr (std::is_pointer_v<From>)
            return s->*from;
        else
            return (s->*from).get();
    }();
    double* map = (s->*to).get();
    const int n = var->num_cells;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int c = 1; c <= n; ++c)
        map[c] = value(in[c]);
    return map;
}

const double* sed_flux_map(main_var_struct* var) {
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    return sed_map(var, &ov_sed_var_struct::ov_qsmax, &ov_sed_var_struct::ov_qsmax_total,
                   [classes](const double* qsmax) {
                       double sum = 0.0;
                       for (int k = 1; k <= classes; ++k)
                           sum += qsmax[k];
                       return 1.0e6 * sum;
                   });
}

const double* sed_net_map(main_var_struct* var) {
    const double area = var->gridsize * var->gridsize;
    return sed_map(var, &ov_sed_var_struct::ov_qsvol, &ov_sed_var_struct::ov_net_sed,
                   [area](const double* qsvol) { return 1000.0 * qsvol[0] / area; });
}

const double* sed_suspended_map(main_var_struct* var) {
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    return sed_map(var, &ov_sed_var_struct::vol_sed, &ov_sed_var_struct::ov_conc,
                   [classes](double* const* vol) {
                       double sum = 0.0;
                       for (int k = 1; k <= classes; ++k)
                           sum += vol[k][SED_STORE_SUSPENDED];
                       return sum;
                   });
}

} // namespace

void sed_form_maps(main_var_struct* var) {
    (void)sed_flux_map(var);
    (void)sed_net_map(var);
    (void)sed_suspended_map(var);
}
