// Start-up of the overland constituents: the contaminant table of the mapping table, the
// per-constituent arrays grown by kind (contaminants first), and the start-of-run conversion
// of rates and loads with the initial masses. Called by the project reader's reading order
// (Read_Overland_Contaminants) and the per-run driver (init_ov_constituent_mb).
#pragma once

#include <string>

#include "quality/constituents.h"

class main_var_struct;

// Reads the CONTAMINANT_TRANSPORT table of mapping-table `file` into the contaminant rows of
// the eight column arrays, precip_conc and water_soil_partition_coef; sets num_contaminants
// and the descriptions and output names. True when the table was read whole; errors 64, 65
// and 69 through the error record.
bool ReadContaminantMasterTable(main_var_struct* var, const std::string& file);
// Gives n contaminants their rows in the eight arrays the table's columns fill (dispersion,
// decay, uptake, mass load, groundwater concentration, initial concentration, partition,
// surface-soil concentration), in precip_conc and in water_soil_partition_coef; all 0.
void con_add_contaminant_rows(main_var_struct* var, int n);
// Grows every per-constituent array by n constituents of `kind` (contaminants: the table has
// already given its own arrays their rows; nutrients: the nine species, and the four soil-only
// slots with soil transport). The per-cell work vectors are made on the first call.
void malloc_basic_constituents(main_var_struct* var, int n, con_type kind);
// The start-of-run top-layer mass (g) of a soil concentration `conc` (mg/kg of solids) in a
// layer of `thickness` m and `porosity`, under a cell of `area` m2 (solids of 2.65 g/cm3).
double con_top_layer_mass(double conc, double porosity, double thickness, double area);
// Refuses, naming the cards, soil constituents under an infiltration method without
// constituent layers or without overland constituents, and sediment-attached constituents
// without soil constituents, erosion and overland constituents.
void con_check_cards(main_var_struct* var);
// The soil layering of soil constituents (layer count, mixing and top-layer depths, the THETA
// and THETAS work matrices) and the sediment volume arrays of sediment-attached constituents,
// before the first constituents are added.
void con_soil_setup(main_var_struct* var);
// Start-up, in the project reader's reading order: the contaminant parameters and arrays.
void Read_Overland_Contaminants(main_var_struct* var);
// Start-up: the initial constituent masses.
void init_ov_constituent_mb(main_var_struct* var);
// The channel's set-up switches the channel constituent transport (on for sediment routed as
// constituents).
void quality_set_chan_con_trans(main_var_struct* var, int on);
// The nutrient start-up: the nutrient species are carried as constituents, so the overland and
// channel-network constituent transport is on.
void quality_carry_nutrients_as_constituents(main_var_struct* var);
