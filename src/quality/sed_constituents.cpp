#include "quality/sed_constituents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "input/setup_books.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/con_setup.h"
#include "quality/erosion.h"
#include "quality/ov_con_cells.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"

namespace {

// The scheme's record when the classes are constituents, else null.
ov_sed_var_struct* scheme_record(const main_var_struct* var) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || var->quality->sed_scheme != 2 || sp->first_constituent < 1) return nullptr;
    return sp;
}

// Visits every node of the stream links (not structures, lakes or flooded links) up to the
// nodes the channel balance counts: f(link, node, flattened index).
template <typename F> void each_stream_node(const channel_state& ch, F f) {
    for (int l = 1; l <= ch.links; ++l) {
        if (is_structure_lake_or_flooded(ch.ltype[l])) continue;
        int last = ch.nx[l];
        if (ch.lakes_present && ch.og_nx1 != nullptr && ch.og_nx1[l] < last) last = ch.og_nx1[l];
        for (int n = 1; n <= last; ++n)
            f(l, n, n + ch.node_dim * l);
    }
}

// The bed material the erodible links started with: nothing moves it in this scheme, so it
// stays in the channels from the start of the run to its end.
double bed_sand(const channel_state& ch, const quality_state& q) {
    if (q.ch_sand_vol == nullptr) return 0.0;
    const int top = q.num_sand_classes + 1;
    double v = 0.0;
    each_stream_node(ch, [&](int l, int n, int) { v += q.ch_sand_vol[n][l][top]; });
    return v;
}

// The wash load the lakes hold and took from the cells, from the classes' lake ledgers. Only
// the watershed totals of the flows exist; the lakes settle nothing in this scheme.
void lake_contents(main_var_struct* var, const ov_sed_var_struct& sed) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (q.SS_vol_lake == nullptr || q.lake_conc == nullptr || q.lake_mass == nullptr) return;
    q.tot_lake_wash_in = q.event_lake_wash_in = 0.0;
    for (int L = 1; L <= ch.num_lakes; ++L)
        q.SS_vol_lake[L][0] = q.SS_conc_lake[L][0] = q.SS_conc_vol_lake[L][0] = 0.0;
    for (int k = 1; k <= input_view(var)->sed_flags.num_sed_classes; ++k) {
        if (q.sand[k] == 1) continue;
        const int c = sed.first_constituent + k - 1;
        const double d = q.sed_density[k];
        q.tot_lake_wash_in += q.LAKE_OV_INFLOW_MASS[c] * 1000.0 / d;
        q.event_lake_wash_in += ch.event_lake_ov_inflow_mass[c] * 1000.0 / d;
        for (int L = 1; L <= ch.num_lakes; ++L) {
            q.SS_vol_lake[L][0] += q.lake_mass[c][L] / d;
            q.SS_conc_lake[L][0] += q.lake_conc[c][L];
            q.SS_conc_vol_lake[L][0] += q.lake_conc[c][L] / d;
        }
    }
}

// What the settling of a transport step reads of the run.
struct settling_view {
    const double* h = nullptr;
    const double* qx = nullptr;
    const double* qy = nullptr;
    const double* area_frac = nullptr; // blocked share of each cell, or null
};

settling_view settling_of(const main_var_struct* var) {
    settling_view s;
    const overland_state& ov = *overland_view(var);
    s.h = ov.h;
    s.qx = ov.qx;
    s.qy = ov.qy;
    if (var->overland_opts->ovr_flow_block != 0 && ov.ovr_flow_block_area_frac &&
        ov.ovr_flow_block_frac)
        s.area_frac = ov.ovr_flow_block_area_frac;
    return s;
}

// Class constituent c's inflow into cell j at the start of the step (g/s), as the transport
// carries it across the faces that bring water in.
double inflow(const main_var_struct* var, const settling_view& s, const double* conc, int j) {
    double in = 0.0;
    const int L = var->leftcon[j], R = var->rightcon[j], U = var->abovecon[j], D = var->belowcon[j];
    if (L > 0 && s.qx[L] > 0.0) in += s.qx[L] * conc[L];
    if (R > 0 && s.qx[j] < 0.0) in -= s.qx[j] * conc[R];
    if (U > 0 && s.qy[U] > 0.0) in += s.qy[U] * conc[U];
    if (D > 0 && s.qy[j] < 0.0) in -= s.qy[j] * conc[D];
    return in;
}

// Class k's inflow into wet cell j (m3/s).
double class_inflow(const main_var_struct* var, const settling_view& s, int j, int k) {
    const quality_state& q = *var->quality;
    if (!(s.h[j] > 1e-16)) return 0.0;
    return inflow(var, s, q.ov_conc[q.ov_sed->first_constituent + k - 1], j) / q.sed_density[k];
}

// Settling of cell j over a transport step of dt seconds, after the step's detachment. The
// outgoing water carries its load up to its transport capacity (a flux); of what is brought
// beyond it (detached, splashed, flowing in, or held when the flow falls), each class leaves
// the water at its fall velocity over the depth while the water carries it on, all over the
// same time, so that what settles follows the time elapsed and not the number of steps. Still
// or no water keeps nothing up. The detached volume is rate[k][j] on entry (the start volume)
// against the suspended store; the net rate into suspension (g/s) is rate[k][j] on exit.
void settle_over_step(main_var_struct* var, const settling_view& s, int j, double dt) {
    ov_sed_var_struct& sp = *var->quality->ov_sed;
    const quality_state& q = *var->quality;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const double W = var->gridsize;
    const double h = s.h[j];
    // the share of the cell's water that leaves it per second
    double a = 0.0;
    if (h > 1e-16) {
        double V = sp.Qc[j] / (h * W);
        if (s.area_frac != nullptr && s.area_frac[j] < 1.0) V /= 1.0 - s.area_frac[j];
        a = V / W;
    }
    // the load brought to the outgoing water (m3/s) and the share of it beyond the capacity
    double load = 0.0, held_before = 0.0;
    for (int k = 1; k <= classes; ++k) {
        const double start = sp.con_rate[k][j];
        const double lifted = sp.vol_sed[j][k][SED_STORE_SUSPENDED] - start;
        held_before += start;
        load += lifted / dt + class_inflow(var, s, j, k);
    }
    load = std::max(load, a * held_before);
    const double cap = sp.con_cap[j];
    const double beyond = !(cap > 0.0) ? 1.0 : load > cap ? 1.0 - cap / load : 0.0;
    for (int k = 1; k <= classes; ++k) {
        double* v = sp.vol_sed[j][k];
        const double start = sp.con_rate[k][j];
        const double lifted = v[SED_STORE_SUSPENDED] - start;
        double settled = start + lifted; // no water: all of it
        if (h > 1e-16) {
            const double b = beyond * q.sed_fall[k] / h;
            const double in = class_inflow(var, s, j, k);
            const double r = a + b;
            double held = (start + 0.5 * (lifted + in * dt)) * dt; // nothing leaves or settles
            if (r > 0.0) {
                // time integral of the suspended volume over the step
                const double steady = (lifted / dt + in) / r;
                held = steady * dt - (start - steady) * std::expm1(-r * dt) / r;
            }
            // never more than the water still holds at the end of the step
            const double keeps = start + lifted + (in - a * start) * dt;
            settled = std::clamp(b * held, 0.0, std::max(keeps, 0.0));
        }
        v[SED_STORE_SUSPENDED] -= settled;
        v[SED_STORE_DEPOSITED] += settled;
        sp.con_rate[k][j] = (lifted - settled) * q.sed_density[k] / dt;
    }
}
} // namespace

bool sed_con_switch_on(main_var_struct* var) {
    if (var->quality_opts->sediment_contam) {
        raise_error(ERR_STOP, quality_msg::kSedContamSchemeTwo, var->quality_opts->soil_erosion);
        return false;
    }
    // The classes leave the surface into the channels as channel constituents.
    quality_state& q = *var->quality;
    q.ov_con_trans = q.ov_contaminants = q.con_trans = 1;
    if (input_view(var)->chan_explic) q.chan_con_trans = 1;
    return true;
}

void sed_con_add_classes(main_var_struct* var) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    const int n = input_view(var)->sed_flags.num_sed_classes;
    if (sp == nullptr || var->quality->sed_scheme != 2 || n < 1 || sp->first_constituent > 0)
        return;
    sp->first_constituent = var->quality->num_constituents + 1;
    malloc_basic_constituents(var, n, CON_SEDIMENT);
    sp->con_rate.alloc(n, var->num_cells, "sed_con_rate");
    sp->con_skip.alloc(var->num_cells, "sed_con_skip");
    sp->out_seen.alloc(n, "sed_con_out_seen");
    sp->con_cap.alloc(var->num_cells, "sed_con_cap");
}

int sed_con_class(const main_var_struct* var, int i) {
    const ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || sp->first_constituent < 1) return 0;
    const int k = i - sp->first_constituent + 1;
    return k >= 1 && k <= input_view(var)->sed_flags.num_sed_classes ? k : 0;
}

void sed_con_erode(main_var_struct* var, double dt) {
    ov_sed_var_struct* sp = scheme_record(var);
    if (sp == nullptr || !(dt > 0.0)) return;
    quality_state& q = *var->quality;
    const int n = var->num_cells, classes = input_view(var)->sed_flags.num_sed_classes;
    const double* density = q.sed_density;
    double* skip = sp->con_skip;
    double** rate = sp->con_rate;
    // The suspended stores start from the classes' masses; the rates first keep those volumes.
    for (int j = 1; j <= n; ++j) {
        skip[j] = con_cell_lake_or_leaving(var, j) || con_cell_in_lake(var, j) ? 1.0 : 0.0;
        for (int k = 1; k <= classes; ++k) {
            const double v =
                std::max(q.ov_mass[sp->first_constituent + k - 1][j], 0.0) / density[k];
            sp->vol_sed[j][k][SED_STORE_SUSPENDED] = rate[k][j] = v;
        }
    }
    soil_detach(var, dt, skip);
    const settling_view s = settling_of(var);
    if (s.h == nullptr) return;
#pragma omp parallel for schedule(static) if (n >= kParallelHeavy)
    for (int j = 1; j <= n; ++j) {
        if (skip[j] == 0.0) settle_over_step(var, s, j, dt);
        // The net change of the surface is booked from the rates the transport applies.
        double* eroded = q.ov_sed_vol_eroded[j];
        double* deposited = q.ov_sed_vol_deposited[j];
        for (int k = 0; k <= classes; ++k)
            eroded[k] = deposited[k] = 0.0;
        if (skip[j] != 0.0)
            for (int k = 1; k <= classes; ++k)
                rate[k][j] = 0.0;
    }
}

double sed_con_source(main_var_struct* var, int i, int j, double dt, double mass, double rate) {
    ov_sed_var_struct* sp = scheme_record(var);
    const int k = sed_con_class(var, i);
    if (sp == nullptr || k == 0 || sp->con_skip[j] != 0.0) return rate;
    double r = sp->con_rate[k][j];
    const double left = mass + (rate + r) * dt;
    if (left < 0.0 && r < 0.0) {
        // Settling takes only what the other sinks leave: the rest stays suspended.
        const double back = std::min(-left, -r * dt);
        r += back / dt;
        double& dep = sp->vol_sed[j][k][SED_STORE_DEPOSITED];
        dep = std::max(dep - back / var->quality->sed_density[k], 0.0);
        sp->con_rate[k][j] = r;
    }
    var->quality->ov_uptake_dmt[i] += r * dt;
    return rate + r;
}

void sed_con_strand(main_var_struct* var, int i, int j, double m) {
    ov_sed_var_struct* sp = scheme_record(var);
    const int k = sed_con_class(var, i);
    if (sp == nullptr || k == 0) return;
    const double v = m / var->quality->sed_density[k];
    sp->vol_sed[j][k][SED_STORE_DEPOSITED] += v;
    if (sp->ov_qsvol != nullptr) {
        sp->ov_qsvol[j][k] += v;
        sp->ov_qsvol[j][0] += v;
    }
    if (var->quality->adjust_elev == 1) var->elev[j] += v / (var->gridsize * var->gridsize);
    var->quality->ov_uptake_dmt[i] -= m;
}

void sed_con_after_transport(main_var_struct* var, double dt) {
    ov_sed_var_struct* sp = scheme_record(var);
    if (sp == nullptr || !(dt > 0.0)) return;
    quality_state& q = *var->quality;
    const int n = var->num_cells, classes = input_view(var)->sed_flags.num_sed_classes;
    const double* density = q.sed_density;
    const double area = var->gridsize * var->gridsize;
    for (int j = 1; j <= n; ++j) {
        double susp = 0.0, net = 0.0, flux = 0.0;
        for (int k = 1; k <= classes; ++k) {
            const int c = sp->first_constituent + k - 1;
            const double v = std::max(q.ov_mass[c][j], 0.0) / density[k];
            sp->vol_sed[j][k][SED_STORE_SUSPENDED] = v;
            susp += v;
            // what went into suspension left the surface, what settled joined it
            const double d = -sp->con_rate[k][j] * dt / density[k];
            net += d;
            if (sp->ov_qsvol != nullptr) sp->ov_qsvol[j][k] += d;
            if (sp->ov_qsconc != nullptr) sp->ov_qsconc[j][k] = v;
            if (sp->ov_qsmax != nullptr) {
                // carried out of the cell by its outgoing water at the class's concentration
                const double f =
                    sp->Qc ? var->quality->ov_conc[c][j] * sp->Qc[j] / density[k] : 0.0;
                sp->ov_qsmax[j][k] = f;
                flux += f;
            }
            sp->con_rate[k][j] = 0.0;
        }
        sp->vol_sed[j][0][SED_STORE_SUSPENDED] = susp;
        if (sp->ov_qsvol != nullptr) sp->ov_qsvol[j][0] += net;
        if (sp->ov_qsconc != nullptr) sp->ov_qsconc[j][0] = susp;
        if (sp->ov_qsmax != nullptr) sp->ov_qsmax[j][0] = flux;
        if (var->quality->adjust_elev == 1) var->elev[j] += net / area;
    }
    if (input_view(var)->chan_explic) return;
    // The outlet exit of the step, class by class, from the run totals it was booked into.
    const int out = var->outlet_cell;
    double gone = 0.0;
    for (int k = 1; k <= classes; ++k) {
        const double kg = q.OV_MASS_OUT[sp->first_constituent + k - 1];
        const double v = (kg - sp->out_seen[k]) * 1000.0 / density[k];
        sp->out_seen[k] = kg;
        if (out >= 1 && out <= n) {
            sp->vol_sed[out][k][SED_STORE_OUTLET] += v;
            sp->vol_sed[out][0][SED_STORE_OUTLET] += v;
        }
        gone += v;
    }
    sp->outlet_sed_vol = gone;
    sp->outlet_sed_rate = gone / dt;
}

void sed_con_lateral(main_var_struct* var, int i, int link, int node, double m) {
    const int k = sed_con_class(var, i);
    quality_state& q = *var->quality;
    if (k == 0 || q.qlat_tot_sed == nullptr) return;
    q.qlat_tot_sed[node][link][k] += m / var->quality->sed_density[k];
}

void sed_con_channel_contents(const main_var_struct* var, double* sand, double* wash) {
    *sand = *wash = 0.0;
    const ov_sed_var_struct* sp = scheme_record(var);
    const channel_state& ch = *chan_view(var);
    const quality_state& q = *var->quality;
    if (sp == nullptr || ch.chan_conc.data() == nullptr || ch.area == nullptr) return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    for (int k = 1; k <= classes; ++k) {
        const double* conc = ch.chan_conc.data()[sp->first_constituent + k - 1];
        double g = 0.0;
        each_stream_node(
            ch, [&](int l, int n, int x) { g += conc[x] * ch.chan_dx[l] * ch.area[n][l]; });
        (q.sand[k] == 1 ? *sand : *wash) += g / var->quality->sed_density[k];
    }
    *sand += bed_sand(ch, q);
}

void sed_con_channel_step(main_var_struct* var) {
    ov_sed_var_struct* sp = scheme_record(var);
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (sp == nullptr || input_view(var)->chan_sed_routing != 1 || q.tot_sed_to_chan == nullptr ||
        ch.chan_conc.data() == nullptr)
        return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const int outlet = ch.nx[ch.links] + ch.links * ch.node_dim;
    const bool lakes = ch.lakes_present && q.tot_lake_sand_in != nullptr &&
                       q.SS_vol_chan_to_lake != nullptr && q.LAKE_CHAN_INFLOW_MASS != nullptr;
    q.tot_sed_to_chan[0] = q.event_sed_to_chan[0] = 0.0;
    q.tot_sand_to_chan = q.event_sand_to_chan = q.tot_sand_out = q.event_sand_out = 0.0;
    q.tot_wash_out = q.event_wash_out = 0.0;
    q.qs_out_chan_wash[0] = 0.0;
    q.run_init_chan_sand_vol = bed_sand(ch, q);
    double lake_sand = 0.0, event_lake_sand = 0.0;
    if (lakes)
        q.GLOBAL_SS_vol_chan_to_lake[0][0] = q.GLOBAL_SS_vol_lake_to_chan[0][0] =
            q.SS_vol_chan_to_lake[0][0] = q.SS_vol_lake_to_chan[0][0] = 0.0;
    int wash_pos = 0, sand_pos = 0;
    for (int p = 1; p <= classes; ++p) {
        // fine classes first, then sand, as the outlet file lists them
        const int k = sp->sed_class[p];
        const int c = sp->first_constituent + k - 1;
        const double to_m3 = 1000.0 / q.sed_density[k];
        const double rate = q.dissolved_chan_flux[c][outlet] / q.sed_density[k];
        q.tot_sed_to_chan[k] = q.CHAN_LAT_MASS[c] * to_m3;
        q.event_sed_to_chan[k] = ch.event_chan_lat_mass[c] * to_m3;
        const bool sand = q.sand[k] == 1;
        if (sand) {
            q.qs_out_chan_sand[++sand_pos] = rate;
            q.tot_sand_to_chan += q.tot_sed_to_chan[k];
            q.event_sand_to_chan += q.event_sed_to_chan[k];
            q.tot_sand_out += q.CHAN_MASS_OUT[c] * to_m3;
            q.event_sand_out += ch.event_chan_mass_out[c] * to_m3;
            q.run_init_chan_sand_vol += q.CHAN_MASS_INIT[c] * to_m3;
        } else {
            q.qs_out_chan_wash[++wash_pos] = rate;
            q.qs_out_chan_wash[0] += rate;
            q.tot_sed_to_chan[0] += q.tot_sed_to_chan[k];
            q.event_sed_to_chan[0] += q.event_sed_to_chan[k];
            q.tot_wash_out += q.CHAN_MASS_OUT[c] * to_m3;
            q.event_wash_out += ch.event_chan_mass_out[c] * to_m3;
        }
        if (lakes) {
            // Into the lakes with the flow and the exchange, back out with the lake outflow.
            const double in = (q.LAKE_CHAN_INFLOW_MASS[c] + q.LAKE_CHAN_EXCHANGE_MASS[c]) * to_m3;
            const double back = q.LAKE_CHAN_OUTFLOW_MASS[c] * to_m3;
            const double ev_in =
                (ch.event_lake_chan_inflow_mass[c] + ch.event_lake_chan_exchange_mass[c]) * to_m3;
            const double ev_back = ch.event_lake_chan_outflow_mass[c] * to_m3;
            if (sand) {
                lake_sand += in - back;
                event_lake_sand += ev_in - ev_back;
            } else {
                q.GLOBAL_SS_vol_chan_to_lake[0][0] += in;
                q.GLOBAL_SS_vol_lake_to_chan[0][0] += back;
                q.SS_vol_chan_to_lake[0][0] += ev_in;
                q.SS_vol_lake_to_chan[0][0] += ev_back;
            }
        }
        // the nodes' concentrations (mg/L) and discharges (m3/s) in the layout of the outlet
        // file: the wash-load classes, then the sand classes
        const double* node_conc = ch.chan_conc.data()[c];
        const double* node_flux = q.dissolved_chan_flux[c];
        const int slot = sand ? q.num_wash_classes + sand_pos : wash_pos;
        each_stream_node(ch, [&](int, int, int x) {
            q.chan_sed_conc[x][k] = node_conc[x];
            q.qsmax[x][slot] = node_flux[x] / q.sed_density[k];
        });
    }
    // no bed material moves: the beds keep the sand they started with
    q.qs_out_chan_sand[q.num_sand_classes + 1] = 0.0;
    q.event_max_wash_rate = std::max(q.event_max_wash_rate, q.qs_out_chan_wash[0]);
    if (lakes) {
        q.tot_lake_sand_in[0] = lake_sand;
        q.event_lake_sand_in[0] = event_lake_sand;
        lake_contents(var, *sp);
    }
    each_stream_node(ch, [&](int, int, int x) {
        double sum = 0.0;
        for (int k = 1; k <= classes; ++k)
            sum += q.chan_sed_conc[x][k];
        q.chan_sed_conc[x][0] = sum;
    });
}
