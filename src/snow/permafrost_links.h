// Links between the permafrost heat model and the soil layers: the node maps built at start-up
// and the conductivity of a layer lowered by its ice. Called by the layered-soil reader,
// infiltration and soil-moisture steps when card PERMAFROST_GIPL or MULTI_LAYER_INFIL_GIPL is on.
// The permafrost model is not built yet: the maps are left empty and conductivities unchanged.
#pragma once

struct layered;
struct permalayered;

// Maps the permafrost nodes of `cell` onto the three soil layers and back.
void GIPL_node_linkage_to_multilayeredGA(int cell, int* permaf_mask, int* GIPL_soiltype,
                                         int* numcells, double** DZ, int** node_toGIPL,
                                         int** node_fromGIPL, permalayered* perma_soil,
                                         int* soiltype, layered* soil_layers, int inf_layered_soil);
// Conductivity K (cm/h) of soil layer `layer` (1..3) of `cell` lowered by the ice of its
// permafrost node.
double GIPLthermal_hydroconductivity_linkage_multiGA(int cell, int* soiltype, double** fr_lq_wat,
                                                     double** perma_tem, double K, int* permaf_mask,
                                                     int* GIPL_soiltype, int** node_fromGIPL,
                                                     permalayered* perma_soil, int layer);
