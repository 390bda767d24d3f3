/*
 * Moves constituent mass through each cell's soil column at each due soil step and books every
 * gain and loss into the run and event totals (kg). mainloop_soil_contaminant first refreshes
 * layer moisture and copies it into the column store, runs the soil kinetics on their own clock,
 * then handles each constituent in turn. For each one it copies the layer masses into the shared
 * sct_mass, sct_conc and sct_fd matrices, takes in settled sediment mass, decays contaminants,
 * lets soil_contaminant_transport move mass across the layer faces, and writes the result back.
 * soil_con_book_pending puts pending infiltration, exchange and sediment mass straight into the
 * top layer.
 */
#include "quality/soil_con.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/nutrients.h"
#include "quality/ov_con_cells.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "soil/con_handover.h"
#include "soil/layered.h"
#include "soil/multi_layer.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"

namespace {

// Threshold below which fluxes, volumes and masses count as zero.
constexpr double kTiny = 1e-16;
// 2650 kg/m3, used by both the dissolved fraction and the concentration of a layer.
constexpr double kSolidDensity = 2.65 * 1000.0; // soil particles, kg/m3

// What the transport of one constituent reads of the run, gathered once per constituent.
struct soil_move {
    main_var_struct* var = nullptr;
    int i = 0;
    double dx = 0.0;
    bool static_conc = false;
    bool noflux = false;
    bool water_table = false;
    double** M = nullptr;  // sct_mass
    double** C = nullptr;  // sct_conc
    double** fd = nullptr; // sct_fd
    // Pending mass per cell (g) of soil_infil_dmt, soil_exchange_dmt and soil_exfil_dmt; exchange
    // is taken from layer 1, and exfil grows by what leaves the top face upward.
    double* infil = nullptr;
    double* exchange = nullptr;
    double* exfil = nullptr;
    // Groundwater concentration of the constituent's species row; null when the row has no
    // species, which makes rising water carry nothing.
    const double* gw = nullptr;
    const double* exfil_vol = nullptr;
    const int* yes_exfil = nullptr;
};

// A cell whose column the step leaves alone: under an overland lake, or in a channel lake it
// did not join in the last channel step, or just out of one.
bool passed_over(const main_var_struct* var, int cell) {
    // The overland lake test applies only when the lake map option is on and the new-lake array
    // exists.
    if (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_new &&
        overland_view(var)->oland_lake_new[cell] > 0)
        return true;
    return con_cell_lake_or_leaving(var, cell);
}

// soil_contaminant_transport clears water_table when either exfiltration array is missing, so the
// pointer checks here are a second guard.
bool exfiltrating(const soil_move& s, int cell) {
    return s.water_table && s.yes_exfil != nullptr && s.yes_exfil[cell] == 1;
}

// Water face fluxes of one cell (m, positive downward) before they carry mass; returns the
// share of the infiltrated mass that passes face 1 when the redistribution layering has no
// water flux there, else a negative number.
double water_faces(const soil_move& s, int cell, const soil_con_column& col, double* face,
                   double* water) {
    const main_var_struct* var = s.var;
    const input_state& in = *input_view(var);
    const soil_state& soil = *soil_view(var);
    const int L = col.layers;
    // face_flux and layer_water are shared by all cells, so every face is reset before this cell
    // fills it.
    for (int k = 0; k <= L; ++k)
        face[k] = 0.0;
    // Without redistribution or layered soil there is one mixing layer whose water is theta_all
    // times the mixing depth / 100; the faces stay zero, so only infiltration at face 0 moves
    // mass.
    if (!in.inf_redist && !in.inf_layered_soil) {
        water[1] = soil.theta_all[cell] * soil_view(var)->mixing_layer_depth / 100.0;
        return -1.0;
    }
    const double* theta = var->quality->soil_column_store.theta[cell];
    for (int k = 1; k <= L; ++k)
        water[k] = col.thickness[k] * theta[k];
    // With noflux set only the infiltrated mass at face 0 moves.
    if (s.noflux) return -1.0;
    // Every face carries the exfiltrating volume, negative because positive means downward.
    if (exfiltrating(s, cell)) {
        for (int k = 0; k <= L; ++k)
            face[k] = -s.exfil_vol[cell];
        return -1.0;
    }
    // Missing flux arrays read as zero flux; the values are scaled by 1/100 like the layer depths.
    const double l12 = soil.L1L2_Flux ? soil.L1L2_Flux[cell] / 100.0 : 0.0;
    const double bottom = soil.bottom_flux ? soil.bottom_flux[cell] / 100.0 : 0.0;
    double share = -1.0;
    if (L == 1) {
        face[1] = bottom;
    } else {
        // Without a water flux at face 1, a share of the infiltrated mass passes it instead; e.g.
        // moisture depth 30 and mixing depth 10 give (30 - 10) / 30 = 2/3.
        if (in.inf_layered_soil ||
            soil_view(var)->soil_moist_depth - soil_view(var)->top_layer_depth > kTiny)
            face[1] = l12;
        else
            share = (soil_view(var)->soil_moist_depth - soil_view(var)->mixing_layer_depth) /
                    soil_view(var)->soil_moist_depth;
        // In three layers the first two split one soil layer, so face 2 takes the layer 1-to-2
        // flux and face 3 the bottom flux.
        if (L == 3) {
            face[2] = l12;
            face[3] = bottom;
        } else {
            face[2] = bottom;
        }
    }
    return share;
}

// Moves constituent s.i through the column of one cell.
void move_cell(soil_move& s, int cell, double* face, double* water, double& out, double& in) {
    main_var_struct* var = s.var;
    const soil_con_column col = soil_con_cell_column(var, cell);
    const int L = col.layers;
    double* M = s.M[cell];
    double* C = s.C[cell];
    const double* fd = s.fd[cell];
    // Plan area of the cell (m2), which turns water depths into volumes.
    const double area = s.dx * s.dx;

    const double share = water_faces(s, cell, col, face, water);
    // The upward pass applies only when the exfiltrating volume is above kTiny.
    const bool up = exfiltrating(s, cell) && s.exfil_vol[cell] > kTiny;
    // The mass that infiltrated before the groundwater rose to the surface came with water the
    // soil took in: it joins the top layer (the species' pool) as in any other cell, while the
    // faces carry the groundwater up.
    double soaked = 0.0;
    // Upward: each face volume times the groundwater concentration gives a negative (rising) mass,
    // and this cell's infiltration joins layer 1 as soaked mass.
    if (up) {
        const double Cgw = s.gw != nullptr ? s.gw[cell] : 0.0;
        for (int k = 0; k <= L; ++k)
            face[k] *= Cgw;
        soaked = s.infil[cell] > kTiny ? s.infil[cell] : 0.0;
    } else {
        // Downward: face k carries water flux times layer k's dissolved concentration fd M /
        // (water area); e.g. fd 0.5, M 10 g, water 0.1 m, area 100 m2 give 0.5 g/m3, and a 0.01 m
        // face moves 0.01 x 0.5 x 100 = 0.5 g.
        face[0] = s.infil[cell] > kTiny ? s.infil[cell] : 0.0;
        for (int k = 1; k <= L; ++k) {
            const double Cw = water[k] > kTiny ? fd[k] * M[k] / (water[k] * area) : 0.0;
            face[k] *= Cw * area;
        }
        // The infiltration share replaces the flux-based value at face 1.
        if (share >= 0.0) face[1] = share * s.infil[cell];
    }

    // Layer update; a layer driven negative passes on only what it held.
    auto update = [&](int k, bool upward) {
        // With static concentrations the masses stay as they are and only the concentration is
        // recomputed.
        if (!s.static_conc) {
            if (k == 1) {
                M[1] -= s.exchange[cell];
                if (soaked > 0.0) M[1] += soaked;
            }
            M[k] += face[k - 1] - face[k];
            // A deficit shrinks the face that left the layer: downward face 5 g with M -2 g
            // becomes 3 g; upward face -5 g with M -2 g becomes -3 g.
            if (M[k] < 0.0) {
                if (upward)
                    face[k - 1] -= M[k];
                else
                    face[k] += M[k];
                M[k] = 0.0;
            }
        }
        C[k] = soil_con_concentration(M[k], col.porosity[k], col.thickness[k], s.dx);
    };
    // Layers are updated in the direction of flow, so each layer takes in the face that the layer
    // before it already cut.
    if (up)
        for (int k = L; k >= 1; --k)
            update(k, true);
    else
        for (int k = 1; k <= L; ++k)
            update(k, false);

    // The faces that leave the column are booked as the update left them.
    if (up) s.exfil[cell] -= face[0];
    // A positive bottom face leaves the column (out); a negative one came up from below (in).
    if (face[L] >= 0.0)
        out += face[L];
    else
        in -= face[L];
}

// Attached mass settled onto (or eroded from) the top layer M1 (g) since the last soil step;
// S keeps what really moved. It is taken before the layer decays: the overland step capped
// the eroded mass at what the layer held then, so the layer gives what the water got. What it
// still cannot give the water got from no store: it is booked as created (kg, `created`).
void take_sediment_exchange(double& M1, double& S, double& created) {
    // Exchanges of kTiny or less are left pending.
    if (std::fabs(S) <= kTiny) return;
    M1 += S;
    // E.g. M1 3 g and S -5 g leave M1 -2 g: S becomes -3 g, 0.002 kg is booked as created and M1
    // is set to 0.
    if (M1 < -kTiny) {
        S -= M1;
        created += -M1 / 1000.0;
        M1 = 0.0;
    }
}

} // namespace

soil_con_column soil_con_cell_column(const main_var_struct* var, int cell) {
    soil_con_column c;
    const input_state& in = *input_view(var);
    const soil_state& soil = *soil_view(var);
    // Layered soil has two soil layers; a mixing depth inside the first splits it, e.g. mixing 5,
    // t1 20, t2 30 give 0.05, 0.15 and 0.30 m with the first porosity on the top two.
    if (in.inf_layered_soil) {
        const layered& s = soil.soil_layers[soil.soiltype[cell]];
        const double t1 = ly(s, LY_THICKNESS, 1), t2 = ly(s, LY_THICKNESS, 2);
        const double p1 = ly(s, LY_POROSITY, 1), p2 = ly(s, LY_POROSITY, 2);
        const double mix = soil_view(var)->mixing_layer_depth;
        if (mix > kTiny && mix < t1) {
            c.layers = 3;
            c.thickness[1] = mix / 100.0;
            c.thickness[2] = (t1 - mix) / 100.0;
            c.thickness[3] = t2 / 100.0;
            c.porosity[1] = c.porosity[2] = p1;
            c.porosity[3] = p2;
        } else {
            c.layers = 2;
            c.thickness[1] = t1 / 100.0;
            c.thickness[2] = t2 / 100.0;
            c.porosity[1] = p1;
            c.porosity[2] = p2;
        }
        return c;
    }
    // Otherwise the run's layer count and thicknesses are used (at most three filled), all with
    // the cell's porosity from phi_map.
    c.layers = var->quality->con_soil_layers;
    for (int k = 1; k <= c.layers && k <= 3; ++k) {
        c.thickness[k] = var->quality->con_layer_thickness[k];
        c.porosity[k] = soil.phi_map[cell];
    }
    return c;
}

// E.g. theta 0.3, n 0.4, Kd 1 give 0.3 / (0.3 + 0.6 x 1 x 2.65) = 0.3 / 1.89, about 0.16.
double dissolved_fraction(double Kd, double theta, double n) {
    // A layer without water dissolves nothing; without sorption the ratio would be 0 / 0.
    if (theta <= 0.0) return 0.0;
    return theta / (theta + (1.0 - n) * Kd * kSolidDensity / 1000.0);
}

// Only the dissolved mass decays, and never more than is present: k 1e-5, fd 0.5, M 100, dt 3600
// give min(1.8, 50) = 1.8. With static concentrations the amount is still returned for booking
// while M is kept.
double soil_first_order_decay(double k, double fd, double& M, double dt, bool static_conc) {
    const double D = fd * M;
    const double X = std::min(k * D * dt, D);
    if (!static_conc) M -= X;
    return X;
}

// Mass per mass of solids in the layer; a layer with no solids (porosity 1 or zero thickness) gets
// 0.
double soil_con_concentration(double M, double porosity, double thickness, double dx) {
    const double solids = (1.0 - porosity) * thickness * kSolidDensity * dx * dx;
    return solids > 0.0 ? M / solids * 1000.0 : 0.0;
}

// theta gets layers entries per cell and both vectors layers + 1 entries, matching faces
// 0..layers.
void sct::init(int cells, int layers, int) {
    n_cells = cells;
    n_layers = layers;
    theta.add_arrays(cells, 0.0, layers);
    layer_water.add_cells(layers, 0.0);
    face_flux.add_cells(layers, 0.0);
}

void sct::update_theta(main_var_struct* var, int cells, int layers) {
    // The first call fixes the sizes, so the layer count passed then must cover every later call.
    if (n_cells < 0) init(cells, layers, 0);
    const double* const* T = soil_view(var)->THETA;
    for (int j = 1; j <= cells; ++j) {
        // With layered soil each cell copies only its own layer count of two or three.
        const int L =
            input_view(var)->inf_layered_soil ? soil_con_cell_column(var, j).layers : layers;
        double* row = theta[j];
        for (int k = 1; k <= L; ++k)
            row[k] = T[j][k];
    }
}

void sct::soil_contaminant_transport(main_var_struct* var, int i, int cells) {
    quality_state& q = *var->quality;
    soil_move s;
    s.var = var;
    s.i = i;
    s.dx = var->gridsize;
    s.static_conc = var->quality_opts->soil_static_conc != 0;
    // Nutrient kinds move by a rule of their own: only infiltration and the surface exchange.
    s.noflux = var->quality_opts->soil_noflux != 0 || q.constituent_type[i] != CON_CONTAMINANT;
    s.water_table = var->subsurface_opts->water_table != 0;
    s.M = q.sct_mass;
    s.C = q.sct_conc;
    s.fd = q.sct_fd;
    s.infil = q.soil_infil_dmt[i];
    s.exchange = q.soil_exchange_dmt[i];
    s.exfil = q.soil_exfil_dmt[i];
    // Groundwater rising through a nutrient pool carries its species' concentration; a pool
    // without a species takes none.
    const int species = ntr_surface_row(var, i);
    s.gw = species >= 1 ? var->quality->gw_con_conc[species] : nullptr;
    s.exfil_vol = soil_view(var)->soil_exfil_vol;
    s.yes_exfil = soil_view(var)->yes_exfil;
    // Without both exfiltration arrays the column is treated as having no water table.
    if (s.water_table && (s.exfil_vol == nullptr || s.yes_exfil == nullptr)) s.water_table = false;
    double out = 0.0, in = 0.0;
    for (int cell = 1; cell <= cells; ++cell) {
        if (passed_over(var, cell)) continue;
        move_cell(s, cell, face_flux, layer_water, out, in);
    }
    // Totals are summed in g here and turned into kg by the main step.
    q.soil_out_dmt[i] += out;
    q.soil_in_dmt[i] += in;
}

void mainloop_soil_contaminant(main_var_struct* var) {
    if (!var->quality_opts->soil_con_trans || !quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    // dt is the elapsed time since the last soil step, converted from days to seconds.
    if (!q.soil_con_clock.due(var->now, var->time_tol)) return;
    const double dt = (var->now - q.soil_con_clock.last) * 86400.0;
    const int n = var->num_cells;
    const input_state& in = *input_view(var);
    const soil_state& soil = *soil_view(var);
    const bool layered = in.inf_layered_soil != 0;

    // con_layer_thickness is overwritten for every cell to hand its own layering to the moisture
    // routine.
    if (layered) {
        for (int j = 1; j <= n; ++j) {
            const soil_con_column col = soil_con_cell_column(var, j);
            for (int k = 1; k <= col.layers; ++k)
                var->quality->con_layer_thickness[k] = col.thickness[k];
            soil_layer_moisture_of_cell(var, j, var->quality->con_layer_thickness, col.layers);
        }
    } else {
        update_GAR_soil_moisture_in_layers(var);
    }
    // Moisture is copied after it is updated, because water_faces reads these values.
    q.soil_column_store.update_theta(var, n, q.con_soil_layers);
    if (q.nutr && q.soil_kinetics_clock.due(var->now, var->time_tol)) {
        q.nutr->soil.set_water_content(var, 0);
        q.nutr->soil.kinetics(dt);
        q.kinetics_dt = var->now - q.soil_kinetics_clock.last;
        q.soil_kinetics_clock.last = var->now;
        // The next kinetics time is the kinetics factor times the soil moisture step (days) after
        // now.
        q.soil_kinetics_clock.next =
            quality_view(var)->kinetics_timestep_factor * soil_view(var)->sm_clock.dt_days +
            var->now;
    }

    const bool static_conc = var->quality_opts->soil_static_conc != 0;
    const bool sediment = var->quality_opts->sediment_contam != 0;
    for (int i = 1; i <= q.num_constituents; ++i) {
        const bool contaminant = q.constituent_type[i] == CON_CONTAMINANT;
        // what the column exfiltrates reaches the surface in this row (a nutrient pool's in
        // its species' row; a pool without a species hands nothing on)
        const int surface = ntr_surface_row(var, i);
        double decayed = 0.0;
        for (int j = 1; j <= n; ++j) {
            const soil_con_column col = soil_con_cell_column(var, j);
            double* M = q.sct_mass[j];
            double* C = q.sct_conc[j];
            double* fd = q.sct_fd[j];
            double* soil_fd = q.soil_fd[i][j];
            for (int k = 1; k <= col.layers; ++k) {
                M[k] = q.soil_mass[i][j][k];
                C[k] = q.soil_conc[i][j][k];
                // Settled or eroded sediment mass enters the top layer before decay, matching what
                // the overland step allowed the water to take.
                if (k == 1 && sediment && !static_conc && q.sed_bound_settled_mass[i] != nullptr) {
                    take_sediment_exchange(M[1], q.sed_bound_settled_mass[i][j],
                                           q.OV_SED_NEG_MASS[i]);
                    C[1] = soil_con_concentration(M[1], col.porosity[1], col.thickness[1],
                                                  var->gridsize);
                }
                // Non-contaminants count as fully dissolved and do not decay here.
                if (!contaminant) {
                    fd[k] = soil_fd[k] = 1.0;
                    continue;
                }
                // Layered soil uses the cell's THETAS for porosity; otherwise the column's
                // porosity is used.
                const double por = layered ? soil.THETAS[j][k] : col.porosity[k];
                fd[k] = soil_fd[k] =
                    dissolved_fraction(q.cell_partition_coef[i][j], soil.THETA[j][k], por);
                decayed +=
                    soil_first_order_decay(q.soil_decay_coef[i][j], fd[k], M[k], dt, static_conc);
                if (!static_conc)
                    C[k] = soil_con_concentration(M[k], col.porosity[k], col.thickness[k],
                                                  var->gridsize);
            }
        }
        q.soil_decay_dmt[i] += decayed;
        // Transport runs after every cell has decayed, on the masses left in sct_mass.
        q.soil_column_store.soil_contaminant_transport(var, i, n);

        for (int j = 1; j <= n; ++j) {
            const soil_con_column col = soil_con_cell_column(var, j);
            double sum = 0.0;
            for (int k = 1; k <= col.layers; ++k) {
                double& m = q.soil_mass[i][j][k];
                m = q.sct_mass[j][k];
                q.soil_conc[i][j][k] = q.sct_conc[j][k];
                // A negative layer mass is set to zero and booked as created, where the totals
                // array has a row for this constituent.
                if (m < 0.0) {
                    // a cut is mass the watershed's balance must see as created
                    if (i <= q.OV_SED_NEG_MASS.get_num_cells()) q.OV_SED_NEG_MASS[i] += -m / 1000.0;
                    m = q.soil_conc[i][j][k] = 0.0;
                }
                sum += m;
            }
            q.soil_column_mass[i][j] = sum;
            double& exfil = q.soil_exfil_dmt[i][j];
            // Exfiltrated mass reaches the surface only through a species row; it is still counted
            // in this constituent's totals.
            if (surface >= 1) soil_exfil_con_mass_add(var, surface, j, exfil);
            q.SOIL_EXFIL_MASS[i] += exfil / 1000.0;
            q.event_soil_exfil_mass[i] += exfil / 1000.0;
            double& infil = q.soil_infil_dmt[i][j];
            q.event_soil_infil_mass[i] += infil / 1000.0;
            q.SOIL_INFIL_MASS[i] += infil / 1000.0;
            double& E = q.soil_exchange_dmt[i][j];
            if (E > kTiny) q.event_soil_to_ov_mass[i] += E / 1000.0;
            if (E < -kTiny) q.event_ov_to_soil_mass[i] += -E / 1000.0;
            q.SOIL_EXCHANGE_MASS[i] += E / 1000.0;
            if (sediment && q.sed_bound_settled_mass[i] != nullptr) {
                double& S = q.sed_bound_settled_mass[i][j];
                q.SOIL_SED_MASS[i] += S / 1000.0;
                q.event_soil_sed_mass[i] += S / 1000.0;
                S = 0.0;
            }
            // Pending masses are cleared once booked so the next step starts from zero.
            exfil = infil = E = 0.0;
        }
        // The step's column in, out and decay totals go from g to kg, and are then reset.
        q.SOIL_MASS_OUT[i] += q.soil_out_dmt[i] / 1000.0;
        q.event_soil_mass_out[i] += q.soil_out_dmt[i] / 1000.0;
        q.GLOBAL_MASS_OUT[i] += q.soil_out_dmt[i] / 1000.0;
        q.SOIL_MASS_IN[i] += q.soil_in_dmt[i] / 1000.0;
        q.event_soil_mass_in[i] += q.soil_in_dmt[i] / 1000.0;
        q.SOIL_MASS_DECAY[i] += q.soil_decay_dmt[i] / 1000.0;
        q.event_soil_decay_mass[i] += q.soil_decay_dmt[i] / 1000.0;
        q.GLOBAL_MASS_DECAY[i] += q.soil_decay_dmt[i] / 1000.0;
        q.soil_out_dmt[i] = q.soil_in_dmt[i] = q.soil_decay_dmt[i] = 0.0;
    }

    soil_column_fluxes_taken(var);
    q.soil_con_clock.last = var->now;
    // The next soil step follows the soil moisture clock when moisture accounting is on, else the
    // infiltration clock.
    q.soil_con_clock.next = in.sm_accounting ? soil.sm_clock.next : soil.inf_clock.next;
}

void soil_con_book_pending(main_var_struct* var) {
    if (!var->quality_opts->soil_con_trans || !quality_view(var)->ov_con_trans) return;
    quality_state& q = *var->quality;
    const bool static_conc = var->quality_opts->soil_static_conc != 0;
    const bool sediment = var->quality_opts->sediment_contam != 0;
    for (int i = 1; i <= q.num_constituents; ++i) {
        // The sediment array is read only with sediment contaminants on.
        double* settled = sediment ? q.sed_bound_settled_mass[i] : nullptr;
        for (int j = 1; j <= var->num_cells; ++j) {
            double M1 = q.soil_mass[i][j][1];
            double& infil = q.soil_infil_dmt[i][j];
            double& E = q.soil_exchange_dmt[i][j];
            if (settled != nullptr) {
                double& S = settled[j];
                if (!static_conc) take_sediment_exchange(M1, S, q.OV_SED_NEG_MASS[i]);
                q.SOIL_SED_MASS[i] += S / 1000.0;
                q.event_soil_sed_mass[i] += S / 1000.0;
                S = 0.0;
            }
            // Infiltration adds to the top layer and exchange takes from it, as in the transport
            // step.
            if (!static_conc) M1 += infil - E;
            q.event_soil_infil_mass[i] += infil / 1000.0;
            q.SOIL_INFIL_MASS[i] += infil / 1000.0;
            if (E > kTiny) q.event_soil_to_ov_mass[i] += E / 1000.0;
            if (E < -kTiny) q.event_ov_to_soil_mass[i] += -E / 1000.0;
            q.SOIL_EXCHANGE_MASS[i] += E / 1000.0;
            infil = E = 0.0;
            // With static concentrations the flows are booked but the layer is left unchanged.
            if (static_conc) continue;
            const soil_con_column col = soil_con_cell_column(var, j);
            // The column total changes by the same amount as the top layer.
            q.soil_column_mass[i][j] += M1 - q.soil_mass[i][j][1];
            q.soil_mass[i][j][1] = M1;
            q.soil_conc[i][j][1] =
                soil_con_concentration(M1, col.porosity[1], col.thickness[1], var->gridsize);
        }
    }
}
