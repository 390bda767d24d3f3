// The state quality owns: the constituents (kinds, concentrations and masses overland, in the
// soil and in the channels and lakes, with their totals), sediment overland and in the channels,
// nutrients, and the constituent clocks. The run-state record holds it as `var->quality`; only
// the code that reads it includes this header. Arrays are owning 1-based arrays, freed with the
// state (also when a run stops early).
#pragma once

#include <memory>

#include "framework/process_clock.h"
#include "framework/fixed_array.h"
#include "framework/owned.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "quality/constituents.h"
#include "quality/nutrients.h"
#include "quality/sediment.h"
#include "quality/soil_column.h"
#include "quality/transport_modules.h"

struct quality_state {
    // Gives the per-constituent totals their diagnostic names (reported with a bad index).
    quality_state();
    // ---- Clocks ----
    // the clock of channel constituent transport (follows the channel clock)
    process_clock chan_con_clock;
    // the clock of channel constituent decay (follows the channel clock with the contaminant table)
    process_clock chan_decay_clock;
    // the clock of channel-groundwater constituent exchange (follows the channel clock)
    process_clock chan_gw_clock;
    // the clock of channel nutrient kinetics (follows the channel clock with nutrients)
    process_clock chan_kinetics_clock;
    // the clock of channel constituents at the outlet (follows the channel clock)
    process_clock chan_outlet_clock;
    // the clock of constituent decay (follows the overland clock with the contaminant table)
    process_clock decay_clock;
    // the clock of constituents infiltrating (follows the infiltration clock)
    process_clock inf_src_clock;
    // the clock of overland nutrient kinetics
    process_clock kinetics_clock;
    // the clock of constituents from the overland into the channels
    process_clock ov_chan_src_clock;
    // the clock of overland constituent transport (follows the overland clock)
    process_clock ov_con_clock;
    // the clock of constituents leaving the overland
    process_clock ov_exit_clock;
    // the clock of constituents in rain (follows the overland clock)
    process_clock precip_src_clock;
    // the clock of soil-column constituents
    process_clock soil_con_clock;
    // the clock of soil-surface constituent exchange
    process_clock soil_interact_clock;
    // the clock of soil nutrient kinetics
    process_clock soil_kinetics_clock;
    // the clock of constituent uptake (follows the overland clock with the contaminant table)
    process_clock uptake_clock;

    // overland constituent mass [constituent][cell]; precipitation, infiltration and the other
    // source terms add to it
    flex_array_2d<double> ov_mass{0};
    fixed_array_1d<double> cell_conc_num;      // vector
    fixed_array_1d<double> q_cell_point;       // vector
    flex_array_1d<double> precip_conc{0};      // per-constituent array
    fixed_array_1d<double> ov_disp_coef_all;   // vector
    fixed_array_1d<double> ov_decay_coef_all;  // vector
    fixed_array_1d<double> ov_uptake_coef_all; // vector
    fixed_array_1d<double> ov_cell_mass_all;   // vector
    flex_array_1d<double> OV_MASS_INIT{0};     // per-constituent array
    flex_array_1d<double> OV_MASS_FINAL{0};    // per-constituent array
    flex_array_1d<double> OV_MASS_OUT{0};      // per-constituent array
    flex_array_1d<double> OV_QLAT_MASS{0};     // per-constituent array
    flex_array_1d<double> OV_MASS_DECAY{0};    // per-constituent array
    flex_array_1d<double> OV_POINT_MASS{0};    // per-constituent array
    flex_array_1d<double> OV_EXFIL_MASS{0};    // per-constituent array
    flex_array_1d<double> OV_PRECIP_MASS{0};   // per-constituent array
    flex_array_1d<double> OV_INFIL_MASS{0};    // per-constituent array
    // run total per constituent of mass infiltrated from the surface into the soil (kg)
    flex_array_1d<double> SOIL_INFIL_MASS{0};
    flex_array_1d<double> OV_LAND_MASS{0};       // per-constituent array
    flex_array_1d<double> OV_LAND_MASS_INIT{0};  // per-constituent array
    flex_array_1d<double> OV_LAND_MASS_FINAL{0}; // per-constituent array
    flex_array_1d<double> OV_UPTAKE_MASS{0};     // per-constituent array
    // run total per constituent of the signed soil-surface exchange mass (kg)
    flex_array_1d<double> SOIL_EXCHANGE_MASS{0};
    // run total per constituent of nutrient-kinetics mass gained overland (kg; sum of
    // ov_kvl_dmt_in)
    flex_array_1d<double> OV_KVL_MASS_IN{0};
    // run total per constituent of nutrient-kinetics mass lost overland (kg; sum of ov_kvl_dmt_out)
    flex_array_1d<double> OV_KVL_MASS_OUT{0};
    flex_array_1d<double> event_ov_mass_init{0};  // per-constituent array
    flex_array_1d<double> event_ov_decay_mass{0}; // per-constituent array
    // event total per constituent of nutrient-kinetics mass lost overland (kg); an output of the
    // event balance of nutrient constituents
    flex_array_1d<double> event_ov_kvl_mass_out{0};
    // event total per constituent of nutrient-kinetics mass gained overland (kg); an input of the
    // event balance
    flex_array_1d<double> event_ov_kvl_mass_in{0};
    flex_array_1d<double> event_ov_uptake_mass{0}; // per-constituent array
    // event total per constituent of mass moved from the surface into the soil by soil-surface
    // exchange (kg; negative exchange)
    flex_array_1d<double> event_ov_to_soil_mass{0};
    // event total per constituent of mass moved from the soil to the surface by soil-surface
    // exchange (kg; positive exchange)
    flex_array_1d<double> event_soil_to_ov_mass{0};
    flex_array_1d<double> event_ov_infil_mass{0}; // per-constituent array
    // event total per constituent of mass infiltrated into the soil (kg); an input of the soil
    // event balance
    flex_array_1d<double> event_soil_infil_mass{0};
    flex_array_1d<double> event_ov_exfil_mass{0};  // per-constituent array
    flex_array_1d<double> event_ov_qlat_mass{0};   // per-constituent array
    flex_array_1d<double> event_ov_mass_out{0};    // per-constituent array
    flex_array_1d<double> event_ov_point_mass{0};  // per-constituent array
    flex_array_1d<double> event_ov_precip_mass{0}; // per-constituent array
    flex_array_1d<double> event_ov_land_mass{0};   // per-constituent array
    flex_array_1d<double> event_ov_neg_mass{0};    // per-constituent array
    // run total per constituent of the negative overland mass the transport cut off (kg): mass
    // the balances count as created
    flex_array_1d<double> OV_NEG_MASS{0};
    // run total per constituent of the negative attached overland mass cut off that the soil's
    // top layer could not cover (kg): mass the whole-watershed balance counts as created
    flex_array_1d<double> OV_SED_NEG_MASS{0};
    flex_array_1d<double> ov_out_dmt{0};           // per-constituent array
    flex_array_1d<double> ov_point_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_decay_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_infil_dmt{0};         // per-constituent array
    flex_array_1d<double> ov_qlat_dmt{0};          // per-constituent array
    flex_array_1d<double> ov_uptake_dmt{0};        // per-constituent array
    flex_array_1d<double> ov_kvl_dmt{0};           // per-constituent array
    flex_array_1d<double> ov_kvl_dmt_in{0};        // per-constituent array
    flex_array_1d<double> ov_kvl_dmt_out{0};       // per-constituent array
    flex_array_1d<double> ov_precip_dmt{0};        // per-constituent array
    fixed_array_1d<double> ov_precip_vol;          // vector
    // constituent mass added by precipitation [constituent][cell], accumulated
    flex_array_2d<double> precip_mass{0};
    // constituent mass in the whole soil column [constituent][cell] (sum of soil_mass over the
    // layers)
    flex_array_2d<double> soil_column_mass{0};
    flex_array_1d<double> ov_exit_mass{0};          // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_DECAY{0};     // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_INIT{0};      // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_FINAL{0};     // per-constituent array
    flex_array_1d<double> GLOBAL_POINT_SOURCE{0};   // per-constituent array
    flex_array_1d<double> GLOBAL_MASS_OUT{0};       // per-constituent array
    flex_array_1d<double> GLOBAL_GW_MASS{0};        // per-constituent array
    flex_array_1d<double> GLOBAL_PRECIP_MASS{0};    // per-constituent array
    // whole-model total per constituent of nutrient-kinetics mass gained (kg)
    flex_array_1d<double> GLOBAL_KVL_MASS_IN{0};
    // whole-model total per constituent of nutrient-kinetics mass lost (kg)
    flex_array_1d<double> GLOBAL_KVL_MASS_OUT{0};
    flex_array_1d<con_type> constituent_type{0}; // per-constituent array
    // number of constituents (contaminants, plus sediment classes when sediment-bound contaminants
    // are on)
    int num_constituents = 0;
    fixed_array_1d<double> conc_ov_cell;      // vector
    fixed_array_1d<double> mass_ov_cell;      // vector
    fixed_array_1d<double> disp_coef_ov_cell; // vector
    fixed_array_1d<double> source_ov_cell;    // vector
    // ---- Overland constituents: the contaminant table's columns and the pending sources ----
    // [constituent][cell] dispersion coefficient (m2/s; table column 1)
    flex_array_2d<double> ov_disp_coef_grid{0};
    // [contaminant][cell] first-order decay coefficient, per day as read, per second once the
    // run starts (column 2)
    flex_array_2d<double> ov_decay_coef_grid{0};
    // [contaminant][cell] uptake coefficient between surface soil and runoff, per day as read,
    // per second once the run starts (column 3)
    flex_array_2d<double> ov_uptake_coef_grid{0};
    flex_array_2d<double> cell_partition_coef{0}; // [constituent][cell] soil-water partition (7)
    // [constituent][cell] surface-soil concentration that runoff takes up without soil transport
    // (column 8)
    flex_array_2d<double> soil_surface_conc{0};
    flex_array_2d<double> soil_decay_coef{0}; // [constituent][cell] soil decay per second
    // Pending stores [constituent][cell] (g), released into the cells by the transport step:
    // infiltration and decay remove mass, uptake is signed (positive into the water), the
    // channel exchange removes mass when positive, the nutrient kinetics are signed.
    flex_array_2d<double> ov_infil_src{0};
    flex_array_2d<double> ov_decay_src{0};
    flex_array_2d<double> ov_uptake_src{0};
    flex_array_2d<double> ov_qlat_src{0};
    flex_array_2d<double> ov_kvl_src{0};
    flex_array_1d<double> ov_exfil_dmt{0}; // exfiltration mass released in the last step (g)
    // Intervals (s) over which each source gathered its store at its last firing; the release
    // spreads a store over this interval.
    double precip_src_dt = 0.0;
    double inf_src_dt = 0.0;
    double uptake_dt = 0.0;
    double decay_dt = 0.0;
    double ov_exit_dt = 0.0;
    double ov_chan_src_dt = 0.0;
    double kinetics_dt = 0.0;      // days
    double soil_interact_dt = 0.0; // days
    // work vectors of the overland transport passes (per cell)
    fixed_array_1d<double> ov_con_work[6];
    // the water depth of each cell where the transport step starts and between its two passes
    fixed_array_1d<double> ov_con_depth[2];
    // which direction the overland transport sweeps first: 1 north-south, 2 west-east
    int ov_con_sweep_order = 1;
    // 1 once the contaminant master table has been read; guards the decay and uptake source terms
    int contam_table = 0;
    // number of soil layers used by soil constituent transport (third index of soil_mass)
    int con_soil_layers = 0;
    // run total per constituent of mass leaving the soil (kg)
    flex_array_1d<double> SOIL_MASS_OUT{0};
    // run total per constituent of mass entering the soil from other sources (kg)
    flex_array_1d<double> SOIL_MASS_IN{0};
    // event total per constituent of mass entering the soil from other sources (kg)
    flex_array_1d<double> event_soil_mass_in{0};
    // event total per constituent of mass leaving the soil (kg)
    flex_array_1d<double> event_soil_mass_out{0};
    // run total per constituent of mass decayed in the soil (kg)
    flex_array_1d<double> SOIL_MASS_DECAY{0};
    // event total per constituent of mass decayed in the soil (kg)
    flex_array_1d<double> event_soil_decay_mass{0};
    // soil mass per constituent at the end of the event (kg)
    flex_array_1d<double> event_soil_mass_final{0};
    // soil mass per constituent at the start of the event (kg)
    flex_array_1d<double> event_soil_mass_init{0};
    // soil decay mass per constituent in the last soil step (added to the event and run totals,
    // then zeroed)
    flex_array_1d<double> soil_decay_dmt{0};
    // mass leaving the soil per constituent in the last soil step
    flex_array_1d<double> soil_out_dmt{0};
    // mass entering the soil per constituent in the last soil step
    flex_array_1d<double> soil_in_dmt{0};
    flex_array_1d<double> water_soil_partition_coef{0}; // per-constituent array
    // mass infiltrated into the soil [constituent][cell] in the last step
    flex_array_2d<double> soil_infil_dmt{0};
    // signed soil-surface exchange mass [constituent][cell] in the last step (positive towards the
    // surface)
    flex_array_2d<double> soil_exchange_dmt{0};
    // constituent mass in the soil [constituent][cell][layer]
    flex_array_3d<double> soil_mass{0, 0};
    // constituent concentration in the soil [constituent][cell][layer]
    flex_array_3d<double> soil_conc{0, 0};
    // the volumes each cell eroded and deposited over the last erosion step [cell][sediment
    // class] (class 0 the cell total), kept until the step's booking or the sediment-bound
    // constituents take them
    fixed_array_2d<double> ov_sed_vol_eroded;
    fixed_array_2d<double> ov_sed_vol_deposited;
    fixed_array_2d<double> ov_sed_vol_qsx;  // [cell][sediment class] matrix
    fixed_array_2d<double> ov_sed_vol_qsy;  // [cell][sediment class] matrix
    fixed_array_2d<double> ov_sed_vol_susp; // [cell][sediment class] matrix
    fixed_array_2d<double> ov_vol_sed_susp; // matrix
    // [constituent][cell] constituent mass attached to suspended sediment
    flex_array_2d<double> sed_bound_suspended_mass{0};
    // [constituent][cell] constituent mass attached to settled sediment; element 0 of each row
    // holds the basin total
    flex_array_2d<double> sed_bound_settled_mass{0};
    // [constituent][cell][sediment class] constituent concentration attached to suspended sediment;
    // cleared at event start
    flex_array_3d<double> sed_bound_conc{0, 0};

    fixed_array_2d<double> q_node_mass;              // [constituent][channel node] matrix
    fixed_array_2d<double> conc_qlat;                // [constituent][channel node] matrix
    fixed_array_2d<double> chan_qlat_mass;           // [constituent][channel node] matrix
    fixed_array_2d<double> chan_kvl_source;          // [constituent][channel node] matrix
    fixed_array_1d<double> chan_kvl_dmt;             // vector
    fixed_array_1d<double> chan_kvl_dmt_in;          // vector; allocation name "chan_kvl_dmt"
    fixed_array_1d<double> chan_kvl_dmt_out;         // vector; allocation name "chan_kvl_dmt"
    fixed_array_2d<double> qriv_mass;                // [constituent][channel node] matrix
    fixed_array_2d<double> chan_decay_coef;          // [constituent][channel node] matrix
    fixed_array_2d<double> chan_disp;                // [constituent][channel node] matrix
    fixed_array_2d<double> chan_mass;                // [constituent][channel node] matrix
    fixed_array_1d<double> chan_exit_mass;           // vector
    fixed_array_2d<double> chan_gw_mass;             // [constituent][channel node] matrix
    fixed_array_1d<double> conc_chan_node;           // vector
    fixed_array_1d<double> mass_chan_node;           // vector
    fixed_array_1d<double> disp_coef_chan_node;      // vector
    fixed_array_1d<double> source_chan_node;         // vector
    fixed_array_1d<double> disp_flux;                // vector
    fixed_array_1d<double> advect_flux;              // vector
    fixed_array_1d<double> temp_disp_flux;           // vector
    fixed_array_1d<double> temp_advect_flux;         // vector
    fixed_array_1d<double> cstar;                    // vector
    fixed_array_1d<double> mstar;                    // vector
    fixed_array_2d<double> lake_decay_coef;          // matrix
    fixed_array_2d<double> lake_decay_mass;          // matrix
    fixed_array_2d<double> lake_gw_mass;             // matrix
    fixed_array_2d<double> lake_precip_mass;         // matrix
    fixed_array_2d<double> lake_chan_inflow_mass;    // matrix
    fixed_array_2d<double> lake_chan_outflow_mass;   // matrix
    fixed_array_2d<double> lake_point_mass;          // matrix
    fixed_array_2d<double> lake_kvl_source;          // [constituent][lake] matrix
    fixed_array_1d<double> lake_kvl_dmt;             // vector
    fixed_array_1d<double> conc_lake;                // vector
    fixed_array_1d<double> mass_lake;                // vector
    fixed_array_1d<double> source_lake;              // vector
    fixed_array_1d<double> LAKE_OV_INFLOW_MASS;      // per-constituent vector
    fixed_array_1d<double> lake_ov_inflow_dmt;       // vector
    fixed_array_1d<double> LAKE_GW_MASS;             // per-constituent vector
    fixed_array_1d<double> lake_gw_dmt;              // vector
    fixed_array_1d<double> LAKE_KVL_MASS_IN;         // per-constituent vector
    fixed_array_1d<double> LAKE_KVL_MASS_OUT;        // per-constituent vector
    fixed_array_1d<double> LAKE_POINT_MASS;          // per-constituent vector
    fixed_array_1d<double> lake_point_dmt;           // vector
    fixed_array_1d<double> LAKE_PRECIP_MASS;         // per-constituent vector
    fixed_array_1d<double> lake_precip_dmt;          // vector
    fixed_array_1d<double> LAKE_CHAN_EXCHANGE_MASS;  // per-constituent vector
    fixed_array_1d<double> lake_chan_exchange_dmt;   // vector
    fixed_array_1d<double> LAKE_DECAY_MASS;          // per-constituent vector
    fixed_array_1d<double> lake_decay_dmt;           // vector
    fixed_array_1d<double> LAKE_MASS_INIT;           // per-constituent vector
    fixed_array_1d<double> LAKE_MASS_FINAL;          // per-constituent vector
    fixed_array_1d<double> event_lake_mass_final;    // per-constituent vector
    fixed_array_1d<double> LAKE_CHAN_INFLOW_MASS;    // per-constituent vector
    fixed_array_1d<double> lake_chan_inflow_dmt;     // vector
    fixed_array_1d<double> LAKE_CHAN_OUTFLOW_MASS;   // per-constituent vector
    fixed_array_1d<double> lake_chan_outflow_dmt;    // vector
    fixed_array_1d<double> event_chan_qlat_sed_mass; // per-constituent vector
    fixed_array_2d<double> chan_tot_node_mass;       // [constituent][channel node] matrix
    // [constituent][channel node][sediment class] array
    fixed_array_3d<double> chan_sed_contam_node_conc;
    fixed_array_1d<double> event_chan_outlet_sed_mass; // per-constituent vector
    // run total of sediment-attached contaminant mass leaving at the outlet, summary line "Exiting
    // outlet"
    fixed_array_1d<double> CHAN_OUTLET_SED_MASS;
    // event total of channel exchange between dissolved and sediment-attached phases
    fixed_array_1d<double> event_chan_sed_source_mass;
    // run total of channel dissolved/attached exchange, summary line "Exchange with sediment"
    fixed_array_1d<double> CHAN_SED_SOURCE_MASS;
    // channel total of dissolved plus attached mass, event summary line "Total
    // (dissolved+attached)"
    fixed_array_1d<double> CHAN_TOT_NODE_MASS;
    // sediment-attached contaminant mass in channels, summary lines "Final suspended" / "Attached
    // to suspended sed"
    fixed_array_1d<double> CHAN_SED_TOT_MASS;
    fixed_array_3d<double> lake_sed_contam_conc;    // 3-D array
    fixed_array_2d<double> ov_lake_sed_source;      // matrix
    fixed_array_2d<double> chan_lake_sed_source;    // matrix
    fixed_array_2d<double> lake_tot_mass;           // matrix
    fixed_array_2d<double> lake_settled_sed_mass;   // matrix
    fixed_array_2d<double> lake_sed_contam_source;  // matrix
    fixed_array_1d<double> lake_sed_contam_dmt;     // vector
    fixed_array_2d<double> lake_fraction_dissolved; // matrix
    fixed_array_3d<double> lake_sed_fract_attached; // 3-D array
    // event attached-contaminant mass entering lakes from overland, event summary line "Overland
    // inflow"
    fixed_array_1d<double> event_ov_lake_sed_contam_mass;
    // event attached-contaminant mass entering lakes from channels, event summary line "Channel
    // inflow"
    fixed_array_1d<double> event_chan_lake_sed_contam_mass;
    // event exchange between attached and dissolved contaminant in lakes, event summary line
    // "Exchange with attached"
    fixed_array_1d<double> event_lake_sed_contam_source_mass;
    // event attached-contaminant mass settled in lakes
    fixed_array_1d<double> event_lake_settled_sed_mass;
    fixed_array_1d<double> OV_LAKE_SED_CONTAM_MASS;     // vector
    fixed_array_1d<double> CHAN_LAKE_SED_CONTAM_MASS;   // vector
    fixed_array_1d<double> LAKE_SED_CONTAM_SOURCE_MASS; // vector
    fixed_array_1d<double> LAKE_SETTLED_SED_MASS;       // vector
    // run total of dissolved channel mass lost to decay, summary line "Mass decay loss"
    fixed_array_1d<double> CHAN_MASS_DECAY;
    // initial dissolved mass in channels, summary line "Initial Mass in Channels"
    fixed_array_1d<double> CHAN_MASS_INIT;
    // final dissolved mass in channels, summary line "Final Mass in Channels"
    fixed_array_1d<double> CHAN_MASS_FINAL;
    fixed_array_1d<double> CHAN_POINT_MASS; // run total of channel point-source mass gain
    // run total of groundwater mass gain/loss of channels, summary line "Groundwater mass
    // gain/loss"
    fixed_array_1d<double> CHAN_GW_MASS;
    // run total of mass gained from overland (lateral inflow), summary line "Mass gain from
    // overland"
    fixed_array_1d<double> CHAN_LAT_MASS;
    fixed_array_1d<double> CHAN_MASS_OUT; // run total of dissolved mass leaving at the outlet
    // run total of channel mass lost to the nutrient kinetics, summary line "Mass lost to KVL
    // kinetics"
    fixed_array_1d<double> CHAN_KVL_MASS_OUT;
    // run total of channel mass gained from the nutrient kinetics, summary line "Mass gained from
    // KVL kinetics"
    fixed_array_1d<double> CHAN_KVL_MASS_IN;
    // channel mass change from groundwater exchange in the current step
    fixed_array_1d<double> chan_gw_dmt;
    fixed_array_1d<double> chan_qout_dmt;  // channel mass leaving at the outlet in the current step
    fixed_array_1d<double> chan_point_dmt; // channel point-source mass in the current step
    fixed_array_1d<double> chan_decay_dmt; // channel mass lost to decay in the current step
    fixed_array_1d<double>
        chan_qlat_dmt; // channel mass gained from lateral inflow in the current step
    // ---- Channel constituents: dispersion, the source intervals and the transporter's own ----
    // [constituent][channel node] longitudinal dispersion coefficient (m2/s)
    flex_array_2d<double> chan_node_disp{0};
    // [constituent][channel node] dissolved advective mass rate leaving the node in the last
    // transport step (g/s; link-node and location output)
    fixed_array_2d<double> dissolved_chan_flux;
    // Intervals (s) over which the channel decay, kinetics, outlet and groundwater sources
    // gathered their pending masses at their last firing; the release spreads them over these.
    double chan_decay_dt = 0.0;
    double chan_kinetics_dt = 0.0;
    double chan_outlet_dt = 0.0;
    double chan_gw_dt = 0.0;
    // The channel transporter's arrays, made on its first call and kept for the run: corrector
    // values and the step's advected mass per face (per channel node), the flow area at the
    // current sub-time [node][link], the lake volumes at the current sub-time
    fixed_array_1d<double> cstarI1;
    fixed_array_1d<double> mstarI1;
    fixed_array_1d<double> chan_step_advect;
    fixed_array_2d<double> area_adt;
    fixed_array_1d<double> lake_volume_adt;

    // overland sediment arrays (erodibility parameters, sediment volumes and fluxes per cell and
    // class)
    owned<ov_sed_var_struct> ov_sed;
    // grain size dividing sand classes from wash-load classes (card SAND_SIZE)
    double sand_size = 0.0;
    fixed_array_2d<double> ov_sed_conc;      // matrix
    fixed_array_2d<double> GLOBAL_MASS_SED;  // matrix
    fixed_array_2d<double> GLOBAL_VOL_SED;   // matrix
    fixed_array_2d<double> SS_conc_lake;     // suspended-sediment concentration in lakes in mg/L
    fixed_array_2d<double> SS_conc_vol_lake; // suspended-sediment concentration in lakes in cc/m3
    fixed_array_2d<double> SS_vol_lake;      // suspended-sediment volume in lakes
    fixed_array_3d<double> qlat_lake;        // 3-D array
    fixed_array_2d<double> qlat_lake_sed;    // matrix
    // settling velocity: Stokes fall velocity for grains up to 1e-4 m, else
    // 8*nu/d*(sqrt(1+0.0139*D*^3)-1)
    fixed_array_1d<double> sed_fall;
    fixed_array_1d<double> sed_density; // density, specific gravity * 998.2 * 1000
    // lake sediment array of the channel sediment step, used by channel routing
    fixed_array_1d<double> lake_into_vol;
    fixed_array_1d<double> init_sed_vol_lake; // suspended sediment volume at event start
    // channel bed elevation at the start of the run, before any bed adjustment
    fixed_array_2d<double> org_bel;
    fixed_array_3d<double> ch_wash_vol;    // wash-load volume in suspension in channel nodes
    fixed_array_2d<double> SS_node_conc;   // matrix
    double run_init_chan_sand_vol = 0.0;   // sand volume in channels at the start of the run in m3
    double event_init_wash_vol = 0.0;      // wash load in suspension at event start in m3
    double event_init_chan_sand_vol = 0.0; // sand volume in channels at event start in m3

    // [contaminant][300] contaminant descriptions from the mapping table, printed in the transport
    // summaries
    fixed_array_2d<char> contamdescriptions;
    // [contaminant][300] output file names of the contaminants
    fixed_array_2d<char> contamoutputfilenames;

    // container of further transport modules; stays empty (initialised once per run)
    TMT_container tmt_modules;

    // nutrient model object, to be made by the nutrient set-up (the settings of NUTRIENTS are
    // the option record's `nutr`)
    owned<nutr_main> nutr;
    // index of the first nutrient constituent in the constituent list (constituent type 2), -1 when
    // there is none
    int first_nutrient_index = 0;
    gFILE total_chan_n_fp;  // total channel nitrogen output (card TOTAL_CHAN_N)
    gFILE total_chan_p_fp;  // total channel phosphorus output (card TOTAL_CHAN_P)
    gFILE total_chan_kn_fp; // total channel Kjeldahl nitrogen output (card TOTAL_CHAN_KN)
    gFILE contam_map_fp;    // the first contaminant's load map (card CONTAM_MAP), opened "r"
    gFILE con_output_fp; // channel constituent output file, opened "w" on the base name con_output
    // name of the channel constituent output file; opened "w" into con_output_fp by
    // Setup_Channel_Contaminants
    char chan_con_output_file[2056] = "con_output";
    // groundwater constituent concentration [constituent][cell] (g/m3), which exfiltration
    // carries to the surface
    flex_array_2d<double> gw_con_conc{0};
    // the load map's values per cell, as read (allocation name "contam_map")
    fixed_array_1d<double> contam_map_values;

    // ---- Soil-column constituents ----
    // layer moisture of every cell and the per-layer work vectors of the soil step
    sct soil_column_store;
    // dissolved fraction of each soil layer in the last soil step [constituent][cell][layer]
    flex_array_3d<double> soil_fd{0, 0};
    // work copies of one constituent's soil mass, concentration and dissolved fraction
    // [cell][layer]
    fixed_array_2d<double> sct_mass;
    fixed_array_2d<double> sct_conc;
    fixed_array_2d<double> sct_fd;
    // mass carried to the surface by exfiltration in the soil step [constituent][cell] (g)
    flex_array_2d<double> soil_exfil_dmt{0};
    // run and event totals per constituent of mass exfiltrated through the soil column (kg)
    flex_array_1d<double> SOIL_EXFIL_MASS{0};
    flex_array_1d<double> event_soil_exfil_mass{0};
    // run and event totals per constituent of the sediment-attached exchange with the top soil
    // layer (kg; positive into the soil)
    flex_array_1d<double> SOIL_SED_MASS{0};
    flex_array_1d<double> event_soil_sed_mass{0};

    // ---- Sediment-attached constituents overland (with sed_bound_conc,
    // sed_bound_suspended_mass, sed_bound_settled_mass above) ----
    // dissolved fraction of the cell's constituent mass [constituent][cell]
    flex_array_2d<double> ov_fd{0};
    // dissolved mass pending release by the transport step after re-partitioning (signed, g)
    flex_array_2d<double> ov_sed_src{0};
    // attached mass that left at the outlet in the step, before booking [constituent][cell] (g)
    flex_array_2d<double> ov_sed_out_mass{0};
    // fraction of the cell's constituent mass attached to each class [constituent][cell][class],
    // class 0 the sum
    flex_array_3d<double> ov_sed_contam_frac{0, 0};
    // released re-partitioning mass of the last transport step, and its run and event totals (kg)
    flex_array_1d<double> ov_sed_source_dmt{0};
    flex_array_1d<double> OV_SED_SOURCE_MASS{0};
    flex_array_1d<double> event_ov_sed_source_mass{0};
    // attached mass that left at the outlet without channels: run and event totals (kg)
    flex_array_1d<double> OV_SED_OUT_MASS{0};
    flex_array_1d<double> event_ov_sed_out_mass{0};
    // sediment volume of each class that left at the outlet in the step [class 0..classes] (m3)
    fixed_array_1d<double> ov_sed_outlet_vol;
    // overland attached mass on the suspended sediment and total (dissolved plus attached) mass
    // at the last end of an event or of the run (kg)
    flex_array_1d<double> OV_SED_SUSP_MASS{0};
    flex_array_1d<double> OV_TOT_MASS_FINAL{0};

    // ---- Sediment-attached constituents in the channels and lakes (with chan_tot_node_mass,
    // chan_sed_contam_node_conc and the lake arrays above) ----
    // partition coefficient of the channel sediment per constituent (L/kg)
    fixed_array_1d<double> chan_soil_water_partition;
    // dissolved share of a node's total mass [constituent][node]
    fixed_array_2d<double> chan_node_fraction_dissolved;
    // share of a node's total mass attached to each class [constituent][node][class], 0 the sum
    fixed_array_3d<double> chan_sed_fract_attached;
    // dissolved-phase change pending release after re-partitioning [constituent][node] (g)
    fixed_array_2d<double> chan_node_sed_source_mass;
    // released re-partitioning mass of the last transport step per constituent (g)
    fixed_array_1d<double> chan_sed_dmt;
    // attached mass rate through the face below each node in the last step
    // [constituent][node] (g/s; link-node and location output)
    fixed_array_2d<double> attached_chan_flux;

    // ---- Channel and lake sediment ----
    // [flattened node/link index][sediment class+1] maximum channel sediment discharge
    fixed_array_2d<double> qsmax;
    int num_sand_classes = 0; // number of sediment classes whose grain size is not below sand_size
    int num_wash_classes = 0; // number of sediment classes finer than sand_size (wash load)
    // sediment volume moved from overland into channel lakes
    fixed_array_2d<double> sed_vol_overland_to_lake;
    // event suspended-sediment volume from overland into lakes
    fixed_array_2d<double> SS_vol_overland_to_lake;
    // suspended-sediment volume from lakes back to overland
    fixed_array_2d<double> SS_vol_lake_to_overland;
    fixed_array_2d<double> SS_vol_lake_settled; // event suspended-sediment volume settled in lakes
    // 1 for a sand class (grain size not below sand_size), 0 for a wash-load class
    fixed_array_1d<int> sand;
    // event suspended-sediment volume from channels into lakes
    fixed_array_2d<double> SS_vol_chan_to_lake;
    // event suspended-sediment volume from lakes into channels
    fixed_array_2d<double> SS_vol_lake_to_chan;
    fixed_array_2d<double> GLOBAL_SS_vol_lake_to_chan;      // run total of SS_vol_lake_to_chan
    fixed_array_2d<double> GLOBAL_SS_vol_chan_to_lake;      // run total of SS_vol_chan_to_lake
    fixed_array_2d<double> GLOBAL_sed_vol_overland_to_lake; // run total of sed_vol_overland_to_lake
    fixed_array_2d<double> GLOBAL_SS_vol_lake_to_overland;  // run total of SS_vol_lake_to_overland
    fixed_array_2d<double> GLOBAL_SS_vol_overland_to_lake;  // run total of SS_vol_overland_to_lake
    fixed_array_2d<double> GLOBAL_SS_vol_lake_settled;      // run total of SS_vol_lake_settled
    // lake sediment array of the channel sediment step, allocated by Setup_Channel_Sediment, used
    // by channel routing
    fixed_array_2d<double> lake_depo_vol;
    fixed_array_1d<double>
        tot_lake_depo_in;               // run total of overland sand settled in lake boundaries
    double tot_lake_wash_settled = 0.0; // run total of wash load settled in lakes in m3
    double tot_lake_wash_in = 0.0;      // run total of wash load entering lakes from overland in m3
    fixed_array_1d<double> tot_lake_sand_in; // run total of sand carried from channels into lakes
    // lake sand array of the channel sediment step, used by channel routing
    fixed_array_1d<double> totalsand;
    double tot_sand_to_chan = 0.0;   // run total of sand delivered from overland to channels in m3
    double event_lake_wash_in = 0.0; // event wash load entering lakes from overland in m3
    double event_lake_wash_settled = 0.0;      // event wash load settled in lakes in m3
    fixed_array_1d<double> event_lake_sand_in; // event sand from channels into lakes
    fixed_array_1d<double> event_lake_depo_in; // event overland sand settled in lake boundaries
    fixed_array_3d<double> qlat_sed; // lateral sediment inflow array of the channel sediment step
    // accumulated counterpart of qlat_sed, also read by the final summary
    fixed_array_3d<double> qlat_tot_sed;
    // [flattened node/link index][sediment class] suspended-sediment concentration by volume at
    // channel nodes
    fixed_array_2d<double> SS_node_conc_vol;
    fixed_array_3d<double>
        ch_sand_vol; // [node][link][sediment class+1] sand volume in channel nodes
    fixed_array_1d<double> qs_out_chan_sand; // sand discharge at the channel outlet in the step
    fixed_array_1d<double>
        qs_out_chan_wash;                   // wash-load discharge at the channel outlet in the step
    fixed_array_1d<double> tot_sed_to_chan; // run total of sediment from overland to channels
    double final_chan_sand_vol = 0.0;       // sand left in the channels at the end (m3)
    double final_chan_wash_vol = 0.0;       // wash load left in suspension in the channels (m3)
    double tot_sand_out = 0.0;              // run total of sand discharged at the outlet in m3
    double tot_wash_out = 0.0;              // run total of wash load discharged at the outlet in m3
    double sed_porosity = 0.0;              // porosity of deposited sediment (card SED_POROSITY)
    // event wash load discharged at the outlet in m3; passed to the calibration event record
    double event_wash_out = 0.0;
    double event_max_wash_rate = 0.0;         // event maximum rate of wash-load discharge in m3/s
    double event_sand_out = 0.0;              // event sand discharged at the outlet in m3
    fixed_array_1d<double> event_sed_to_chan; // event sediment from overland to channels
    double event_sand_to_chan = 0.0; // event sand delivered from overland to channels in m3
    // work arrays of the wash-load step, made by the channel sediment set-up for the run:
    // predictor, corrector and averaged face fluxes and predicted concentrations
    // [flattened node/link][wash position], predicted volumes [node][link][wash position], and
    // what a junction still holds for reverse flow [wash position]
    fixed_array_2d<double> wash_flux_pred;
    fixed_array_2d<double> wash_flux_corr;
    fixed_array_2d<double> wash_flux;
    fixed_array_2d<double> wash_conc_pred;
    fixed_array_3d<double> wash_vol_pred;
    fixed_array_1d<double> wash_budget;
    // signed sand capacity of each node in the step [flattened node/link] (m3/s)
    fixed_array_1d<double> qspot;
    // [flattened node/link index][sediment class] wash-load concentration at channel nodes in
    // mg/L (class 0 the total), read by the outlet and location TSS outputs
    fixed_array_2d<double> chan_sed_conc;
    // sediment scheme: 1 when the SOIL_EROSION value is at most 9, 2 from 10 on
    int sed_scheme = 0;
    fixed_array_3d<double> chan_qlat_sed_mass; // [constituent][channel node][sediment class] array
    fixed_array_1d<double> CHAN_QLAT_SED_MASS; // per-constituent vector

    // ---- Set by the constituent and sediment start-ups, read by the overland and soil steps ----
    // thicknesses of the constituent soil layers 1..3 in m (filled by the soil constituent step)
    double con_layer_thickness[4] = {};
    // number of contaminants found in the contaminant table of the mapping table ("%d contaminants
    // found"); sizes the BMP constituent arrays
    int num_contaminants = 0;
    // 1 when the adjusted elevation map is written at the end (card ADJUST_ELEV)
    int adjust_elev = 0;

    // ---- Overland and lake constituents the channel lakes exchange ----
    // overland constituent concentration [constituent][cell] = mass / (depth x cell area); filled
    // first from the contaminant table
    flex_array_2d<double> ov_conc{0};
    fixed_array_2d<double> lake_mass;           // [constituent][lake] matrix
    fixed_array_2d<double> lake_conc;           // [constituent][lake] matrix
    fixed_array_2d<double> lake_ov_inflow_mass; // [constituent][lake] matrix

    // ---- Switches the project reader derives from the cards (quality_derive_switches); the
    // sediment and nutrient start-ups switch the transport on for what they carry ----
    int ov_con_trans = 0; // overland constituent transport on (card OV_CON_TRANS)
    // 1 when OV_CON_TRANS is 1 (set by the project reader); read by nothing yet
    int ov_contaminants = 0;
    int con_trans = 0; // 1 when overland or channel constituent transport is on
    // multiplier of the constituent time step for kinetics updates (card KINETICS_TIMESTEP_FACTOR;
    // default 1.0)
    double kinetics_timestep_factor = 1.0;
    // with explicit channel routing only:
    int chan_con_trans = 0; // channel constituent transport on (card CHAN_CON_TRANS)
    // uniform channel dispersion coefficient that seeds the per-node dispersion array (card
    // CHAN_DISP_COEF)
    double chan_disp_coef = 0.0;
    // initial dissolved concentration given to every channel node and lake (card INIT_CHAN_CONC)
    double init_chan_conc = 0.0;
    // first-order channel/lake decay coefficient per day; divided by 86400 into the per-second
    // decay arrays (card CHAN_DECAY_COEF)
    double chan_decay_coef_per_day = 0.0;
    // 1 when concentration series at locations are written (card OUT_CON_LOCATION)
    int out_con_location = 0;
    // 1 when mass series at locations are written (card OUT_MASS_LOCATION)
    int out_mass_location = 0;

    // ---- The sediment series files the sediment start-up opens and output writes ----
    // (the run hands output their streams)
    gFILE outlet_sed_flux_fp; // the outlet sedigraph (card OUTLET_SED_FLUX)
    gFILE outlet_sed_tss_fp;  // the outlet suspended-sediment series (card OUTLET_SED_TSS)
    gFILE out_tss_loc_fp;     // the suspended-sediment series at locations (card OUT_TSS_LOC)
    // the sedigraph locations (card IN_SED_LOC), opened "r" by the sediment start-up and read
    // by the channel set-up through sed_read_locations
    gFILE in_sed_hyd_location_fp;
    // the sedigraph series at those locations (card OUT_SED_LOC), opened "w" by the sediment
    // start-up; output's location series write it
    gFILE out_sed_hyd_location_fp;
};
