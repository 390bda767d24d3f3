/*
 * Couples the permafrost column temperatures to the soil-water and groundwater models. The node
 * linkages map each permafrost node to a Richards node or to one of three Green-Ampt layers and
 * back. The conductivity linkages then read a node temperature through node_fromGIPL, turn it into
 * a liquid fraction and lower the hydraulic conductivity toward 0.01, so node_fromGIPL must be
 * filled first. The thaw linkage sums, per column, the thawed thickness below the groundwater head
 * and above the bottom elevation. Most entry points commit a diagnostic file holding lines only
 * for cell 45, and return -9 when that file cannot be written.
 */
#include "snow/permafrost_links.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/run_state.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_soil.h"
#include "snow/snow_messages.h"
#include "snow/snow_state.h"
#include "soil/layered.h"
#include "soil/richards_setup.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_view.h"

namespace {

// psi in gipl_liquid_fraction is the integer part of 1.22 times the temperature, taken as a
// magnitude.
constexpr double kSuction = 1.22; // psi per deg C below 0
constexpr double kCurve = 0.7;
constexpr double kExponent = 0.6667;
// The conductivity a node with no liquid water falls to, unless K is already lower.
constexpr double kFrozenLimit = 0.01; // in the units of the conductivity given
// A node warmer than this counts as thawed in the thickness sum.
constexpr double kThawed = -0.06;     // deg C
// The one cell whose values the diagnostic files record.
constexpr int kDiagCell = 45;
constexpr const char* kHydroConFile = "MOTRhydroCon_linkage.txt";
constexpr const char* kTransFile = "MOTR_GW_Transmissivity.txt";
constexpr const char* kGaFile = "MOTRnode_linkage_GA.txt";
constexpr const char kSeparator[] = "next next next next @@@@@@@@@@@@@@@@@@@@@@@@@ \n";
static_assert(sizeof kSeparator - 1 == 47);

// With no mask, every cell counts as outside permafrost, so each routine leaves it alone.
bool permafrost_cell(const int* permaf_mask, int cell) {
    return permaf_mask != nullptr && permaf_mask[cell] > 0;
}

void hydrocon_lines(gipl_diag_file& d, int cell, double** fr_lq_wat, const double* const* perma_tem,
                    double** K, double** K_init, const int* node_count, int** node_fromGIPL) {
    // One line per Richards node: its index, the permafrost node it reads, the conductivity before
    // and after, the liquid fraction and that node's temperature.
    for (int k = 1; k <= node_count[cell]; ++k) {
        const int j = node_fromGIPL[cell][k];
        gipl_diag_printf(d, " %d   %d   %lf   %lf   %lf   %lf \n", k, j, K_init[cell][k],
                         K[cell][k], fr_lq_wat[cell][k], perma_tem[cell][j]);
    }
}

} // namespace

void gipl_alloc_soil_links(main_var_struct* var, int soil_nodes) {
    const soil_state& so = *soil_view(var);
    // At least 3 nodes, one per Green-Ampt layer; nothing is reallocated when the present arrays
    // already hold m nodes.
    const int m = std::max(soil_nodes, 3);
    if (m <= so.gipl_link_nodes && so.fr_lq_wat != nullptr) return;
    rich_alloc_gipl_links(var, m);
}

void GIPL_node_linkage_to_richards(int cell, const int* permaf_mask, const int* GIPL_soiltype,
                                   const int* richards_node_count, double** node_thickness_cm,
                                   int** node_toGIPL, int** node_fromGIPL,
                                   const permalayered* perma_soil) {
    if (!permafrost_cell(permaf_mask, cell)) return;
    const permalayered& p = *perma_soil;
    const int t = GIPL_soiltype[cell];
    const int n = p.Dn_nums[t], R = richards_node_count[cell];
    const double* D = p.Depth[t];
    const double* dz = node_thickness_cm[cell];
    // Each permafrost node takes the first Richards node whose top (thicknesses turned from cm to
    // m) lies at or below it, else the last node. For example, thicknesses of 10, 20 and 30 cm
    // have tops at 0, 0.1 and 0.3 m, so depth 0 maps to node 1, 0.05 m to node 2 and 0.5 m to node
    // 3.
    for (int j = 1; j <= n; ++j) {
        int found = R;
        double top = 0.0;
        for (int k = 1; k <= R; ++k) {
            if (top >= D[j]) {
                found = k;
                break;
            }
            top += dz[k] / 100.0;
        }
        node_toGIPL[cell][j] = found;
    }
    // Each Richards node takes the first permafrost node at or below its bottom, else the deepest
    // node. With the thicknesses above and depths 0, 0.2, 0.5 and 1 m, the bottoms 0.1, 0.3 and
    // 0.6 m map to nodes 2, 3 and 4.
    double bottom = 0.0;
    for (int k = 1; k <= R; ++k) {
        bottom += dz[k] / 100.0;
        int found = n;
        for (int j = 1; j <= n; ++j)
            if (D[j] >= bottom) {
                found = j;
                break;
            }
        node_fromGIPL[cell][k] = found;
    }
}

int GIPL_node_linkage_to_multilayeredGA(int cell, const int* permaf_mask, const int* GIPL_soiltype,
                                        int** node_toGIPL, int** node_fromGIPL,
                                        const permalayered* perma_soil, const int* soiltype,
                                        const layered* soil_layers, gipl_diag_file* diag) {
    if (!permafrost_cell(permaf_mask, cell)) return 0;
    const permalayered& p = *perma_soil;
    const int t = GIPL_soiltype[cell];
    const int n = p.Dn_nums[t];
    const double* D = p.Depth[t];
    const layered& s = soil_layers[soiltype[cell]];
    // Only the top three layers are linked; their thicknesses are turned from cm to m to match the
    // node depths.
    const double t1 = ly(s, LY_THICKNESS, 1) / 100.0, t2 = ly(s, LY_THICKNESS, 2) / 100.0,
                 t3 = ly(s, LY_THICKNESS, 3) / 100.0;
    int* to = node_toGIPL[cell];
    int* from = node_fromGIPL[cell];

    // Node to layer.
    double bound = t1;
    int open = 1; // the layer still open: 1, 2, or 3 once both upper layers closed
    for (int j = 1; j <= n; ++j) {
        // A layer closes at the node whose successor lies below the layer's bottom, and layer 3
        // never closes. For example, t1 0.1, t2 0.2 and depths 0, 0.05, 0.2, 0.4 give layers 1, 1,
        // 2, 3.
        const bool next_passes = j < n && D[j + 1] > bound;
        if (open == 1 && D[j] < bound) {
            to[j] = 1;
            if (next_passes) {
                open = 2;
                bound += t2;
            }
        } else if (open == 2 && D[j] < bound) {
            to[j] = 2;
            if (next_passes) open = 3;
        } else {
            // A node at or below the open layer's bottom goes to layer 3, even while layer 1 is
            // still open.
            to[j] = 3;
        }
    }

    // Layer to node.
    from[1] = from[2] = from[3] = 0;
    // The second walk picks one node per layer: for layer 1 its last node, for layer 2 the middle
    // between layer 1's last node and its own last, for layer 3 its last node above the layer 3
    // bottom or else the middle of the rest.
    bound = t1;
    open = 1;
    int prev = 0;
    for (int j = 1; j <= n; ++j) {
        const bool last = j == n;
        const bool next_passes = !last && D[j + 1] > bound;
        if (open == 1 && D[j] < bound) {
            if (last) {
                // If the column never leaves layer 1, all three layers read the middle node, n /
                // 2.
                from[1] = from[2] = from[3] = n / 2;
                break;
            }
            if (next_passes) {
                from[1] = j;
                bound += t2;
                prev = j;
                open = 2;
            }
        } else if (open == 2 && D[j] < bound) {
            // Integer halving rounds toward the upper node; in the example above, prev 2 and j 3
            // give 2.
            const int mid = prev + (j - prev) / 2;
            if (last) {
                from[2] = from[3] = mid;
                break;
            }
            if (next_passes) {
                from[2] = mid;
                bound += t3;
                prev = j;
                open = 3;
            }
        } else {
            if (last) {
                // In the example above, prev 3 and n 4 give 3, so the layers read nodes 2, 2 and
                // 3.
                from[3] = prev + (n - prev) / 2;
                break;
            }
            if (next_passes) {
                from[3] = j;
                break;
            }
        }
    }
    // A layer the walk left without a node (a column starting below it, or a node exactly on
    // its bottom) follows the layer above it, the top layer the surface node.
    for (int k = 1; k <= 3; ++k)
        if (from[k] < 1) from[k] = k == 1 ? 1 : from[k - 1];

    gipl_diag_file& d = *diag;
    gipl_diag_begin(d);
    // The node-to-layer lines are written only for cell 45, but the separator is appended for
    // every permafrost cell.
    if (cell == kDiagCell) {
        for (int j = 1; j <= n; ++j)
            gipl_diag_printf(d, "%d   %d \n", j, to[j]);
        gipl_diag_printf(d, "%d   %d  %d\n", from[1], from[2], from[3]);
    }
    d.next += kSeparator;
    return gipl_diag_commit(d, kGaFile, snow_msg::kPermaLinkGaNoOpen) ? 0 : -9;
}

double gipl_liquid_fraction(double T) {
    if (T >= 0.0) return 1.0;
    // The suction takes the integer part of 1.22 T: the first 0.82 deg C below 0 keep their
    // conductivity.
    const double psi = std::fabs(std::trunc(kSuction * T));
    // For example, T = -1 gives psi 1 and a fraction of about 0.77, and T = -2 gives psi 2 and
    // about 0.49.
    return std::pow(1.0 / (1.0 + (kCurve * psi) * (kCurve * psi)), kExponent);
}

double gipl_frozen_k(double K, double f) {
    // A conductivity not above 0, or a fully liquid node, keeps K unchanged.
    if (!(K > 0.0) || f >= 1.0) return K;
    // A log-linear blend of K and 0.01 by the fraction, capped at K: K = 1 with f = 0.5 gives 0.1,
    // and f = 0 gives 0.01.
    return std::min(K, std::exp(f * std::log(K) + (1.0 - f) * std::log(kFrozenLimit)));
}

void gipl_frozen_richards_k(int cell, double** fr_lq_wat, const double* const* perma_tem,
                            double** K, double** K_init, const int* node_count,
                            const int* permaf_mask, int** node_fromGIPL) {
    if (!permafrost_cell(permaf_mask, cell)) return;
    for (int k = 1; k <= node_count[cell]; ++k) {
        // K_init takes K as it stands before this call lowers it.
        K_init[cell][k] = K[cell][k];
        const double f = gipl_liquid_fraction(perma_tem[cell][node_fromGIPL[cell][k]]);
        fr_lq_wat[cell][k] = f;
        K[cell][k] = gipl_frozen_k(K_init[cell][k], f);
    }
}

int GIPLthermal_hydroconductivity_linkage(int cell, double** fr_lq_wat,
                                          const double* const* perma_tem, double** K,
                                          double** K_init, int /*step*/, const int* node_count,
                                          const int* permaf_mask, const int* /*GIPL_soiltype*/,
                                          int** node_fromGIPL, const permalayered* /*perma_soil*/,
                                          gipl_diag_file* diag) {
    if (!permafrost_cell(permaf_mask, cell)) return 0;
    gipl_frozen_richards_k(cell, fr_lq_wat, perma_tem, K, K_init, node_count, permaf_mask,
                           node_fromGIPL);
    // The diagnostic is committed for every permafrost cell, but only cell 45 adds lines.
    gipl_diag_begin(*diag);
    if (cell == kDiagCell)
        hydrocon_lines(*diag, cell, fr_lq_wat, perma_tem, K, K_init, node_count, node_fromGIPL);
    return gipl_diag_commit(*diag, kHydroConFile, snow_msg::kPermaHydroConNoOpen) ? 0 : -9;
}

int gipl_hydrocon_diag_after_loop(int num_cells, const int* permaf_mask, double** fr_lq_wat,
                                  const double* const* perma_tem, double** K, double** K_init,
                                  const int* node_count, int** node_fromGIPL,
                                  gipl_diag_file* diag) {
    int last = 0;
    // Only the highest-numbered permafrost cell is looked at, and its lines are written only when
    // that cell is 45.
    for (int i = num_cells; i >= 1 && last == 0; --i)
        if (permafrost_cell(permaf_mask, i)) last = i;
    if (last == 0) return 0;
    gipl_diag_begin(*diag);
    if (last == kDiagCell)
        hydrocon_lines(*diag, last, fr_lq_wat, perma_tem, K, K_init, node_count, node_fromGIPL);
    return gipl_diag_commit(*diag, kHydroConFile, snow_msg::kPermaHydroConNoOpen) ? 0 : -9;
}

double GIPLthermal_hydroconductivity_linkage_multiGA(
    int cell, const int* /*soiltype*/, double** fr_lq_wat, const double* const* perma_tem, double K,
    const int* permaf_mask, const int* /*GIPL_soiltype*/, int** node_fromGIPL,
    const permalayered* /*perma_soil*/, int layer) {
    // Unlike the Richards version, this leaves the stored K untouched and returns the lowered
    // value for one Green-Ampt layer.
    if (!permafrost_cell(permaf_mask, cell)) return K;
    const double f = gipl_liquid_fraction(perma_tem[cell][node_fromGIPL[cell][layer]]);
    fr_lq_wat[cell][layer] = f;
    return gipl_frozen_k(K, f);
}

double gipl_thawed_thickness(const double* D, const double* T, int n, double ground, double head,
                             double bottom) {
    double extent = 0.0;
    // The surface stands for a thawed node at 0 deg C above node 1.
    double prev_D = 0.0, prev_z = ground, prev_T = 0.0;
    bool prev_frozen = false;
    for (int j = 1; j <= n; ++j) {
        const double z = ground - D[j];
        const double length = D[j] - prev_D;
        // A depth above the previous one only prints a message, and the walk goes on.
        if (length < 0.0) std::puts(snow_msg::kPermaSomethingWrong);
        // Each node closes the segment from the node above it (or from the surface) down to
        // itself; a frozen node adds nothing.
        if (T[j] > kThawed) {
            // Below a frozen node only the part under the -0.06 deg C crossing is thawed.
            double p = prev_frozen ? length * (T[j] - kThawed) / (T[j] - prev_T) : length;
            // For example, a 1 m segment from -1 deg C down to 0.94 deg C counts 1.0 / 1.94, about
            // 0.52 m.
            p = std::max(p, 0.0);
            // The segment counts only when the head reaches its top elevation; where the bottom
            // elevation cuts through it, only the part above the bottom counts.
            if (head >= prev_z) {
                if (bottom <= z)
                    extent += p;
                else if (bottom < prev_z)
                    extent += std::max(p - (bottom - z), 0.0);
            }
            prev_frozen = false;
        } else {
            prev_frozen = true;
        }
        // The walk ends at the first node below the bottom elevation, after that node's segment
        // has been counted.
        if (z < bottom) break;
        prev_D = D[j];
        prev_z = z;
        prev_T = T[j];
    }
    return extent;
}

int Soil_thermal_GWTransmissivity_linkage(double* extent, const double* const* perma_tem,
                                          const double* ground_elev, const double* head,
                                          const double* bottom, int N, const int* permaf_mask,
                                          const int* GIPL_soiltype, const permalayered* perma_soil,
                                          gipl_diag_file* diag) {
    const permalayered& p = *perma_soil;
    for (int i = 1; i <= N; ++i) {
        // Cells outside permafrost keep whatever extent they held before.
        if (!permafrost_cell(permaf_mask, i)) continue;
        const int t = GIPL_soiltype[i];
        extent[i] = gipl_thawed_thickness(p.Depth[t], perma_tem[i], p.Dn_nums[t], ground_elev[i],
                                          head[i], bottom[i]);
    }
    gipl_diag_begin(*diag);
    // The diagnostic line gives cell 45's thawed thickness and its head minus bottom elevation.
    if (N >= kDiagCell && permafrost_cell(permaf_mask, kDiagCell))
        gipl_diag_printf(*diag, " %lf  %lf \n", extent[kDiagCell],
                         head[kDiagCell] - bottom[kDiagCell]);
    return gipl_diag_commit(*diag, kTransFile, snow_msg::kPermaTransNoOpen) ? 0 : -9;
}

void gipl_thaw_hook(void* ctx) {
    // ctx must be the run's main_var_struct; the head and bottom elevations come from its
    // subsurface state.
    main_var_struct* var = static_cast<main_var_struct*>(ctx);
    snow_state& sn = *var->snow;
    const subsurface_state& su = *subsurface_view(var);
    Soil_thermal_GWTransmissivity_linkage(
        sn.extent_GIPLgw, sn.perma_tem, var->elev, su.elevgw, su.bottom_elev, var->num_cells,
        sn.permaf_mask, sn.GIPL_soiltype, &sn.perma_soil, &var->snow->gipl_trans_diag);
}

int gipl_hydrocon_link(main_var_struct* var, int cell, double** fr_lq_wat, double** K,
                       double** K_init, const int* node_count, int** node_fromGIPL) {
    // Supplies the permafrost temperatures, mask, types and the conductivity diagnostic file from
    // the run's snow state.
    snow_state& sn = *var->snow;
    return GIPLthermal_hydroconductivity_linkage(
        cell, fr_lq_wat, sn.perma_tem, K, K_init, sn.gipl_step_count, node_count, sn.permaf_mask,
        sn.GIPL_soiltype, node_fromGIPL, &sn.perma_soil, &sn.gipl_hydrocon_diag);
}

int gipl_hydrocon_diag_last(main_var_struct* var, double** fr_lq_wat, double** K, double** K_init,
                            const int* node_count, int** node_fromGIPL) {
    snow_state& sn = *var->snow;
    return gipl_hydrocon_diag_after_loop(var->num_cells, sn.permaf_mask, fr_lq_wat, sn.perma_tem, K,
                                         K_init, node_count, node_fromGIPL, &sn.gipl_hydrocon_diag);
}

int gipl_layer_link(main_var_struct* var, int cell, int** node_toGIPL, int** node_fromGIPL,
                    const int* soiltype, const layered* soil_layers) {
    // Supplies the permafrost state and the Green-Ampt diagnostic file from the run's snow state.
    snow_state& sn = *var->snow;
    return GIPL_node_linkage_to_multilayeredGA(cell, sn.permaf_mask, sn.GIPL_soiltype, node_toGIPL,
                                               node_fromGIPL, &sn.perma_soil, soiltype, soil_layers,
                                               &sn.gipl_ga_diag);
}
