/*
 * Steps infiltration with redistribution for every cell. Each cell keeps a surface moisture
 * profile teta_n above its initial moisture, behind vinf_n of water. When supply is below
 * conductivity, all ponded water enters and the profile redistributes. When supply reaches
 * conductivity, an explicit Green-Ampt rate limits the intake. A second front after a spell of low
 * supply is tracked through no_wat_prof (1 or 2) until it merges with the old profile, and the
 * step markers iter_n, iter_pond_1 and iter_i_less_k steer later steps. GAR_theta turns the
 * accounting stores into layer moisture, with or without a water table.
 */
#include "soil/redist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "snow/frozen_soil.h"
#include "soil/soil_messages.h"

namespace {

// Redistribution of cell i's profile of moisture teta_n over theta_i formed by vinf_n (m) of
// water, under supply r (m/s) over dt seconds (Brooks-Corey conductivity K Se^(3 + 2/lambda) and
// the capillary drive built from Se^(3 + 1/lambda)); the cell's exponents and the powers of its
// initial saturation come from `pw`. `cap_drive` takes the drive as psi once the initial moisture
// is at saturation. Kept within [theta_i, phi].
double redistribute(bc_powers& pw, int i, double teta_n, double theta_i, double phi, double thr,
                    double K, double psi, double r, double vinf_n, double dt, bool cap_drive) {
    // Without water behind it a profile has nothing to redistribute.
    if (teta_n == theta_i || vinf_n <= 0.0) return teta_n;
    // Effective saturations: thr 0.05, phi 0.45 and theta_i 0.15 give Si=0.25.
    const double d = teta_n - theta_i;
    const double Si = (theta_i - thr) / (phi - thr);
    const double Sn = (teta_n - thr) / (phi - thr);
    const bc_initial Si_pow = pw.initial(i, Si);
    const double G = (cap_drive && Si >= 1.0)
                         ? psi
                         : psi * (std::pow(Sn, pw.drive(i)) - Si_pow.drive) / (1.0 - Si_pow.drive);
    // Explicit step: supply, minus the drainage of the initial and current profiles, minus the
    // capillary term, scaled by d/vinf_n.
    teta_n +=
        (r - K * Si_pow.cond - K * std::pow(Sn, pw.cond(i)) - K * G * d / vinf_n) * d * dt / vinf_n;
    return std::clamp(teta_n, theta_i, phi);
}

} // namespace

void INF_REDIST(int n, double dt, int step, const redist_state& st, const redist_soil& soil,
                ov_soil_cells pond, const int* yes_exfil, int area_reduction,
                const double* area_redux, const infil_cells& cells, double* bound_in_total,
                double* booked, bc_powers& pw) {
    const double area = cells.gridsize * cells.gridsize;
    // Built once for all n cells before the parallel loop.
    pw.make(n, soil.lam_map);
#pragma omp parallel for schedule(static) firstprivate(pond) if (n >= INFIL_PARALLEL_MIN)
    for (int i = 1; i <= n; ++i) {
        booked[i] = 0.0;
        // Lake cells are left untouched, fav included. Shut cells report a zero rate.
        if (cells.in_overland_lake(i)) continue;
        if (cells.shut(i)) {
            st.fav[i] = 0.0;
            continue;
        }
        if (cells.in_channel_lake(i)) continue;

        double K = soil.ks_map[i];
        const double psi = soil.hc_map[i];
        const double phi = soil.phi_map[i];
        const double thr = soil.thr_map[i];
        const double theta_i = soil.thi[i];
        // Below step 2 the profile and the surface start at the initial moisture.
        if (step < 2) st.teta_n[i] = st.surf[i] = theta_i;
        double D = phi - theta_i;
        double F = st.infdep[i];
        // Exfiltrating cells count as saturated and take no water this step.
        if (yes_exfil[i] == 1) {
            st.teta_n[i] = phi;
            continue;
        }
        if (cells.gtfsm) K = K_frozen_soil(K, cells.SE[i]);
        const double Ke = area_reduction ? area_redux[i] * K : K;
        // Supply if the whole pond entered within dt, in m/s. fav is in cm/h, so it is multiplied
        // by 360000 (100 cm × 3600 s).
        const double r = pond[i] / dt;
        const bool boundary = cells.head_boundary(i);
        // All ponded water goes into the soil: a head boundary keeps its depth and books it.
        auto take_all = [&]() {
            if (boundary)
                booked[i] += pond[i] * area;
            else
                ov_empty_cell(pond, i);
        };

        // Holds only while every step so far has had supply at or below conductivity, because
        // iter_i_less_k then equals step - 1.
        if (st.iter_i_less_k[i] == step - 1 && r <= Ke) {
            // Still in the opening run of steps whose supply stays below the conductivity.
            st.fav[i] = r * 360000.0;
            st.infdep[i] += pond[i];
            take_all();
            st.iter_i_less_k[i] = step;
            st.surf[i] = theta_i;
        } else if (r < Ke) {
            if (st.no_wat_prof[i] == 1) {
                st.teta_n[i] = phi;
                st.no_wat_prof[i] = 0;
            } else if (st.no_wat_prof[i] == 2) {
                // The upper front has caught the lower one: merge the two profiles.
                const double tn = st.teta_n[i], v = st.vinf_n[i];
                // The merged moisture is the excess water of both profiles spread over the whole
                // depth F, above theta_i, capped at phi.
                st.teta_n[i] =
                    ((tn + phi - 2.0 * theta_i) * (F - v) + v * (tn - theta_i)) / F + theta_i;
                st.no_wat_prof[i] = 0;
                st.teta_n[i] = std::min(st.teta_n[i], phi);
            }
            // A negative total resets the cell to its initial state and empties the pond.
            if (pond[i] + F < 0.0) {
                st.infdep[i] = 0.0;
                st.vinf_n[i] = 0.0;
                take_all();
                st.surf[i] = theta_i;
                continue;
            }
            st.infdep[i] += pond[i];
            st.vinf_n[i] = st.infdep[i];
            st.fav[i] = r * 360000.0;
            st.teta_n[i] = redistribute(pw, i, st.teta_n[i], theta_i, phi, thr, K, psi, r,
                                        st.vinf_n[i], dt, false);
            st.iter_n[i] = step;
            st.surf[i] = st.teta_n[i];
            take_all();
        } else {
            // After redistribution, supply at conductivity starts a new front. The new front's
            // depth (F - v)/m is compared with the old profile's depth v/(teta_n - theta_i). If it
            // is shallower, the old profile drains without supply, and Green-Ampt uses only the
            // deficit above it and the new depth.
            if (st.iter_n[i] > 0 && st.no_wat_prof[i] != 1) {
                const double m = std::max(phi - st.teta_n[i], 1e-20);
                st.no_wat_prof[i] = 1;
                const double v = st.vinf_n[i];
                if ((F - v) / m < v / (st.teta_n[i] - theta_i)) {
                    // The new front is still above the old profile, which goes on without supply.
                    st.no_wat_prof[i] = 2;
                    st.teta_n[i] = redistribute(pw, i, st.teta_n[i], theta_i, phi, thr, K, psi, 0.0,
                                                v, dt, true);
                    D = phi - st.teta_n[i];
                    F = st.infdep[i] - v;
                }
            }
            // Green-Ampt rate over the step, explicit in time.
            const double a = K * dt - 2.0 * F;
            // a=K·dt-2F. With F=0 this is (K·dt+√(K²dt²+8K·dt·psi·D))/(2dt).
            double f = (a + std::sqrt(a * a + 8.0 * K * dt * (psi * D + F))) / (2.0 * dt);
            if (area_reduction) f *= area_redux[i];
            st.fav[i] = f * 360000.0;
            if (r <= f) {
                f = r;
                st.fav[i] = f * 360000.0;
                // Before ponding, the surface moves towards phi at dt/tp, where tp is a time to
                // ponding. A rate within 1e-6 of K uses 100000 s. Reaching phi records the ponding
                // step.
                if (st.iter_pond_1[i] == 0 && st.iter_n[i] == 0) {
                    // Before ponding the surface moisture moves towards saturation.
                    const double tp =
                        (f - K < 1e-6) ? 100000.0 : (phi - st.teta_n[i]) * K * psi / ((f - K) * f);
                    if (tp == 0.0)
                        st.teta_n[i] = phi;
                    else
                        st.teta_n[i] += (phi - st.teta_n[i]) * dt / tp;
                    if (st.teta_n[i] > phi) {
                        st.teta_n[i] = phi;
                        st.iter_pond_1[i] = step;
                    }
                }
                take_all();
            } else {
                if (boundary)
                    booked[i] += dt * f * area;
                else
                    ov_take_infiltration(pond, i, dt * f);
                // The first ponded step is recorded. Without an earlier redistribution the surface
                // saturates.
                if (st.iter_pond_1[i] == 0) {
                    st.iter_pond_1[i] = step;
                    if (st.iter_n[i] == 0) st.teta_n[i] = phi;
                }
            }
            st.infdep[i] += dt * f;
            if (st.no_wat_prof[i] == 1) st.teta_n[i] = phi;
            // With two fronts, the new saturated front is at the surface.
            st.surf[i] = st.no_wat_prof[i] == 2 ? phi : st.teta_n[i];
        }
    }
    if (cells.ov_boundary) *bound_in_total += sum_in_cell_order(booked, n);
}

double GAR_theta(int cell, int layer, int nlayers, const double* Ws1_L1, const double* Ws1_L2,
                 double top_layer_depth, const double* phi_map, double soil_moist_depth,
                 double mixing_layer_depth, const double* elevgw, const double* elev,
                 const double* layer_thickness, int water_table) {
    // T, M and X are depths in cm, divided by 100 for metres. layer_thickness is in m.
    const double T = top_layer_depth, M = soil_moist_depth, X = mixing_layer_depth;
    const double phi = phi_map[cell];
    double theta = 0.0;
    if (!water_table) {
        // Layer 1, and layer 2 when there are three layers or no lower store, read the upper store
        // over T. Other layers read the lower store over M - T.
        const bool top = layer == 1 || (layer == 2 && (nlayers == 3 || M - T < 1e-16));
        theta = top ? Ws1_L1[cell] / T : Ws1_L2[cell] / (M - T);
    } else {
        const double d = elev[cell] - elevgw[cell]; // depth to the water table, m
        // A table at or above the surface saturates the layer.
        if (d <= 1e-16) return phi;
        double w = 0.0;
        if (layer == 1) {
            // Layer 1 takes the X/T share of the upper store in m. If the mixing layer reaches
            // below the table, the submerged part adds (X/100 - d)·phi.
            w = (X / T) * Ws1_L1[cell] / 100.0;
            if (X / 100.0 > d) w -= (d - X / 100.0) * phi;
            theta = w / (X / 100.0);
        } else if (layer == 2 && (nlayers == 3 || T - X > 1e-16)) {
            w = (T - X) * Ws1_L1[cell] / T / 100.0;
            if (T / 100.0 > d) {
                if (X / 100.0 > d)
                    w = layer_thickness[2] * phi;
                else
                    w -= (d - T / 100.0) * phi;
            }
            theta = w / layer_thickness[2];
        } else {
            const double thickness = layer_thickness[layer];
            w = Ws1_L2[cell] / 100.0;
            // A table above the accounting depth saturates the part below it. A table above T
            // saturates the whole layer.
            if (M / 100.0 > d) {
                if (T / 100.0 > d)
                    w = thickness * phi;
                else
                    w -= (d - M / 100.0) * phi;
            }
            theta = w / thickness;
        }
    }
    // The message is printed, but theta is returned unchanged.
    if (theta > 1.0) std::fputs(soil_msg::kThetaAboveOne, stdout);
    return theta;
}
