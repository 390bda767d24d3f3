#include "quality/sed_contam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "soil/layered.h"
#include "soil/soil_view.h"

namespace {

constexpr double kTiny = 1e-16;

// The channel lake of cell c, 0 outside lakes.
int lake_of(const main_var_struct* var, int c) {
    const channel_state& ch = *chan_view(var);
    if (!ch.lakes_present || !ch.lake_mask || c < 1) return 0;
    return ch.lake_mask[c] >= 1 ? ch.lake_mask[c] : 0;
}

bool fine(const main_var_struct* var, int k) {
    return var->quality->sand[k] == 0;
}

void nan_check(double v, int code) {
    if (std::isnan(v)) std::printf(quality_msg::kBadNumber, code);
}

// A negative attached mass T of cell c is cut to 0 and charged to the soil's exchange X, never
// beyond what the top layer holds with the exchange already pending: the soil then gives
// exactly what the water gets, and the rest, which no store gave, is booked as created
// (`created`, g).
void cover_negative(main_var_struct* var, int c, double& T, double& X, double& created) {
    if (T >= 0.0) return;
    const double g = std::min(-T, std::max(var->quality->sct_mass[c][1] + X, 0.0));
    X -= g;
    created += -T - g;
    T = 0.0;
}

// Erosion: the attached mass of the eroded fines comes up from the mixing layer, never more
// in all than the layer holds with the exchange already pending.
void erode_attached(main_var_struct* var, int i, int c, double** S, double& created) {
    quality_state& q = *var->quality;
    const input_state& in = *input_view(var);
    const soil_state& soil = *soil_view(var);
    const int classes = in.sed_flags.num_sed_classes;
    const double* const* eroded = q.ov_sed_vol_eroded;
    double& T = q.sed_bound_suspended_mass[i][c];
    double& X = q.sed_bound_settled_mass[i][c];
    double n = soil.phi_map[c];
    double z = soil_view(var)->mixing_layer_depth;
    if (in.inf_layered_soil) {
        const layered& s = soil.soil_layers[soil.soiltype[c]];
        n = ly(s, LY_POROSITY, 1);
        if (z < kTiny) z = ly(s, LY_THICKNESS, 1);
    }
    for (int k = 1; k <= classes; ++k) {
        S[c][k] += eroded[c][k];
        if (fine(var, k)) S[c][0] += eroded[c][k];
        if (S[c][k] < 0.0) S[c][k] = 0.0;
    }
    if (S[c][0] < 0.0) S[c][0] = 0.0;
    double f = 0.0;
    for (int k = 1; k <= classes; ++k)
        if (fine(var, k)) f += q.ov_sed->sed_fract[c][k][SED_STORE_SOIL];
    const double A = var->gridsize * var->gridsize;
    const double Vs = z * A / 100.0 * (1.0 - n);
    if (!(f > kTiny && Vs > kTiny)) return;
    const double M1 = q.sct_mass[c][1];
    const double a = std::max(M1 / (Vs * f) * (1.0 - q.sct_fd[c][1]), 0.0);
    for (int k = 1; k <= classes; ++k) {
        if (!fine(var, k)) continue;
        const double e = std::min(eroded[c][k] * a, std::max(M1 + X, 0.0));
        if (e <= kTiny) continue;
        T += e;
        X -= e;
        cover_negative(var, c, T, X, created);
        nan_check(T, 1);
    }
}

// The four faces of cell c with the crossed volumes of the cell that owns each: V > 0 came from
// the neighbour b into c.
struct sed_face {
    int b;
    double** vol;
    int owner;
    double sign;
    int code;
};
void faces_of(const main_var_struct* var, int c, double** qsx, double** qsy, sed_face f[4]) {
    f[0] = {var->leftcon[c], qsx, var->leftcon[c], -1.0, 2};
    f[1] = {var->rightcon[c], qsx, c, 1.0, 4};
    f[2] = {var->abovecon[c], qsy, var->abovecon[c], -1.0, 6};
    f[3] = {var->belowcon[c], qsy, c, 1.0, 8};
}

// The share of its outgoing attached mass that cell c may give: the sediment that left a cell
// in the step may exceed what was suspended in it at the start (it carried what came in), so
// the attached mass it would send at its own concentration is cut to what it holds.
double give_share(main_var_struct* var, int i, int c) {
    quality_state& q = *var->quality;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    double** cs = q.sed_bound_conc[i];
    const double T = q.sed_bound_suspended_mass[i][c];
    sed_face faces[4];
    faces_of(var, c, q.ov_sed_vol_qsx, q.ov_sed_vol_qsy, faces);
    double out = 0.0;
    for (const sed_face& f : faces) {
        if (f.b <= 0) continue;
        for (int k = 1; k <= classes; ++k) {
            const double V = f.sign * f.vol[f.owner][k];
            if (fine(var, k) && V <= 0.0) out -= V * cs[c][k];
        }
    }
    if (out <= T) return 1.0;
    return T > 0.0 ? T / out : 0.0;
}

// Transport through the four faces of cell c: each routed volume carries the attached
// concentration of the cell it came from, scaled by that cell's share (`share`, per cell; a
// lake gives at its own concentration).
void move_attached(main_var_struct* var, int i, int c, double** S, const double* share) {
    quality_state& q = *var->quality;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    double** cs = q.sed_bound_conc[i];
    double& T = q.sed_bound_suspended_mass[i][c];
    sed_face faces[4];
    faces_of(var, c, q.ov_sed_vol_qsx, q.ov_sed_vol_qsy, faces);
    for (const sed_face& f : faces) {
        if (f.b <= 0) continue;
        const int lake = lake_of(var, f.b);
        for (int k = 1; k <= classes; ++k) {
            if (!fine(var, k)) continue;
            const double V = f.sign * f.vol[f.owner][k];
            double conc = cs[c][k] * share[c];
            if (V > 0.0)
                conc = lake > 0 && q.lake_sed_contam_conc ? q.lake_sed_contam_conc[i][lake][k]
                                                          : cs[f.b][k] * share[f.b];
            T += V * conc;
            S[c][k] += V;
            S[c][0] += V;
            if (lake > 0 && q.ov_lake_sed_source) q.ov_lake_sed_source[i][lake] -= V * conc;
            nan_check(T, f.code + (lake > 0 ? 1 : 0));
        }
    }
}

// Deposition: the attached mass of the settled fines goes to the top layer. A cell whose
// attached mass the transport drove negative is covered first; nothing then settles that the
// water does not hold.
void deposit_attached(main_var_struct* var, int i, int c, double** S, double& created) {
    quality_state& q = *var->quality;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const double* const* dep = q.ov_sed_vol_deposited;
    double** cs = q.sed_bound_conc[i];
    double& T = q.sed_bound_suspended_mass[i][c];
    double& X = q.sed_bound_settled_mass[i][c];
    for (int k = 1; k <= classes; ++k) {
        if (!fine(var, k)) continue;
        if (S[c][k] < 0.0) S[c][k] = 0.0;
        // nothing settles that the water did not hold
        double& settled = q.ov_sed_vol_deposited[c][k];
        if (settled > S[c][k]) settled = S[c][k];
        cover_negative(var, c, T, X, created);
        const double d = std::clamp(cs[c][k] * dep[c][k], 0.0, T);
        X += d;
        T -= d;
        nan_check(T, 10);
        S[c][k] -= dep[c][k];
        S[c][0] -= dep[c][k];
        if (S[c][k] < 0.0) S[c][k] = 0.0;
    }
    if (S[c][0] < 0.0) S[c][0] = 0.0;
}

} // namespace

void update_sed_contam_conc(main_var_struct* var, int i, double** S) {
    quality_state& q = *var->quality;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const double A = var->gridsize * var->gridsize;
    const double K = q.water_soil_partition_coef[i] / 1e6; // L/kg to m3/g
    const double* h = overland_view(var)->h;
    double** conc = q.ov_sed_conc;
    double** cs = q.sed_bound_conc[i];
    double** frac = q.ov_sed_contam_frac[i];
    for (int c = 1; c <= var->num_cells; ++c) {
        if (lake_of(var, c) > 0) continue;
        conc[c][0] = 0.0;
        if (!(h[c] > kTiny)) continue;
        double P = 0.0;
        for (int k = 1; k <= classes; ++k) {
            conc[c][k] = std::max(q.sed_density[k] * S[c][k] / (h[c] * A), 0.0);
            if (fine(var, k)) {
                conc[c][0] += conc[c][k];
                P += K * conc[c][k];
            }
        }
        const double T = q.sed_bound_suspended_mass[i][c];
        frac[c][0] = cs[c][0] = 0.0;
        for (int k = 1; k <= classes; ++k) {
            const double share = conc[c][k] * (fine(var, k) ? K : 0.0) / (1.0 + P);
            frac[c][k] = share;
            frac[c][0] += share;
            cs[c][k] = S[c][k] > kTiny ? T * share / S[c][k] : 0.0;
            cs[c][0] += cs[c][k];
            nan_check(cs[c][k], 13);
        }
        q.ov_fd[i][c] = 1.0 - frac[c][0];
        if (q.ov_fd[i][c] < 0.0) std::fputs(quality_msg::kFdBelowZero, stdout);
        if (q.ov_fd[i][c] > 1.0) std::fputs(quality_msg::kFdAboveOne, stdout);
    }
}

void ov_sediment_contam(main_var_struct* var, int i) {
    quality_state& q = *var->quality;
    const int n = var->num_cells;
    double** S = q.ov_vol_sed_susp;
    double created = 0.0; // g
    for (int c = 1; c <= n; ++c)
        if (lake_of(var, c) == 0) erode_attached(var, i, c, S, created);
    update_sed_contam_conc(var, i, S);
    // Every cell's share is taken from the holdings before any face moves (the transport's
    // first work vector, free until the dissolved transport of this pass).
    double* share = q.ov_con_work[0];
    for (int c = 1; c <= n; ++c)
        share[c] = lake_of(var, c) == 0 ? give_share(var, i, c) : 1.0;
    for (int c = 1; c <= n; ++c)
        if (lake_of(var, c) == 0) move_attached(var, i, c, S, share);
    update_sed_contam_conc(var, i, S);
    for (int c = 1; c <= n; ++c)
        if (lake_of(var, c) == 0) deposit_attached(var, i, c, S, created);
    if (i <= q.OV_SED_NEG_MASS.get_num_cells()) q.OV_SED_NEG_MASS[i] += created / 1000.0;
    const int out = var->outlet_cell;
    if (!input_view(var)->chan_explic && out >= 1 && out <= n) {
        const int classes = input_view(var)->sed_flags.num_sed_classes;
        double& T = q.sed_bound_suspended_mass[i][out];
        for (int k = 1; k <= classes; ++k) {
            if (!fine(var, k)) continue;
            // Never more than the cell holds.
            const double m =
                std::min(q.sed_bound_conc[i][out][k] * q.ov_sed_outlet_vol[k], std::max(T, 0.0));
            q.ov_sed_out_mass[i][out] += m;
            T -= m;
        }
    }
}

void mainloop_ov_sediment_contam(main_var_struct* var) {
    if (!var->quality_opts->sediment_contam || !quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    if (!q.ov_con_clock.due(var->now, var->time_tol) || !q.ov_sed || !q.ov_vol_sed_susp) return;
    const int n = var->num_cells;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    const bool channels = input_view(var)->chan_explic != 0;
    for (int i = 1; i <= q.num_constituents; ++i) {
        if (q.sed_bound_suspended_mass[i] == nullptr) continue;
        for (int j = 1; j <= n; ++j) {
            q.sct_fd[j][1] = q.soil_fd[i][j][1];
            q.sct_mass[j][1] = q.soil_mass[i][j][1];
            for (int k = 0; k <= classes; ++k)
                q.ov_vol_sed_susp[j][k] = q.ov_sed_vol_susp[j][k];
        }
        ov_sediment_contam(var, i);
        for (int j = 1; j <= n; ++j) {
            double sum = 0.0;
            for (int k = 1; k <= classes; ++k) {
                const double v = std::max(q.ov_sed->vol_sed[j][k][SED_STORE_SUSPENDED], 0.0);
                q.ov_sed_vol_susp[j][k] = v;
                if (fine(var, k)) sum += v;
            }
            q.ov_sed_vol_susp[j][0] = sum;
        }
        update_sed_contam_conc(var, i, q.ov_sed_vol_susp);
        double* T = q.sed_bound_suspended_mass[i];
        for (int j = 1; j <= n; ++j) {
            if (lake_of(var, j) > 0) continue;
            // The dissolved share is handed to the transport as a pending change.
            const double A = q.ov_fd[i][j] * T[j];
            q.ov_sed_src[i][j] += A - q.ov_mass[i][j];
            T[j] -= A;
            if (std::isnan(q.ov_sed_src[i][j])) std::printf(quality_msg::kSedSourceNan, i, j);
            if (!channels) {
                double& out = q.ov_sed_out_mass[i][j];
                q.event_ov_sed_out_mass[i] += out / 1000.0;
                q.OV_SED_OUT_MASS[i] += out / 1000.0;
                out = 0.0;
            }
        }
    }
    double** stores[] = {q.ov_sed_vol_eroded, q.ov_sed_vol_deposited, q.ov_sed_vol_qsx,
                         q.ov_sed_vol_qsy};
    for (double** a : stores)
        for (int j = 1; j <= n; ++j)
            for (int k = 0; k <= classes; ++k)
                a[j][k] = 0.0;
    if (!channels)
        for (int k = 0; k <= classes; ++k)
            q.ov_sed_outlet_vol[k] = 0.0;
}

void sed_contam_event_start(main_var_struct* var) {
    if (!var->quality_opts->sediment_contam || !quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    if (!q.ov_sed_vol_susp) return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    for (int i = 1; i <= q.num_constituents; ++i) {
        if (q.sed_bound_suspended_mass[i] == nullptr) continue;
        double* T = q.sed_bound_suspended_mass[i];
        double* X = q.sed_bound_settled_mass[i];
        double** cs = q.sed_bound_conc[i];
        for (int j = 1; j <= var->num_cells; ++j) {
            for (int k = 1; k <= classes; ++k) {
                const double m =
                    std::clamp(q.ov_sed_vol_susp[j][k] * cs[j][k], 0.0, std::max(T[j], 0.0));
                T[j] -= m;
                X[j] += m;
                X[0] += m;
                cs[j][k] = 0.0;
            }
            cs[j][0] = 0.0;
        }
    }
    for (int j = 1; j <= var->num_cells; ++j)
        for (int k = 0; k <= classes; ++k)
            q.ov_sed_vol_susp[j][k] = 0.0;
}
