// The state soil owns: the infiltration parameters and state of every cell (Green-Ampt,
// redistribution, the layered and Richards columns), soil-moisture accounting, the soil table,
// the Sacramento and conceptual groundwater models, and their clocks. The run-state record holds it
// as `var->soil`; only the code that reads it includes this header. Arrays are owning 1-based
// arrays over the cells, freed with the state (also when a run stops early).
#pragma once

#include <string>

#include "framework/process_clock.h"
#include "framework/fixed_array.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "framework/zeroed_table.h"
#include "soil/bc_powers.h"
#include "soil/conceptual_gw.h"
#include "soil/layered.h"
#include "soil/sacramento.h"

// What one cell adds to the totals of an accounting step (m of depth), in the order the step
// adds them: kept per cell so that the totals are summed in cell order, whichever thread
// computed the cell.
struct sm_cell_terms {
    double pond_evap = 0.0;  // evaporated of the pond
    double layer_evap = 0.0; // evaporated of the layers
    double below_evap = 0.0; // evaporated from below the account
    double from_below = 0.0; // drawn from below the account
    int not_real = 0;        // 1: the cell's pond is not a number after evaporation
};

struct soil_state {
    // ---- Clocks ----
    // the clock of conceptual groundwater (set by the time-step set-up)
    process_clock congw_clock;
    // the clock of infiltration (the overland step, or hourly with Richards in long-term runs,
    // never above the groundwater step)
    process_clock inf_clock;
    // the clock of Sacramento model (hourly; set by the time-step set-up when the model is on)
    process_clock sac_clock;
    // the clock of soil-moisture accounting
    process_clock sm_clock;

    // area-reduction map file, opened "r" (message "area reduction"); read unless the mapping table
    // supplies it
    gFILE area_reduction_fp;
    // The soil's own input files, opened "r" by the soil's openers at their places in the run's
    // file opening (the soil type map and the layer table with the layered, Richards and
    // redistribution methods; the Green-Ampt and redistribution maps; the moisture hot start),
    // or by the model's reader (Sacramento, conceptual groundwater). A map the mapping table
    // supplies may stay closed.
    gFILE soil_type_map_fp;         // file of card SOIL_TYPE_MAP (or the mapping table's name)
    gFILE soil_layer_input_file_fp; // file of card SOIL_LAYER_INPUT_FILE
    gFILE conductivity_fp;          // file of card CONDUCTIVITY
    gFILE capillary_fp;             // file of card CAPILLARY
    gFILE porosity_fp;              // file of card POROSITY
    gFILE pore_index_fp;            // file of card PORE_INDEX
    gFILE residual_sat_fp;          // file of card RESIDUAL_SAT
    gFILE read_sm_hotstart_fp;      // soil-moisture hot-start map (card READ_SM_HOTSTART)
    gFILE sacramento_fp;            // file of cards SACRAMENTO / SACRAMENTO_PARS
    gFILE conceptual_gw_fp;         // file of card CONCEPTUAL_GW
    // initial moisture map (card MOISTURE), opened "r" with Green-Ampt or redistribution; may stay
    // closed when the mapping table holds the initial moisture
    gFILE moisture_fp;

    // ---- Settings the run derives from the soil's cards (soil/soil_cards) ----
    // 1 when the initial moisture comes from a map (card MOISTURE, or the mapping table's)
    int moisture = 0;
    // cleared at the reading and set by nothing else; tested by the infiltration reader and the
    // run report ("Uniform initial soil moisture.")
    int moisture_uniform = 0;
    // 1 when the Green-Ampt or redistribution method reads the parameter from a map (its card)
    // or from the mapping table's G&A Infiltration section; 0 with the layered and Richards methods
    int conductivity = 0; // card CONDUCTIVITY
    int capillary = 0;    // card CAPILLARY
    int porosity = 0;     // card POROSITY
    int pore_index = 0;   // card PORE_INDEX
    int residual_sat = 0; // card RESIDUAL_SAT
    // uniform initial soil water content used when no moisture map is given (0.15)
    double uniform_moisture = 0.0;
    // top soil-layer depth in cm = 100 x TOP_LAYER_DEPTH (m); 0 takes soil_moist_depth once the
    // depths are defaulted
    double top_layer_depth = 40.0;
    // soil-moisture accounting depth in cm = 100 x SOIL_MOIST_DEPTH (m); default 40
    double soil_moist_depth = 40.0;
    // surface mixing-layer depth in cm = 100 x MIXING_LAYER_DEPTH (m); 0 takes the top layer's
    // depth once the depths are defaulted
    double mixing_layer_depth = 40.0;
    // file name of card SOIL_TYPE_MAP, or the mapping table's soil map when no card gave one (set
    // by the opening of the soil tables, without its quotes)
    char soil_type_map_file[2056] = {};
    // 1 when a topographic index option is used with the Sacramento soil-moisture accounting model
    // (card TOPO_INDEX)
    int topo_index = 0;
    std::string sacramento_file; // file name of cards SACRAMENTO / SACRAMENTO_PARS
    // 1 when a topographic index map is used with the conceptual groundwater model (card
    // TOPO_INDEX_CGS)
    int topo_index_cgs = 0;
    std::string conceptual_gw_file; // file name of card CONCEPTUAL_GW

    fixed_array_1d<double> theta_all; // per-cell vector

    // infiltration steps of the current event: 1 at event start, +1 by each infiltration step, 0 at
    // time-step set-up
    int event_inf_steps = 0;

    // saturated hydraulic conductivity per cell (from the CONDUCTIVITY map or the infiltration
    // table)
    fixed_array_1d<double> ks_map;
    // capillary head per cell (from the CAPILLARY map or the infiltration table)
    fixed_array_1d<double> hc_map;
    // porosity per cell (from the POROSITY map or the infiltration table)
    fixed_array_1d<double> phi_map;
    // pore-distribution index per cell (from the PORE_INDEX map or the infiltration table)
    fixed_array_1d<double> lam_map;
    // residual water content per cell (from the RESIDUAL_SAT map or the infiltration table)
    fixed_array_1d<double> thr_map;
    fixed_array_1d<double> field_capacity; // field capacity per cell (infiltration table)
    fixed_array_1d<double> thi;            // per-cell vector
    fixed_array_1d<double> surf;           // per-cell vector
    fixed_array_1d<double> infdep;         // per-cell vector
    fixed_array_1d<double> infdep_all;     // per-cell vector
    // second per-cell array also allocated as "infdep": infiltration depth of the current wetting
    // period, zeroed at event start and when snowmelt or exfiltration starts a wet period
    fixed_array_1d<double> infdep2;
    fixed_array_1d<double> fav;            // per-cell vector
    fixed_array_1d<double> sm_inf_depth;   // per-cell vector
    fixed_array_1d<double> sm_bottom_loss; // vector
    fixed_array_1d<int> soiltype; // soil-type index per cell (row of the soil-property table)
    // with inf_redist: 1 while the wetting profile is active; cleared when the infiltration clock
    // jumps over a dry period, set again when water arrives
    int redist_active = 0;
    fixed_array_1d<int> iter_pond_1;   // per-cell vector
    fixed_array_1d<int> iter_n;        // per-cell vector
    fixed_array_1d<int> no_wat_prof;   // per-cell vector
    fixed_array_1d<int> iter_i_less_k; // per-cell vector
    fixed_array_1d<double> teta_n;     // per-cell vector
    fixed_array_1d<double> vinf_n;     // per-cell vector
    // Green-Ampt work vector: capillary head x moisture deficit per cell (m), kept for the run
    fixed_array_1d<double> SFM;
    // volume each cell booked to its overland head boundary in the last infiltration step (m3)
    fixed_array_1d<double> inf_bound_vol;
    // depth of the roots of each cell's Richards column (m): the soil-moisture depth, no deeper
    // than the vegetation in long-term Penman runs
    fixed_array_1d<double> root_depth;
    fixed_array_1d<double> Wp;               // wilting point per cell (infiltration table)
    fixed_array_1d<double> Ws1;              // per-cell vector
    fixed_array_1d<double> Ws1_L1;           // per-cell vector
    fixed_array_1d<double> Ws1_L2;           // per-cell vector
    fixed_array_1d<double> soil_depth;       // per-cell vector
    // Long-term accounting: the potential evaporation rates (cm/s) and the rain rate of each
    // cell in force when the current accounting interval began. The step applies them to the
    // whole interval, so that the rate of an hour serves the hour after it was computed, in
    // hourly and shorter steps alike, and no other.
    fixed_array_1d<double> sm_pot_et;
    fixed_array_1d<double> sm_pot_aet;
    fixed_array_1d<double> sm_ri;
    int sm_forcing_taken = 0; // 1 once the forcing of a first interval has been taken
    // Accounting work vector: each cell's terms of the step's totals (made on first use)
    fixed_array_1d<sm_cell_terms> sm_terms;
    // Brooks-Corey powers of the cells' parameters, for the redistribution and the accounting
    bc_powers bc_pow;
    // 1 while the current event is active: set when its rain starts (or at setup for uniform rain),
    // cleared when the rain stops in distribution and when overland routing ends the event
    int event_running = 0;
    // basin actual evapotranspiration of the last hour in cm/h; used by the Sacramento model
    double aet_rate = 0.0;
    // basin average of the initial soil water content relative to porosity (fraction), computed at
    // event start (redistribution, layered and Richards long-term runs)
    double init_soil_water_content = 0.0;
    // 1 while a wet period runs between events (set by event start, snowmelt or exfiltration;
    // cleared when the clocks jump to the next event)
    int wet_period = 0;
    // sweep-order toggle of overland constituent transport, 1 or 2, flipped after every transport
    // step; default 1
    int ov_transport_alternate = 1;

    fixed_array_1d<double> ov_exfil_vol; // vector
    // exfiltrated volume per cell handed to soil constituent transport (m3)
    fixed_array_1d<double> soil_exfil_vol;
    // constituent mass brought to the surface by exfiltration [constituent][cell] (g)
    flex_array_2d<double> ov_exfil_con_mass{0};
    fixed_array_1d<double> ov_infil_vol; // vector

    fixed_array_1d<double> wetdep; // layered-soil infiltration array passed to inf_gna_multi
    // [cell][layer] soil moisture of the multi-layer soil, passed to the GIPL moisture linkage and
    // read by the hot-start and infiltration steps
    fixed_array_2d<double> THETA_ML;
    // event volume moved from groundwater to the unsaturated zone, recharge excluded, in m3
    double event_gw_to_unsat_vol = 0.0;
    // exfiltration array allocated by Read_GW1, used by infiltration and the groundwater step
    fixed_array_1d<double> exfiltrate;
    fixed_array_1d<int> yes_exfil; // 1 when groundwater reaches the surface and exfiltrates
    double run_init_gw_vol = 0.0;  // groundwater volume at the start of the run
    // soil moisture array shared by the redistribution infiltration, the groundwater step and the
    // mass balances
    fixed_array_1d<double> gw_inf_redist_theta;
    fixed_array_2d<double> THETA; // [cell][node] soil moisture of the Richards solver
    fixed_array_2d<double> DZ;    // [cell][node] node thickness
    // [cell][node] soil parameter array of the Brooks and Havercamp relations, also read by ET and
    // the soil contaminant step
    fixed_array_2d<double> THETAS;
    fixed_array_1d<double> dtr;     // Richards array per cell
    fixed_array_1d<double> avgks;   // Richards array per cell
    fixed_array_1d<double> totaldz; // Richards array per cell
    fixed_array_1d<int> num1;       // soil column array filled by the soil table reader
    fixed_array_1d<int> num2;       // soil column array filled by the soil table reader
    fixed_array_1d<int> num3;       // soil column array filled by the soil table reader
    // soil column array filled by the soil table reader, the node count of each cell's column (loop
    // bound of the THETA x DZ sums)
    fixed_array_1d<int> numcells;
    fixed_array_1d<int> numtot;       // soil column array filled by the soil table reader
    fixed_array_1d<int> bound_type;   // soil column array of the Richards set-up
    fixed_array_1d<double> bottomfav; // flux array passed to the soil-moisture steps
    fixed_array_1d<double> gwrechage; // groundwater recharge per cell, written as the recharge maps
    // flux array of the soil-moisture step used with L1L2_Flux by the soil contaminant transport;
    // allocated under the name of bottomfav
    fixed_array_1d<double> bottom_flux;
    // soil flux array of the soil-moisture step, also used by the soil contaminant transport
    fixed_array_1d<double> L1L2_Flux;
    fixed_array_1d<double> VOLCHANGE;   // vector
    fixed_array_1d<double> MASSERROR;   // vector
    fixed_array_1d<double> DIRECT_EVAP; // direct evaporation per cell
    // infiltration array of the Richards step, read by the event mass balance
    fixed_array_1d<double> inf_rich;
    // work vectors of the Richards solver, one set per thread of the run (made at start-up)
    fixed_array_1d<double> rich_work;
    int rich_work_slots = 0;
    // column sub-steps the solver has taken in the run (a measure of its work)
    double rich_substeps = 0.0;

    // evaporation returned by the last Richards or soil-moisture call (depth); added times the cell
    // area to tot_evap_vol and event_evap_vol
    double step_evap = 0.0;

    // Sacramento model parameters and state of the basin (capacities first, current storages uztwc,
    // uzfwc, lztwc, lzfsc, lzfpc, total residual)
    fland_params sac_params;
    double sac_init_uztwc = 0.0;     // uztwc at the start of the run
    double sac_init_uzfwc = 0.0;     // uzfwc at the start of the run
    double sac_init_lztwc = 0.0;     // lztwc at the start of the run
    double sac_init_lzfpc = 0.0;     // lzfpc at the start of the run
    double sac_init_lzfsc = 0.0;     // lzfsc at the start of the run
    fixed_array_1d<double> topo_dex; // topographic index
    // depth infiltrated (m) summed over cells and infiltration steps, for the Sacramento step
    double sac_infil_depth = 0.0;
    double sac_init_storage_mm = 0.0; // initial subsurface storage in mm
    double sac_pet_mm = 0.0;          // potential ET handed to the Sacramento model in mm
    double sac_aet_mm = 0.0;          // actual ET of the Sacramento model in mm
    // run total of Sacramento outflow as a volume (watershed_area x mm / 1000)
    double sac_outflow_vol = 0.0;
    double sac_rain_mm = 0.0; // rainfall input to the Sacramento model in mm
    // initial storage of the Sacramento volume balance in mm; printed times the watershed area as
    // "Initial volume="
    double sac_vol_init_mm = 0.0;
    // precipitation of the Sacramento volume balance in mm; printed as "Volume of precip="
    double sac_vol_precip_mm = 0.0;
    double sac_outflow_mm = 0.0; // subsurface runoff of the Sacramento model in mm
    // ET of the Sacramento volume balance in mm; printed as "Volume of ET="
    double sac_vol_et_mm = 0.0;
    int num_basins = 0;                // card num_basins of the Sacramento file (not used further)
    int sac_step_count = 0;            // Sacramento steps taken in the run
    double sac_infil_depth_last = 0.0; // sac_infil_depth at the last Sacramento step
    double sac_infil_mm = 0.0;         // input of the last Sacramento step, mm
    // demand handed to the last Sacramento step, mm; after the step its actual evapotranspiration
    double sac_et_mm = 0.0;
    double sac_deep_recharge = 0.0;    // deep recharge of the last Sacramento step, mm
    double sac_deep_recharge_mm = 0.0; // run total deep recharge, mm
    // per-cell factor of the channel cells in the Sacramento link weights
    fixed_array_1d<double> sac_chan_topo;
    congw_params congw; // conceptual groundwater model parameters and state
    // depth infiltrated (m) summed over cells and infiltration steps, for the conceptual
    // groundwater step
    double congw_infil_depth = 0.0;
    double congw_infil_depth_last = 0.0; // congw_infil_depth at the last step
    int congw_step_count = 0;            // conceptual groundwater steps taken in the run
    fixed_array_1d<double> upslope_area; // vector
    fixed_array_1d<double> area_redux;   // area-reduction factor

    // multi-layer soil records indexed by soil type, the cell's entry being
    // soil_layers[soiltype[cell]]
    zeroed_table<layered, 100000> soil_layers;

    // The soil's side of the permafrost columns (the columns themselves are the snow's):
    fixed_array_2d<double>
        fr_lq_wat; // GIPL array passed to the thermal/hydraulic conductivity linkage
    fixed_array_2d<int> node_toGIPL;   // link from each cell's soil nodes to the GIPL nodes
    fixed_array_2d<int> node_fromGIPL; // link from each cell's GIPL nodes back to the soil nodes
    int gipl_link_nodes = 0;           // soil-node rows of fr_lq_wat, K_init and node_fromGIPL
    // unfrozen conductivity of each soil node of a permafrost cell [cell][node], which the frost
    // lowers in KHEAD
    fixed_array_2d<double> K_init;
    // the Richards columns' nodes [cell][node]: heads, conductivities, capacities, fluxes and
    // soil parameters, and the solver's work vectors [node]
    fixed_array_2d<double> PHEAD;       // [cell][node] Richards solver array
    fixed_array_2d<double> KHEAD;       // [cell][node] Richards solver array
    fixed_array_2d<double> WATCAP;      // [cell][node] Richards solver array
    fixed_array_2d<double> WATFLUX;     // [cell][node] Richards solver array
    fixed_array_2d<double> SOURCE;      // [cell][node] Richards solver array
    fixed_array_2d<double> KS;          // [cell][node] Richards soil parameter array
    fixed_array_2d<double> thehac;      // [cell][node] soil parameter array of the Brooks relation
    fixed_array_2d<double> BChc;        // [cell][node] soil parameter array of the Brooks relation
    fixed_array_2d<double> BP;          // [cell][node] soil parameter array of the Brooks relation
    fixed_array_2d<double> LAM;         // [cell][node] soil parameter array of the Brooks relation
    // [cell][node] soil parameter array of the Brooks and Havercamp relations
    fixed_array_2d<double> THETAR;
    fixed_array_2d<double> THETAWP; // [cell][node] soil parameter array
    fixed_array_2d<double> THETAFC; // [cell][node] soil parameter array
    fixed_array_2d<double> ALPHA;   // [cell][node] soil parameter array of the Havercamp relation
    fixed_array_2d<double> BETA;    // [cell][node] soil parameter array of the Havercamp relation
    fixed_array_2d<double> AHAV;    // [cell][node] soil parameter array of the Havercamp relation
    fixed_array_2d<double> BHAV;    // [cell][node] soil parameter array of the Havercamp relation
    fixed_array_1d<double> KRINTER; // Richards solver work array
    fixed_array_1d<double> PHEADITER; // Richards solver work array
    // The terms of the run's water balance this folder books (output reads them; see
    // "The balance ledger" in docs/ARCHITECTURE.md).
    double event_init_soil_vol = 0.0;  // soil water volume at event start in m3
    // what the Richards columns gained beyond what passed their surfaces and bottoms, run total
    // (m3; positive: water created)
    double rich_column_error = 0.0;
    // the part of rich_column_error the events' Richards lines cover: up to the last event's
    // end, or to the start of the event running
    double rich_error_covered = 0.0;
    // the columns' error between the last event's balance and this event's start, which this
    // event's Richards line adds to its own (m3)
    double event_rich_error_before = 0.0;
    // soil water total computed by the infiltration setup at the start of the run; used in the soil
    // water balance of the final summary
    double run_init_soil_water_vol = 0.0;
    int event_start_num_cells = 0; // cell count printed at event start
    // overland lake volume at the start of the run (water surface minus cell elevation times cell
    // area over all lake cells)
    double run_init_oland_lake_vol = 0.0;
    // run total of evapotranspiration the soil-moisture accounts drew from below their depth (m3)
    double tot_subsoil_evap_vol = 0.0;
    double event_evap_vol = 0.0; // event evaporation volume
    double tot_infil_vol = 0.0;  // run total infiltration volume
    // sum of aquifer_storage and richards_soil_water, recomputed by the infiltration setup and each
    // groundwater step
    double subsurface_storage = 0.0;
    // sum over cells of (elevgw - bottom_elev) x gw_array_porosity x 100, recomputed by each
    // groundwater step
    double aquifer_storage = 0.0;
    // sum over cells and soil nodes of THETA x DZ (Richards runs), recomputed by each groundwater
    // step
    double richards_soil_water = 0.0;
    double sac_et_vol = 0.0;             // Sacramento evapotranspiration volume of the event, m3
    double event_sac_baseflow_vol = 0.0; // event base flow from the Sacramento model
    double event_start_sac_storage_vol = 0.0; // Sacramento subsurface storage at event start
    double event_sac_infil_vol = 0.0;         // event infiltration handed to the Sacramento model
    double total_exfil_vol = 0.0;             // exfiltrated volume over the run:")
    double tot_direct_evap_vol = 0.0;         // run total direct evaporation
    double tot_unsat_downward_flux = 0.0;     // run total downward flux from the unsaturated zone
    double run_init_soil_vol = 0.0;           // soil water volume at the start of the run
    double tot_evap_vol = 0.0;                // run total evaporation volume
    // direct evaporation (m3) the soil's event end took from the cells (long-term runs)
    double event_direct_evap_taken = 0.0;
    // the run's start volumes and evaporation in the Sacramento model's terms, set at the run's
    // end: tension water is the soil, free water the aquifer (m3)
    double sac_run_init_soil_vol = 0.0;
    double sac_run_init_gw_vol = 0.0;
    double sac_tot_evap_vol = 0.0;
};
