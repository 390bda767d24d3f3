/*
 * Steps three-layer Green-Ampt infiltration for every cell, and turns accounting water into the
 * moisture of constituent soil layers. inf_gna_multi reads from wetdep which layer the wetting
 * front is in and takes the thickness-weighted harmonic mean of the wetted layers' conductivities.
 * It solves the implicit Green-Ampt equation for the new depth and lowers the pond through the
 * overland handle. Head-boundary cells only record their take in `booked`, which is summed after
 * the loop. multi_theta spreads the two accounting stores over two or three layers by the depth to
 * the water table. update_GAR_soil_moisture_in_layers fills THETA from GAR_theta or from
 * theta_all.
 */
#include "soil/multi_layer.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_view.h"
#include "snow/frozen_soil.h"
#include "soil/redist.h"
#include "soil/soil_messages.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

int inf_gna_multi(int n, double dt, const int* soiltype, double* infdep, double* fav,
                  ov_soil_cells pond, double* wetdep, const layered* soil_layers,
                  int area_reduction, const double* area_redux, double** THETA_ML,
                  const infil_cells& cells, double* bound_in_total, double* booked) {
    const double dt_h = dt / 3600.0;
    const double area = cells.gridsize * cells.gridsize;
    // Both start at INT_MAX so that the min reduction over threads gives the lowest failing cell.
    // INT_MAX left over means no cell failed.
    int bad = INT_MAX, not_real = INT_MAX;
#pragma omp parallel for schedule(static) reduction(min : bad, not_real) firstprivate(pond)        \
    if (n >= INFIL_PARALLEL_MIN)
    for (int i = 1; i <= n; ++i) {
        // Cleared for every cell, skipped ones included, so the sum after the loop counts only
        // this step's takes.
        booked[i] = 0.0;
        // A pond under 1e-16 m, a channel-lake cell or a shut cell infiltrates nothing. fav drops
        // to zero while infdep and wetdep keep their values.
        if (pond[i] < 1e-16 || cells.in_channel_lake(i) || cells.shut(i)) {
            fav[i] = 0.0;
            continue;
        }
        const layered& s = soil_layers[soiltype[i]];
        // Sized 4 so that layers use indices 1..3, as in the soil record. Index 0 is never read.
        double K[4], psi[4], D[4], raw[4];
        for (int k = 1; k <= 3; ++k) {
            K[k] = ly(s, LY_KS, k);
            psi[k] = ly(s, LY_SUCTION, k);
            const double phi = ly(s, LY_POROSITY, k);
            // Deficit of layer k: porosity 0.45 with moisture 0.30 gives 0.15.
            raw[k] = phi - THETA_ML[i][k];
            // A front entering a saturated layer still needs a depth to advance by.
            D[k] = raw[k] == 0.0 ? 0.01 * phi : raw[k];
        }
        // With permafrost every layer's conductivity is replaced. With frozen-soil moisture only
        // the top layer's is, using SE[i].
        if (cells.gipl) {
            for (int k = 1; k <= 3; ++k)
                K[k] = cells.permafrost_k(i, K[k], k);
        } else if (cells.gtfsm) {
            K[1] = K_frozen_soil(K[1], cells.SE[i]);
        }

        // Centimetres and hours from here on.
        const double H = 100.0 * pond[i];
        const double F = 100.0 * infdep[i];
        const double Z = wetdep[i];
        const double L1 = ly(s, LY_THICKNESS, 1), L2 = ly(s, LY_THICKNESS, 2);
        int front = 1;
        double Keff = K[1];
        // Z3 is the front's reach into layer 3: what remains of F after the deficits of layers 1
        // and 2 are filled. With L1=10, L2=20, all D=0.1 and F=5, Z3=(5-3)/0.1=20 cm and
        // Keff=50/(20/K3+10/K1+20/K2).
        if (Z > L1 + L2) {
            front = 3;
            const double Z3 = (F - (L2 * D[2] + L1 * D[1])) / D[3];
            Keff = (Z3 + L1 + L2) / (Z3 / K[3] + L1 / K[1] + L2 / K[2]);
        } else if (Z > L1) {
            front = 2;
            const double Z2 = (F - L1 * D[1]) / D[2];
            Keff = (Z2 + L1) / (Z2 / K[2] + L1 / K[1]);
        }
        const double Dfront = D[front];
        // Capillary drive in cm: deficit times suction of the front's layer.
        const double S = Dfront * psi[front];

        // These defaults stand when the front's layer has no deficit.
        double Fn = F + dt_h * Keff;
        double f = Keff;
        // A front in a saturated layer moves at the conductivity: no capillary drive to solve.
        if (raw[front] > 0.0) {
            // Newton iteration from F + 0.1 cm on the implicit Green-Ampt residual, with
            // derivative S/(Fn+S) - 1 and tolerance 0.0001 cm. At INFIL_MAX_ITERATIONS the cell is
            // recorded in bad and the last Fn is kept.
            Fn = F + 0.1;
            for (int it = 0;; ++it) {
                const double r = S * std::log((Fn + S) / (F + S)) + (dt_h * Keff - Fn) + F;
                if (std::fabs(r) <= 0.0001) break;
                if (it == INFIL_MAX_ITERATIONS) {
                    bad = i < bad ? i : bad;
                    break;
                }
                Fn = Fn - r / (S / (Fn + S) - 1.0);
            }
            // Potential rate Keff(1 + S/Fn) at the new cumulative depth, in cm/h.
            f = (S / Fn + 1.0) * Keff;
        }
        // Front depth from Fn, filling each layer's deficit in turn. With D1=0.1 and L1=10, Fn=2
        // passes layer 1 and gives z=(2-1)/D2+10.
        double z = Fn / D[1];
        if (z > L1) z = (Fn - D[1] * L1) / D[2] + L1;
        if (z > L1 + L2) z = (Fn - (D[2] * L2 + D[1] * L1)) / D[3] + L1 + L2;
        if (area_reduction && area_redux[i] < 1.0) f *= area_redux[i];

        const bool boundary = cells.head_boundary(i);
        // A pond of H cm that cannot supply f for the whole step goes in entirely at the mean rate
        // H/dt_h. The front then advances by that depth over Dfront, because z assumes the full
        // depth Fn.
        if (H < dt_h * f) {
            fav[i] = H / dt_h;
            if (boundary)
                booked[i] = H / 100.0 * area;
            else
                ov_empty_cell(pond, i);
            infdep[i] += dt_h * fav[i] / 100.0;
            wetdep[i] += dt_h * fav[i] / Dfront;
        } else {
            fav[i] = f;
            if (boundary)
                booked[i] = dt_h * f / 100.0 * area;
            else
                ov_take_infiltration(pond, i, dt_h * f / 100.0);
            // NaN cells are collected here and reported once after the parallel loop.
            if (std::isnan(pond[i])) not_real = i < not_real ? i : not_real;
            infdep[i] += dt_h * fav[i] / 100.0;
            wetdep[i] = z;
        }
    }
    if (not_real != INT_MAX) std::printf(soil_msg::kMultiLayerNotReal, not_real);
    // The takes are added after the loop, so threads never write *bound_in_total.
    if (cells.ov_boundary) *bound_in_total += sum_in_cell_order(booked, n);
    return bad == INT_MAX ? 0 : bad;
}

void multi_theta(int cell, const double* Ws1_L1, const double* Ws1_L2, const double* elevgw,
                 const double* elev, const double* layer_thickness, int water_table,
                 const layered* soil_layers, const int* soiltype, int nlayers, double** theta,
                 double** saturated) {
    const layered& s = soil_layers[soiltype[cell]];
    const double phi1 = ly(s, LY_POROSITY, 1), phi2 = ly(s, LY_POROSITY, 2);
    const double V1 = Ws1_L1[cell], V2 = Ws1_L2[cell];
    const double t1 = layer_thickness[1], t2 = layer_thickness[2], t3 = layer_thickness[3];
    // Depth to the water table in cm; without one, just below the two accounting layers.
    const double d = water_table ? (elev[cell] - elevgw[cell]) * 100.0
                                 : ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2) + 1.0;
    double* th = theta[cell];
    double* sat = saturated[cell];
    // A table at or above the surface saturates every layer.
    if (d <= 1e-16) {
        th[1] = sat[1] = phi1;
        th[2] = sat[2] = nlayers == 3 ? phi1 : phi2;
        if (nlayers >= 3) th[3] = sat[3] = phi2;
        return;
    }
    // Layer bottoms converted from m to cm.
    const double c1 = 100.0 * t1, c12 = 100.0 * (t1 + t2), c123 = 100.0 * (t1 + t2 + t3);

    // Water of layer 1, in cm. With three layers and the table below c12, V1 is shared by
    // thickness. Between c1 and c12 layer 1 gets the share c1/d. Above c1, the part below the
    // table adds (c1 - d)·phi1. For example V1=6, c1=10 and d=20 give w=3 and th[1]=0.3.
    double w = V1;
    if (nlayers == 3) {
        if (d > c12)
            w = V1 * t1 / (t1 + t2);
        else if (d >= c1)
            w = V1 * c1 / d;
        else
            w = V1 + (c1 - d) * phi1;
    } else if (d < c1) {
        w = V1 + (c1 - d) * phi1;
    }
    th[1] = w / c1;
    sat[1] = phi1;

    // With three layers, layers 1 and 2 share the first store and phi1, and layer 3 takes the
    // second store. With two layers each layer has its own store.
    if (nlayers == 3) {
        sat[2] = phi1;
        if (d >= c12)
            th[2] = V1 * t2 / (t1 + t2) / (100.0 * t2);
        else if (d >= c1)
            th[2] = (V1 * (d - c1) / d + (c12 - d) * phi1) / (100.0 * t2);
        else
            th[2] = phi1;
    } else {
        sat[2] = phi2;
        if (d >= c12)
            th[2] = V2 / (100.0 * t2);
        else if (d >= c1)
            th[2] = (V2 + (c12 - d) * phi2) / (100.0 * t2);
        else
            th[2] = phi2;
    }
    if (nlayers < 3) return;
    sat[3] = phi2;
    if (d >= c123)
        th[3] = V2 / (100.0 * t3);
    else if (d >= c12)
        th[3] = (V2 + (c123 - d) * phi2) / (100.0 * t3);
    else
        th[3] = phi2;
}

void update_GAR_soil_moisture_in_layers(main_var_struct* var) {
    // Without THETA there is nothing to fill.
    if (var->soil->THETA == nullptr) return;
    for (int i = 1; i <= var->num_cells; ++i)
        for (int layer = 1; layer <= quality_view(var)->con_soil_layers; ++layer)
            var->soil->THETA[i][layer] =
                input_view(var)->inf_redist
                    ? GAR_theta(i, layer, quality_view(var)->con_soil_layers, var->soil->Ws1_L1,
                                var->soil->Ws1_L2, var->soil->top_layer_depth, var->soil->phi_map,
                                var->soil->soil_moist_depth, var->soil->mixing_layer_depth,
                                subsurface_view(var)->elevgw, var->elev,
                                quality_view(var)->con_layer_thickness,
                                var->subsurface_opts->water_table)
                    : var->soil->theta_all[i];
}
