// Links between the permafrost heat model and the water models: the maps between permafrost
// nodes and Richards nodes or the three soil layers, the hydraulic conductivity lowered by
// frost, and the thawed saturated thickness of the aquifer under permafrost cells. Called by
// the Richards set-up and solver, the three-layer set-up and infiltration, and the groundwater
// solver, when card PERMAFROST_GIPL or MULTI_LAYER_INFIL_GIPL is on. Cells outside the
// permafrost mask are left alone.
#pragma once

class main_var_struct;
struct layered;
struct permalayered;
struct gipl_diag_file;

// Allocates the per-cell link arrays for `soil_nodes` soil nodes (Richards nodes, or the three
// layers); arrays that exist with at least that many nodes are kept.
void gipl_alloc_soil_links(main_var_struct* var, int soil_nodes);

// Both maps of one cell between its permafrost nodes and its Richards nodes (thicknesses in cm).
void GIPL_node_linkage_to_richards(int cell, const int* permaf_mask, const int* GIPL_soiltype,
                                   const int* richards_node_count, double** node_thickness_cm,
                                   int** node_toGIPL, int** node_fromGIPL,
                                   const permalayered* perma_soil);
// Both maps of one cell between its permafrost nodes and the three layers of its soil record
// (thicknesses in cm); writes "MOTRnode_linkage_GA.txt". 0, or -9 when that file cannot be
// written (the maps are built all the same).
int GIPL_node_linkage_to_multilayeredGA(int cell, const int* permaf_mask, const int* GIPL_soiltype,
                                        int** node_toGIPL, int** node_fromGIPL,
                                        const permalayered* perma_soil, const int* soiltype,
                                        const layered* soil_layers, gipl_diag_file* diag);
// The three-layer soil's set-up: GIPL_node_linkage_to_multilayeredGA for `cell` with the run's
// permafrost columns and its diagnostics, into the soil's node maps handed in.
int gipl_layer_link(main_var_struct* var, int cell, int** node_toGIPL, int** node_fromGIPL,
                    const int* soiltype, const layered* soil_layers);
// Lowers the relative conductivity K[cell][1..node_count[cell]] of one cell's Richards nodes
// by the frost of their permafrost nodes, keeping the given values in K_init and the liquid
// fractions in fr_lq_wat. No file is written (see the routine below).
void gipl_frozen_richards_k(int cell, double** fr_lq_wat, const double* const* perma_tem, double** K,
                            double** K_init, const int* node_count, const int* permaf_mask,
                            int** node_fromGIPL);
// The same, then writes "MOTRhydroCon_linkage.txt". 0, or -9 when that file cannot be written.
int GIPLthermal_hydroconductivity_linkage(int cell, double** fr_lq_wat, const double* const* perma_tem,
                                          double** K, double** K_init, int step,
                                          const int* node_count, const int* permaf_mask,
                                          const int* GIPL_soiltype, int** node_fromGIPL,
                                          const permalayered* perma_soil, gipl_diag_file* diag);
// The Richards columns' set-up: GIPLthermal_hydroconductivity_linkage for `cell` with the
// run's permafrost columns and its conductivity diagnostics, on the soil's arrays handed in.
int gipl_hydrocon_link(main_var_struct* var, int cell, double** fr_lq_wat, double** K,
                       double** K_init, const int* node_count, int** node_fromGIPL);
// gipl_hydrocon_diag_after_loop over the run's cells with its permafrost columns and
// diagnostics, on the soil's arrays handed in.
int gipl_hydrocon_diag_last(main_var_struct* var, double** fr_lq_wat, double** K,
                            double** K_init, const int* node_count, int** node_fromGIPL);
// Writes "MOTRhydroCon_linkage.txt" as a serial pass over the cells in order would have left it,
// after a loop that called gipl_frozen_richards_k for the permafrost cells; -9 when it cannot.
int gipl_hydrocon_diag_after_loop(int num_cells, const int* permaf_mask, double** fr_lq_wat,
                                  const double* const* perma_tem, double** K, double** K_init,
                                  const int* node_count, int** node_fromGIPL, gipl_diag_file* diag);
// Conductivity K (cm/h) of soil layer `layer` (1..3) of `cell` lowered by the frost of its
// permafrost node; stores the layer's liquid fraction.
double GIPLthermal_hydroconductivity_linkage_multiGA(int cell, const int* soiltype,
                                                     double** fr_lq_wat, const double* const* perma_tem,
                                                     double K, const int* permaf_mask,
                                                     const int* GIPL_soiltype, int** node_fromGIPL,
                                                     const permalayered* perma_soil, int layer);
// The liquid fraction of soil at temperature T (deg C): 1 at or above 0.
double gipl_liquid_fraction(double T);
// Conductivity K lowered to liquid fraction f, never above K (in K's units).
double gipl_frozen_k(double K, double f);
// Thawed saturated thickness (m) of the aquifer of every permafrost cell into extent[1..N],
// from heads and aquifer bottoms (m); writes "MOTR_GW_Transmissivity.txt". 0, or -9 when that
// file cannot be written (the thicknesses are computed all the same).
int Soil_thermal_GWTransmissivity_linkage(double* extent, const double* const* perma_tem,
                                          const double* ground_elev, const double* head,
                                          const double* bottom, int N, const int* permaf_mask,
                                          const int* GIPL_soiltype, const permalayered* perma_soil,
                                          gipl_diag_file* diag);
// The groundwater solver's hook (ctx: the run-state record): the thickness routine over the
// run's cells with the current heads.
void gipl_thaw_hook(void* ctx);
// The thawed saturated thickness of one column (nodes at depths D[1..n], temperatures T).
double gipl_thawed_thickness(const double* D, const double* T, int n, double ground, double head,
                             double bottom);
