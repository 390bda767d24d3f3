// The state snow owns: the snowpack and melt of every cell, canopy snow, frozen ground, the
// permafrost columns, and their clocks. The run-state record holds it as `var->snow`; only the
// code that reads it includes this header. Arrays are owning 1-based arrays over the cells, freed
// with the state (also when a run stops early).
#pragma once

#include "framework/process_clock.h"
#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_heat.h"
#include "snow/permafrost_soil.h"

#include <string>
#include <vector>

// The snow model's switches of a run: the choices of the snow and frozen-ground cards where a
// long-term run makes use of them (an event run keeps these defaults, whatever its cards),
// derived once from the option group when the project is read (snow_derive_switches).
struct snow_switches {
    int snow_canopy_intercept = 0; // canopy snow: interception, sublimation and drip
    int nwsrfs_snow = 0;           // the temperature-index model
    int nwsrfs_snow_w_rad = 0;     // the temperature-index model with radiation
    int eb_snow = 0;               // the energy-balance model
    int hy_snow = 0;               // the hybrid model
    int reb_snow = 0;              // the reduced energy-balance model
    int nwsrfs_retention = 0;      // temperature-index meltwater retention
    int snap_retention = 0;        // SNAP meltwater retention with six melt waves
    int multiple_melt_waves = 0;   // several melt waves tracked
    int snap_snow_depth = 0;       // snow depth by the SNAP method
    // 1 when the card of the same name gave the parameter's value
    int nwsrfs_mf_max = 0;
    int nwsrfs_mf_min = 0;
    int nwsrfs_fr_use = 0;
    int nwsrfs_scf = 0;
    int nwsrfs_tipm = 0;
    int nwsrfs_nmf = 0;
    int nwsrfs_fua = 0;
    int nwsrfs_plwhc = 0;
    int snow_temp_base = 0;
    int snow_pxtemp = 0;
    // the temperature-index parameters by elevation band, and their file
    int nwsrfs_elev_snow = 0;
    std::string nwsrfs_elev_snow_file;
    int cfgi_flag = 0;        // the continuous frozen ground index is computed
    double cfgi_index = 83.0; // frozen ground index threshold, handed to the infiltration steps
    double cfgi_k = 0.5;      // frozen ground index coefficient, handed to frost_index
    int gtfsm = 0;            // frozen-soil liquid fraction in the soil steps
};

struct snow_state {
    // the snow switches of the run (derived from the cards when the project is read)
    snow_switches sw;
    // initial snow water equivalent map (INIT_SWE_DEPTH with a file), opened "r" at start-up
    gFILE init_swe_depth_fp;
    // permafrost temperature output (OUT_GIPL_TEMP with a permafrost card), opened "w"; output
    // writes it, the run handing it the stream
    gFILE out_gipl_temp_fp;

    // ---- Clocks ----
    // the clock of permafrost (set by the time-step set-up)
    process_clock gipl_clock;
    // the clock of snow (hourly in long-term runs)
    process_clock snow_clock;
    // the clock of melt water to the overland (the overland step)
    process_clock snow_to_ov_clock{1.0}; // step 1 s until the time-step set-up sets it

    fixed_array_1d<double> Intercepted_Snow;       // per-cell vector
    fixed_array_1d<double> Sublimated_from_Canopy; // per-cell vector
    fixed_array_1d<double> Drip_from_Canopy;       // per-cell vector
    fixed_array_1d<double> SHD;                    // per-cell vector
    fixed_array_1d<double> LAI_Max;                // per-cell vector
    fixed_array_1d<double> LAI_Min;                // per-cell vector
    // 1 on a cell whose snow keeps the rain from soaking in (SNOW_NO_INFILTRATE; set by the melt
    // step and the snow's start, read by infiltration)
    fixed_array_1d<int> snow_no_infil_cell;
    // rain/snow threshold air temperature: the SNOW_PXTEMP card value when that card is given, else
    // 0 (set by the snow's set-up; read by the rain step and the canopy too)
    double pxtemp = 0.0;

    // snow water equivalent per cell: the "swe" maps and the "Snow Water Equivalent" dataset
    fixed_array_1d<double> snowdepth;
    // snow depth per cell: the "sd" maps and the "Snow Depth" dataset
    fixed_array_1d<double> snowdepth_m;
    // [cell][melt wave][1..] meltwater waves routed through the snowpack; waves with less than 1e-8
    // are cleared
    fixed_array_3d<double> Melt_Waves;
    fixed_array_1d<double> Snowpack_Temp;      // array of the snow model
    fixed_array_1d<double> Snowpack_Density;   // array of the snow model
    fixed_array_1d<double> Prev_Timestep_Temp; // array of the snow model
    // [cell][1..23] SNAP snow state; elements 16 and 10 start at 3.0 and 0.67 in long-term runs,
    // the rest at 0
    fixed_array_2d<double> sn_stat;
    // [cell][..] SNAP snow parameters; elements 1..7 from snap_param_defaults, then snap_timestep,
    // snap_param_9 and snap_param_10
    fixed_array_2d<double> snap_korve_params;
    // default values of the seven SNAP snow-model parameters (elements 1 to 7; element 0
    // unused), copied into snap_korve_params[cell][1..7] of every cell in long-term runs
    double snap_param_defaults[8] = {0.0, 0.0, 0.0, 3.0, 0.67, 10.0, 3.0, 0.0};
    int snap_timestep = 3600; // SNAP snow-model time step in seconds, 3600
    // SNAP parameter copied into every cell's parameter record after the time step, default 1.0
    double snap_param_9 = 1.0;
    // SNAP parameter copied twice into every cell's parameter record, 0.077
    double snap_param_10 = 0.077;
    fixed_array_3d<double> wave; // [cell][1..51][1..5] meltwater wave table of the SNAP model
    // 1 once snow is on the ground: set when precipitation falls as snow in a long-term run, when
    // an initial snow water equivalent is read, and by the snow step
    int snow_present = 0;
    // the melt-to-overland step runs only when 1; cleared when no melt water is left
    int melt_to_ov_active = 0;
    double snow_melt_param_a = 80.0;  // constant 80.0 handed to snow_melt by the snowmelt step
    double snow_melt_param_b = 27.0;  // constant 27.0 handed to snow_melt by the snowmelt step
    double event_init_snow_vol = 0.0; // snow water volume (liquid equivalent) at event start
    double event_melt_vol = 0.0;      // meltwater volume of the event
    // frozen ground index per cell, computed by frost_index and read by infiltration, ET, drains
    // and storm sewers
    fixed_array_1d<double> CFGI;
    fixed_array_2d<double> temp_hr;         // matrix
    fixed_array_1d<double> daily_temp;      // vector
    fixed_array_1d<double> ATI_2;           // array of the snow model, written as a map output
    fixed_array_1d<double> D_2;             // array of the snow model
    fixed_array_2d<double> SNOW_PRECIP_6HR; // [cell][..] array of the snow model
    // array of the snow model, also passed to canopy interception, sublimation and drip
    fixed_array_1d<double> H_Val;
    fixed_array_1d<int> St_Event;       // marker of the snow model
    fixed_array_1d<double> TSNOW_P;     // array of the snow model
    fixed_array_1d<double> TSNOW_T;     // array of the snow model
    fixed_array_1d<double> PSNOW_Total; // array of the snow model
    fixed_array_1d<double> Wq;          // array of the snow model
    fixed_array_1d<double> Wi;          // array of the snow model
    fixed_array_1d<double> MF_Max;      // vector
    fixed_array_1d<double> MF_Min;      // vector
    fixed_array_1d<double> fr_use;      // vector
    fixed_array_1d<double> SCF;   // array of the snow model, also read by the overland and ET steps
    fixed_array_1d<double> TIPM;  // vector
    fixed_array_1d<double> NMF;   // vector
    fixed_array_1d<double> fua;   // vector
    fixed_array_1d<double> PLWHC; // vector
    fixed_array_1d<double> S2;    // vector
    int num_melt_waves = 0;       // number of melt waves per cell: 6 with SNAP_RETENTION, else 1
    double snow_base_temp = 0.0;  // base temperature of melt, deg C (SNOW_TEMP_BASE, else 0)
    double mf_constant = 0.0;     // melt factor of the radiation-index model (NWSRFS_MF_CONSTANT)
    // hours gathered since the last hourly update of the pack; belongs to the run
    double time_from_update = 0.0;
    // 1 while some cell still holds melt water in its melt waves (set and cleared by the snow
    // step and the melt-to-surface step; read by the end-of-run balance)
    int melt_water_left = 0;
    gFILE nwsrfs_elev_snow_fp; // elevation-based NWSRFS snow parameter file (card NWSRFS_ELEV_SNOW)
    fixed_array_1d<double> snow_melt_to_ov; // meltwater released to the overland

    gFILE permafrost_gipl_fp;                // file handle (opened by Read_Permafrost_Mask)
    fixed_array_1d<double> snowdensity;      // vector
    fixed_array_1d<double> gipl_temperature; // vector
    fixed_array_1d<double> U1;               // vector
    fixed_array_2d<double> hydro_conduc; // matrix
    // number of GIPL steps taken, incremented after each step and passed to the GIPL linkage
    // routines
    int gipl_step_count = 0;
    // GIPL permafrost soil description: per permafrost soil type node counts, node depths, initial
    // temperature tables and the node count per column
    permalayered perma_soil;
    fixed_array_1d<int> GIPL_soiltype; // permafrost soil type
    fixed_array_1d<int> permaf_mask;   // permafrost mask
    fixed_array_2d<double> perma_tem;  // temperature at each GIPL node of each cell
    fixed_array_2d<double> THETA_GIPL; // matrix
    // array allocated when WATER_TABLE and GW_SIMULATION are both on
    fixed_array_1d<double> extent_GIPLgw;
    // the permafrost cells in cell order and their count (start-up)
    fixed_array_1d<int> gipl_cells;
    int num_gipl_cells = 0;
    // per thread slot: the heat model's iterate and sweep vectors, and the unfrozen water it
    // evaluated last per soil type and layer
    fixed_array_2d<double> gipl_work_vectors;
    fixed_array_2d<int> gipl_wunf_cell;
    fixed_array_2d<double> gipl_wunf_val;
    std::vector<gipl_work> gipl_slots;
    // the diagnostic files of the heat model and its links (see permafrost_diag)
    gipl_diag_file gipl_profile_diag, gipl_hydrocon_diag, gipl_trans_diag, gipl_ga_diag;
    fixed_array_1d<double> SE; // array read by the infiltration, soil-moisture and ET steps
    // The terms of the run's water balance this folder books (output reads them; see
    // "The balance ledger" in docs/ARCHITECTURE.md).
    double tot_canopy_sublimation_vol = 0.0; // run total canopy sublimation volume
};
