// Opening the project's files: each failing row stops with its role (or its own code),
// mapping-table parameters tolerate missing maps, the nutrient opener keeps its place,
// the summary file receives every later message, and the soil-moisture diagnostics file starts
// with its header.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "golden_messages.h"
#include "input/input_state.h"
#include "output/output_cards.h"
#include "run/driver.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "input/openfiles.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

using korve_test::golden_message;

// Overload for names held as std::string: plain assignment keeps any length, and an empty string
// leaves the field empty, which is how the "no SUMMARY card" row stands for a card that was never
// given.
void set(std::string& field, const std::string& s) {
    field = s;
}
// Overload for names held in fixed char arrays: snprintf with the array size N writes at most N-1
// characters plus the terminator, so a long path is cut short instead of running past the array.
template <std::size_t N> void set(char (&field)[N], const std::string& s) {
    std::snprintf(field, N, "%s", s.c_str());
}

// A location list given on output's card, handed to input by the run as it does after reading.
void set_list(main_var_struct& var, int output_options::*given, std::string output_options::*file,
              const std::string& name) {
    // The pointer-to-member arguments let one helper serve every list given on output's card
    // (hydrograph, depth-discharge and theta lists). The flag and the name are both written to
    // output's options before the hand-over is called, so the hand-over sees the request complete.
    var.output_opts.get()->*given = 1;
    var.output_opts.get()->*file = name;
    main_hand_output_requests(&var);
}

// Each test starts from RunStateTest's record with the four baseline names set. Tests that loop
// replace var with a new run_record and reset errptr themselves, then call baseline() again,
// because a new record starts with none of these names.
class OpenFiles : public RunStateTest {
  protected:
    // The base set-up runs first because baseline() writes through var, which must already exist.
    void SetUp() override {
        RunStateTest::SetUp();
        baseline();
    }
    // Mask, elevation, summary and outlet hydrograph that open.
    void baseline() {
        set(var->options->watershed_mask_file, in("mask.asc"));
        set(var->options->elevation_file, in("elev.asc"));
        set(var->options->summary_file, path("summary.out"));
        set(var->output_opts->outlet_hydro_file, path("outlet.out"));
    }
    // An input file that exists.
    std::string in(const std::string& name) { return write(name, "x\n"); }
    // An input file that does not exist, and an output that cannot be created.
    std::string missing() const { return path("missing.asc"); }
    // Nothing here creates no_such_folder, so opening this path for writing fails; output rows
    // rely on that to make their open fail.
    std::string bad_out() const { return path("no_such_folder/out.txt"); }

    // Runs the step and the driver's report; returns what reached the screen.
    std::string run() {
        // This is done on every call, so a test that has just swapped in a new run_record still
        // has the process cards before the step opens anything.
        install_process_cards(); // the process folders' cards, as a run has them
        // Capture starts before the step, so the returned text holds both what main_openfiles
        // prints and what the report prints.
        capture();
        main_openfiles(var.get());
        // The code is copied right after the step and before the report, so it holds what
        // main_openfiles left in the record.
        code = errptr.code;
        report();
        // An empty string here means the step printed nothing and the report had nothing to say;
        // several tests check for exactly that.
        return captured();
    }
    // Error code from the most recent run(); it stays zero until run() is first called.
    int code = 0;
};

// One row of the failure table: a setter that makes a single file bad on top of the baseline, plus
// the error record that the row must leave behind.
struct fail_case {
    const char* what;
    // Called on a new record after baseline(), so each row sees only its own changes.
    std::function<void(main_var_struct&)> set;
    // Expected errptr.code: ERR_OPEN_FILE for most rows, or one of the location-output codes for
    // the rows that pair a list with its output.
    int code;
    // For ERR_HYD_LOCATION_OUT and the other location-output rows, this holds the output path. For
    // the theta output row it holds the input list instead.
    std::string name; // error record's name (a role, or a file for codes 48-51)
    // For location-output rows this is the paired input list, or empty when no list name was set,
    // as in the concentration row. For the theta output row it is the output path followed by a
    // parenthesised field name.
    std::string file; // error record's file
};

// One failing row after another: code, the record's two texts, the message on the screen
// and, from the summary file on, in that file too.
TEST_F(OpenFiles, EachFailingRowStopsWithItsRoleAndName) {
    // M names an input that is never written, and B names an output in a folder that does not
    // exist. One such path per row is enough to make that row fail at a single known file.
    const std::string M = missing(), B = bad_out();
    // Working partners for rows that must get past an earlier file of the same group (a location
    // list, a boundary file, a lake map) before they reach the file that fails.
    const std::string ok_in = in("present.asc"), ok_out = path("written.out");
    // Turns on Green-Ampt infiltration, which the conductivity, capillary, porosity and moisture
    // rows need before their own file flag matters.
    const auto ga = [&](main_var_struct& var) { var.input->green_ampt = 1; };
    // Sets up a long-term run with an ASCII weather file that opens. Rows that test the weather
    // file itself override hmet_file with M after calling this.
    const auto lt = [&](main_var_struct& var) {
        var.long_term = 1;
        var.forcing->hmet_ascii = 1;
        set(var.forcing_opts->hmet_file, ok_in);
    };
    // Turns on groundwater with a boundary file and an aquifer-bottom file that both open. Each
    // groundwater row then overrides just one file, so the row fails there and nowhere else.
    const auto gw = [&](main_var_struct& var) {
        var.subsurface->gw_simulation = 1;
        set(var.subsurface_opts->gw_boundfile, ok_in);
        set(var.subsurface_opts->aquifer_bottom_file, ok_in);
    };
    // Rows do not depend on one another. Their order only affects how failures read in the trace,
    // because the loop rebuilds the record for every row.
    const std::vector<fail_case> cases = {
        {"mask", [&](main_var_struct& var) { set(var.options->watershed_mask_file, M); },
         ERR_OPEN_FILE, "watershed mask", M},
        {"elevation", [&](main_var_struct& var) { set(var.options->elevation_file, M); },
         ERR_OPEN_FILE, "elevation data", M},
        {"no SUMMARY card", [&](main_var_struct& var) { set(var.options->summary_file, ""); },
         ERR_OPEN_FILE, "output summary", ""},
        {"outlet hydrograph",
         [&](main_var_struct& var) { set(var.output_opts->outlet_hydro_file, B); }, ERR_OPEN_FILE,
         "output hydrograph", B},
        {"overland depth locations",
         [&](main_var_struct& var) {
             // Turning on the output is what makes the location list needed; with M as the list,
             // the row fails before any output is created.
             var.output_opts->overland_depths = 1;
             set(var.output_opts->overland_depth_location_file, M);
         },
         ERR_OPEN_FILE, "overland depth locations", M},
        {"overland depth output",
         [&](main_var_struct& var) {
             // With a list that opens, the only file left to fail in this row is the depth output
             // in the missing folder.
             var.output_opts->overland_depths = 1;
             set(var.output_opts->overland_depth_location_file, ok_in);
             set(var.output_opts->overland_depths_file, B);
         },
         ERR_OPEN_FILE, "overland depth output", B},
        {"overland wse locations",
         [&](main_var_struct& var) {
             var.output_opts->overland_wse = 1;
             set(var.output_opts->overland_wse_location_file, M);
         },
         ERR_OPEN_FILE, "overland wse locations", M},
        {"overland wse output",
         [&](main_var_struct& var) {
             var.output_opts->overland_wse = 1;
             set(var.output_opts->overland_wse_location_file, ok_in);
             set(var.output_opts->overland_wse_file, B);
         },
         ERR_OPEN_FILE, "overland wse output", B},
        {"groundwater boundary",
         [&](main_var_struct& var) {
             // gw() has just set the boundary to a present file; overriding it with M makes the
             // boundary the row's single missing file.
             gw(var);
             set(var.subsurface_opts->gw_boundfile, M);
         },
         ERR_OPEN_FILE, "groundwater boundary", M},
        {"well location",
         [&](main_var_struct& var) {
             gw(var);
             // The well flag brings in the well location list and the level output; this row fails
             // on the list.
             var.subsurface->gw_well_level = 1;
             set(var.subsurface_opts->out_well_location_file, M);
         },
         ERR_OPEN_FILE, "well location", M},
        {"well level output",
         [&](main_var_struct& var) {
             gw(var);
             // The list opens, so the failure falls on the level output, whose name is held in
             // subsurface's state rather than its options.
             var.subsurface->gw_well_level = 1;
             set(var.subsurface_opts->out_well_location_file, ok_in);
             set(var.subsurface->gw_well_level_file, B);
         },
         ERR_OPEN_FILE, "well level output", B},
        {"groundwater conductivity",
         [&](main_var_struct& var) {
             gw(var);
             var.subsurface->gw_hycond_map = 1;
             set(var.subsurface_opts->gw_hycond_map_file, M);
         },
         ERR_OPEN_FILE, "groundwater hycond", M},
        {"groundwater porosity",
         [&](main_var_struct& var) {
             gw(var);
             var.subsurface->gw_porosity_map = 1;
             set(var.subsurface_opts->gw_porosity_map_file, M);
         },
         ERR_OPEN_FILE, "groundwater porosity", M},
        {"water table",
         [&](main_var_struct& var) {
             gw(var);
             var.subsurface_opts->water_table = 1;
             set(var.subsurface_opts->water_table_file, M);
         },
         ERR_OPEN_FILE, "water table", M},
        {"aquifer bottom",
         [&](main_var_struct& var) {
             gw(var);
             set(var.subsurface_opts->aquifer_bottom_file, M);
         },
         ERR_OPEN_FILE, "aquifer bottom", M},
        {"Richards soil map without a Richards table",
         [&](main_var_struct& var) {
             // With no mapping-table Richards flag, a missing soil type map is an error; compare
             // the Brooks rows below, where the same map may be absent.
             var.input->inf_richards = 1;
             set(var.soil->soil_type_map_file, M);
         },
         ERR_OPEN_FILE, "soil type", M},
        {"layered soil table without the multi-layer table",
         [&](main_var_struct& var) {
             // The soil map opens, so the row gets as far as the multi-layer table and fails
             // there.
             var.input->inf_layered_soil = 1;
             set(var.soil->soil_type_map_file, ok_in);
             set(var.soil_opts->soil_layer_input_file, M);
         },
         ERR_OPEN_FILE, "multi-layer soil table", M},
        {"Richards water table",
         [&](main_var_struct& var) {
             var.input->inf_richards = 1;
             // The Brooks table flag lets the soil map be missing, so this row passes the soil map
             // and fails on the water table.
             var.input->mtable_flags.richards_brooks = 1;
             var.subsurface_opts->water_table = 1;
             set(var.subsurface_opts->water_table_file, M);
         },
         ERR_OPEN_FILE, "water table", M},
        {"Richards aquifer bottom",
         [&](main_var_struct& var) {
             var.input->inf_richards = 1;
             // The Havercamp flag does the same for the aquifer-bottom row: groundwater is on with
             // a boundary that opens, and only the aquifer bottom is missing.
             var.input->mtable_flags.richards_havercamp = 1;
             var.subsurface->gw_simulation = 1;
             set(var.subsurface_opts->gw_boundfile, ok_in);
             set(var.subsurface_opts->aquifer_bottom_file, M);
         },
         ERR_OPEN_FILE, "aquifer bottom", M},
        {"permafrost temperature output",
         [&](main_var_struct& var) {
             // An output row: the permafrost temperature file cannot be created in the missing
             // folder.
             var.snow_opts->permafrost_gipl = 1;
             set(var.snow_opts->out_gipl_temp_file, B);
         },
         ERR_OPEN_FILE, "permafrost_temperature_output", B},
        {"soil moisture",
         [&](main_var_struct& var) {
             // Green-Ampt is on and no mapping-table flag is set, so the missing moisture map
             // counts as an error (contrast MappingTableSectionsTolerateMissingMaps).
             ga(var);
             var.soil->moisture = 1;
             set(var.soil_opts->moisture_file, M);
         },
         ERR_OPEN_FILE, "soil moisture", M},
        {"conductivity",
         [&](main_var_struct& var) {
             ga(var);
             var.soil->conductivity = 1;
             set(var.soil_opts->conductivity_file, M);
         },
         ERR_OPEN_FILE, "Ks", M},
        {"capillary head",
         [&](main_var_struct& var) {
             ga(var);
             var.soil->capillary = 1;
             set(var.soil_opts->capillary_file, M);
         },
         ERR_OPEN_FILE, "Hc", M},
        {"porosity",
         [&](main_var_struct& var) {
             ga(var);
             var.soil->porosity = 1;
             set(var.soil_opts->porosity_file, M);
         },
         ERR_OPEN_FILE, "soil porosity", M},
        {"pore index",
         [&](main_var_struct& var) {
             // Pore index and residual saturation are reached through the redistribution switch
             // rather than Green-Ampt.
             var.input->inf_redist = 1;
             var.soil->pore_index = 1;
             set(var.soil_opts->pore_index_file, M);
         },
         ERR_OPEN_FILE, "pore dist. index", M},
        {"residual saturation",
         [&](main_var_struct& var) {
             var.input->inf_redist = 1;
             var.soil->residual_sat = 1;
             set(var.soil_opts->residual_sat_file, M);
         },
         ERR_OPEN_FILE, "residual saturation", M},
        {"weather file",
         [&](main_var_struct& var) {
             lt(var);
             set(var.forcing_opts->hmet_file, M);
         },
         ERR_OPEN_FILE, "hydromet data", M},
        {"orographic gages",
         [&](main_var_struct& var) {
             lt(var);
             var.forcing->hmet_orog_gages = 1;
             set(var.forcing_opts->hmet_orog_gages_file, M);
         },
         ERR_OPEN_FILE, "orog met data", M},
        {"albedo",
         [&](main_var_struct& var) {
             lt(var);
             var.forcing->albedo = 1;
             set(var.forcing_opts->albedo_file, M);
         },
         ERR_OPEN_FILE, "albedo", M},
        {"vegetation height",
         [&](main_var_struct& var) {
             lt(var);
             // The chained assignment sets both et_calc_penman and vheight to 1; each Penman map
             // row raises the Penman switch together with its own map flag.
             var.forcing->et_calc_penman = var.forcing->vheight = 1;
             set(var.forcing_opts->vheight_file, M);
         },
         ERR_OPEN_FILE, "veg. height", M},
        {"transmission coefficient",
         [&](main_var_struct& var) {
             lt(var);
             var.forcing->et_calc_penman = var.forcing->tcoeff = 1;
             set(var.forcing_opts->tcoeff_file, M);
         },
         ERR_OPEN_FILE, "trans. coeff", M},
        {"canopy resistance",
         [&](main_var_struct& var) {
             lt(var);
             var.forcing->et_calc_penman = var.forcing->canopy = 1;
             set(var.forcing_opts->canopy_file, M);
         },
         ERR_OPEN_FILE, "canopy resist.", M},
        {"wilting point",
         [&](main_var_struct& var) {
             lt(var);
             var.forcing->et_calc_penman = var.forcing->wilting_point = 1;
             set(var.forcing_opts->wilting_point_file, M);
         },
         ERR_OPEN_FILE, "wilting point", M},
        {"rain-gage file",
         [&](main_var_struct& var) {
             var.forcing->precip_file_given = 1;
             set(var.forcing_opts->precip_file, M);
         },
         ERR_OPEN_FILE, "raingage data", M},
        {"grid-stream connectivity",
         [&](main_var_struct& var) {
             // The chained assignment turns on both explicit channel routing and the grid-stream
             // switch that asks for the connectivity file.
             var.input->chan_explic = var.chan->gst_active = 1;
             set(var.channel_opts->stream_cell_file, M);
         },
         ERR_OPEN_FILE, "grid-stream connectivity", M},
        {"interception storage",
         [&](main_var_struct& var) {
             var.forcing_opts->interception = 1;
             set(var.forcing_opts->storage_capacity_file, M);
         },
         ERR_OPEN_FILE, "interception storage", M},
        {"interception coefficient",
         [&](main_var_struct& var) {
             // The storage capacity file opens, so the interception row fails on the coefficient
             // file.
             var.forcing_opts->interception = 1;
             set(var.forcing_opts->storage_capacity_file, ok_in);
             set(var.forcing_opts->interception_coeff_file, M);
         },
         ERR_OPEN_FILE, "interception coeff.", M},
        {"overland lake map",
         [&](main_var_struct& var) {
             var.overland_opts->overland_lake_map = 1;
             set(var.overland_opts->overland_lake_map_file, M);
         },
         ERR_OPEN_FILE, "overland lake map", M},
        {"overland lake data",
         [&](main_var_struct& var) {
             // The lake map opens, so the row fails on the lake data file.
             var.overland_opts->overland_lake_map = 1;
             set(var.overland_opts->overland_lake_map_file, ok_in);
             set(var.overland_opts->overland_lake_file, M);
         },
         ERR_OPEN_FILE, "overland lake data", M},
        {"retention depth",
         [&](main_var_struct& var) {
             var.overland_opts->reten_depth = 1;
             set(var.overland_opts->reten_depth_file, M);
         },
         ERR_OPEN_FILE, "retention depth", M},
        {"roughness",
         [&](main_var_struct& var) {
             var.ov->sw.roughness = 1;
             set(var.overland_opts->roughness_file, M);
         },
         ERR_OPEN_FILE, "Manning roughness", M},
        {"channel input",
         [&](main_var_struct& var) {
             var.input->chan_explic = 1;
             set(var.channel_opts->channel_input, M);
         },
         ERR_OPEN_FILE, "channel input", M},
        {"channel hot-start depths written",
         [&](main_var_struct& var) {
             var.chan->write_chan_hotstart = 1;
             // Hot-start names are std::string, so the extension is appended directly, and the
             // record's file is that full name including ".dht".
             var.chan->write_chan_hotstart_depth_file = B + ".dht";
         },
         ERR_OPEN_FILE, "channel depth", B + ".dht"},
        {"channel hot-start discharges written",
         [&](main_var_struct& var) {
             var.chan->write_chan_hotstart = 1;
             // The depth hot start can be written, so the row goes on to the discharge file and
             // fails there.
             var.chan->write_chan_hotstart_depth_file = ok_out + ".dht";
             var.chan->write_chan_hotstart_discharge_file = B + ".qht";
         },
         ERR_OPEN_FILE, "channel discharge", B + ".qht"},
        {"overland hot start",
         [&](main_var_struct& var) {
             var.overland_opts->ov_init_depth = 1;
             set(var.overland_opts->ov_init_depth_file, M);
         },
         ERR_OPEN_FILE, "overland hotstart", M},
        {"snow water equivalent hot start",
         [&](main_var_struct& var) {
             lt(var); // an event run does not read the map
             var.snow_opts->init_swe_depth = 1;
             set(var.snow_opts->init_swe_depth_file, M);
         },
         ERR_OPEN_FILE, "SWE input hotstart", M},
        {"soil moisture hot start",
         [&](main_var_struct& var) {
             var.soil_opts->read_sm_hotstart = 1;
             set(var.soil_opts->read_sm_hotstart_file, M);
         },
         ERR_OPEN_FILE, "soil moisture hotstart", M},
        {"channel hot-start depths read",
         [&](main_var_struct& var) {
             var.chan->read_chan_hotstart = 1;
             // A missing depth hot start is an error; the discharge file, by contrast, is optional
             // (see ChannelHotStartDischargesAreOptional).
             var.chan->read_chan_hotstart_depth_file = M + ".dht";
         },
         ERR_OPEN_FILE, "channel depth", M + ".dht"},
        {"hydrograph locations",
         [&](main_var_struct& var) {
             // The list reaches input only through set_list's hand-over, as it does in a real run.
             set_list(var, &output_options::in_hyd_location,
                      &output_options::in_hyd_location_file, M);
         },
         ERR_OPEN_FILE, "hydrograph location", M},
        {"hydrograph location output",
         [&](main_var_struct& var) {
             // The list opens, so the error is on the output. For this code the record swaps its
             // fields: the output path goes in name and the list in file.
             set_list(var, &output_options::in_hyd_location,
                      &output_options::in_hyd_location_file, ok_in);
             set(var.output_opts->out_hyd_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"groundwater flux locations",
         [&](main_var_struct& var) {
             var.subsurface_opts->in_gwflux_location = 1;
             set(var.subsurface_opts->in_gwflux_location_file, M);
         },
         ERR_OPEN_FILE, "groundwater flux location", M},
        {"groundwater flux output",
         [&](main_var_struct& var) {
             // The groundwater flux list is set on subsurface's options, but its output name is
             // set on output's.
             var.subsurface_opts->in_gwflux_location = 1;
             set(var.subsurface_opts->in_gwflux_location_file, ok_in);
             set(var.output_opts->out_gwflux_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"depth and discharge cell locations",
         [&](main_var_struct& var) {
             set_list(var, &output_options::in_celldepdis_location,
                      &output_options::in_celldepdis_location_file, M);
         },
         ERR_OPEN_FILE, "dep dis cell location", M},
        {"depth and discharge cell output",
         [&](main_var_struct& var) {
             set_list(var, &output_options::in_celldepdis_location,
                      &output_options::in_celldepdis_location_file, ok_in);
             set(var.output_opts->out_celldepdis_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"runoff in mm/h",
         [&](main_var_struct& var) {
             var.output_opts->runoff_mmph = 1;
             set(var.output_opts->runoff_mmph_file, B);
         },
         ERR_OPEN_FILE, "optional runoff hydrograph in mm per hour", B},
        {"rainfall in mm/h",
         [&](main_var_struct& var) {
             var.forcing_opts->rainfall_mmph = 1;
             set(var.forcing_opts->rainfall_mmph_file, B);
         },
         ERR_OPEN_FILE, "optional basin-average rainfall in mm per hour", B},
        {"six-digit hydrograph",
         [&](main_var_struct& var) {
             var.output_opts->sig_outlet_hydro = 1;
             set(var.output_opts->sig_outlet_hydro_file, B);
         },
         ERR_OPEN_FILE, "optional 6 digit hydrograph", B},
        {"superjunction locations",
         [&](main_var_struct& var) {
             var.subsurface_opts->superlink_junc_location = 1;
             set(var.subsurface_opts->superlink_junc_location_file, M);
         },
         ERR_OPEN_FILE, "superjunction location", M},
        {"superjunction flows",
         [&](main_var_struct& var) {
             var.subsurface_opts->superlink_junc_location =
                 var.subsurface_opts->superlink_junc_flow = 1;
             set(var.subsurface_opts->superlink_junc_location_file, ok_in);
             set(var.subsurface_opts->superlink_junc_flow_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"superlink node locations",
         [&](main_var_struct& var) {
             var.subsurface_opts->superlink_node_location = 1;
             set(var.subsurface_opts->superlink_node_location_file, M);
         },
         ERR_OPEN_FILE, "superlink node location", M},
        {"superlink node flows",
         [&](main_var_struct& var) {
             var.subsurface_opts->superlink_node_location =
                 var.subsurface_opts->superlink_node_flow = 1;
             set(var.subsurface_opts->superlink_node_location_file, ok_in);
             set(var.subsurface_opts->superlink_node_flow_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"lake output",
         [&](main_var_struct& var) {
             var.channel_opts->lake_output = 1;
             set(var.channel_opts->lake_output_file, B);
         },
         ERR_OPEN_FILE, "lake output", B},
        {"depth location output",
         [&](main_var_struct& var) {
             // The depth output is paired with input's hydrograph list name, which ends up as the
             // record's file.
             var.quality_opts->out_dep_location = 1;
             set(var.input->in_hyd_location_file, ok_in);
             set(var.quality_opts->out_dep_location_file, B);
         },
         ERR_DEP_LOCATION_OUT, B, ok_in},
        {"concentration location output",
         [&](main_var_struct& var) {
             // No list name is set in this row, so the record's file is left empty.
             var.quality->out_con_location = 1;
             set(var.quality_opts->out_con_location_file, B);
         },
         ERR_CON_LOCATION_OUT, B, ""},
        {"mass location output",
         [&](main_var_struct& var) {
             var.quality->out_mass_location = 1;
             set(var.input->in_hyd_location_file, ok_in);
             set(var.quality_opts->out_mass_location_file, B);
         },
         ERR_CON_LOCATION_OUT, B, ok_in},
        {"theta locations",
         [&](main_var_struct& var) {
             set_list(var, &output_options::in_theta_location,
                      &output_options::in_theta_location_file, M);
         },
         ERR_OPEN_FILE, "in_theta location", M},
        {"theta location output",
         [&](main_var_struct& var) {
             // The theta output failure carries the list as name and the output path, with a
             // parenthesised field name, as file.
             set_list(var, &output_options::in_theta_location,
                      &output_options::in_theta_location_file, ok_in);
             set(var.output_opts->out_theta_location_file, B);
         },
         ERR_THETA_LOCATION_OUT, ok_in, B + " (out_theta_location_file)"},
        {"channel depth output",
         [&](main_var_struct& var) {
             var.output_opts->chan_depth = 1;
             set(var.output_opts->chan_depth_file, B);
         },
         ERR_OPEN_FILE, "output channel depth", B},
        {"channel discharge output",
         [&](main_var_struct& var) {
             var.output_opts->chan_discharge = 1;
             set(var.output_opts->chan_discharge_file, B);
         },
         ERR_OPEN_FILE, "output channel discharge", B},
        {"channel stage output",
         [&](main_var_struct& var) {
             var.output_opts->chan_stage = 1;
             set(var.output_opts->chan_stage_file, B);
         },
         ERR_OPEN_FILE, "output channel stage", B},
        {"channel velocity output",
         [&](main_var_struct& var) {
             var.output_opts->chan_velocity = 1;
             set(var.output_opts->chan_velocity_file, B);
         },
         ERR_OPEN_FILE, "output channel velocity", B},
        {"flood stream output",
         [&](main_var_struct& var) {
             var.output_opts->flood_stream = 1;
             set(var.output_opts->flood_stream_file, B);
         },
         ERR_OPEN_FILE, "output flood stream stage", B},
        {"channel sediment flux output",
         [&](main_var_struct& var) {
             var.output_opts->chan_sed_flux = 1;
             set(var.output_opts->chan_sed_flux_file, B);
         },
         ERR_OPEN_FILE, "output stream_sed_flux", B},
        {"pipe head output",
         [&](main_var_struct& var) {
             // The chained assignment turns on storm sewer and the pipe head output together; the
             // pipe tile and pipe flow rows follow the same pattern.
             var.subsurface_opts->storm_sewer = var.subsurface_opts->pipe_head = 1;
             set(var.subsurface_opts->pipe_head_file, B);
         },
         ERR_OPEN_FILE, "superlink head", B},
        {"pipe tile output",
         [&](main_var_struct& var) {
             var.subsurface_opts->storm_sewer = var.subsurface_opts->pipe_tile = 1;
             set(var.subsurface_opts->pipe_tile_file, B);
         },
         ERR_OPEN_FILE, "superlink tile", B},
        {"pipe flow output",
         [&](main_var_struct& var) {
             var.subsurface_opts->storm_sewer = var.subsurface_opts->pipe_flow = 1;
             set(var.subsurface_opts->pipe_flow_file, B);
         },
         ERR_OPEN_FILE, "superlink flow", B},
        {"contaminant map",
         [&](main_var_struct& var) {
             // The last row in the table: the contaminant map input is missing.
             var.quality_opts->contam_map = 1;
             set(var.quality_opts->contam_map_file, M);
         },
         ERR_OPEN_FILE, "contam", M},
    };
    // Each row gets a new error record and a new run_record, so no open streams or stop flag carry
    // over from the row before.
    for (const fail_case& c : cases) {
        SCOPED_TRACE(c.what);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        // Called again because the new record starts with no names set.
        baseline();
        c.set(*var);
        const std::string out = run();
        EXPECT_EQ(code, c.code);
        // Every row expects stop to be set, meaning the failure ends the step rather than being
        // only a warning.
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.name, c.name);
        EXPECT_EQ(errptr.file, c.file);
        // The expected message is the golden text for the row's code and fields, with a leading
        // newline. The summary file is later expected to hold exactly this text.
        const std::string message = "\n" + golden_message(c.code, c.name, c.file);
        // The file wrapper names an output it could not create before the driver's report; a
        // missing input is named by the report alone.
        const std::string failed = c.code == ERR_OPEN_FILE            ? c.file
                                   : c.code == ERR_THETA_LOCATION_OUT ? B
                                                                      : c.name;
        // rfind(B, 0) returns 0 only when failed starts with B, so the wrapper's note appears only
        // for outputs in the missing folder. For "mask", failed is M and no note is expected. For
        // the channel depth row, failed is B + ".dht", which gets a note. For the theta row,
        // failed is the bare B, without the suffix that c.file carries.
        const std::string note =
            failed.rfind(B, 0) != 0 ? "" : "Error getting new filename from " + failed + "\n";
        // The screen must show exactly the note followed by the message; any other text makes the
        // row fail.
        EXPECT_EQ(out, note + message);
        // From the summary file on, the message reaches that file too.
        const bool summary_open = var->input->summary_fp.get_fp() != nullptr;
        // Only the mask, elevation and summary rows fail before the summary opens; every other row
        // fails after it, so all of them expect it open.
        EXPECT_EQ(summary_open, c.name != "watershed mask" && c.name != "elevation data" &&
                                    c.name != "output summary");
        // The error record is detached before the stream is closed, so it no longer points at a
        // stream that is being closed.
        errptr.out = nullptr;
        var->input->summary_fp.close();
        if (summary_open) {
            // The file holds the message alone: the wrapper's note goes only to the screen.
            EXPECT_EQ(korve_test::read_file(path("summary.out")), message);
        }
    }
}

// A failed row ends the step: no later file is opened.
TEST_F(OpenFiles, AFailureEndsTheStepAtOnce) {
    // The overland hot start is made to fail while two later inputs do exist; a stream opened for
    // either would show that the step carried on past the failure.
    var->overland_opts->ov_init_depth = 1;
    set(var->overland_opts->ov_init_depth_file, missing());
    var->soil_opts->read_sm_hotstart = 1;
    set(var->soil_opts->read_sm_hotstart_file, in("sm.asc"));
    var->quality_opts->contam_map = 1;
    set(var->quality_opts->contam_map_file, in("contam.asc"));
    // The screen text is not checked here; only the record and the streams are.
    run();
    EXPECT_EQ(errptr.name, "overland hotstart");
    // Both later streams stay closed even though their files exist.
    EXPECT_FALSE(var->soil->read_sm_hotstart_fp);
    EXPECT_FALSE(var->quality->contam_map_fp);
    // The outlet hydrograph, opened before the failure, stays open: the failure does not undo
    // earlier opens.
    EXPECT_TRUE(var->output->outlet_hydro_fp);
}

// Parameter maps that the mapping table provides may be missing: no error, stream closed.
TEST_F(OpenFiles, MappingTableSectionsTolerateMissingMaps) {
    // One missing path is used for the maps that are given a name; the other flagged maps have
    // empty names.
    const std::string M = missing();
    var->input->green_ampt = 1;
    // Four Green-Ampt soil maps are flagged with no names. The two mapping-table flags below are
    // what make their absence acceptable.
    var->soil->conductivity = var->soil->capillary = var->soil->porosity = var->soil->moisture =
        1; // empty names: no cards
    var->input->mtable_flags.ga_infiltration = 1;
    var->input->mtable_flags.ga_soil_moisture = 1;
    // The Penman maps need a long-term run with a weather file that opens, as in the failure
    // table's lt rows.
    var->long_term = 1;
    var->forcing->hmet_ascii = 1;
    set(var->forcing_opts->hmet_file, in("hmet.txt"));
    var->forcing->et_calc_penman = 1;
    // All five Penman maps are flagged: albedo and height get the missing path, and the other
    // three have no name. The evapotranspiration section then covers all five.
    var->forcing->albedo = var->forcing->vheight = var->forcing->tcoeff = var->forcing->canopy =
        var->forcing->wilting_point = 1;
    set(var->forcing_opts->albedo_file, M);
    set(var->forcing_opts->vheight_file, M);
    var->input->mtable_flags.evapotranspiration = 1;
    // Interception and retention each pair their switch with the matching mapping-table section;
    // neither is given a file name.
    var->forcing_opts->interception = 1;
    var->input->mtable_flags.interception = 1;
    var->overland_opts->reten_depth = 1;
    var->input->mtable_flags.retention = 1;
    // Roughness is switched on in overland state, not its options, and is covered by the roughness
    // section.
    var->ov->sw.roughness = 1;
    var->input->mtable_flags.roughness = 1;
    // The missing maps are left to the mapping table quietly.
    EXPECT_EQ(run(), "");
    // There is no error code and no stop, so none of these flagged maps was treated as required.
    EXPECT_EQ(errptr.code, 0);
    EXPECT_EQ(errptr.stop, 0);
    // The streams for the missing maps stay closed, while the weather file, which exists, is open.
    EXPECT_FALSE(var->soil->conductivity_fp);
    EXPECT_FALSE(var->soil->moisture_fp);
    EXPECT_FALSE(var->forcing->albedo_fp);
    EXPECT_FALSE(var->ov->roughness_fp);
    EXPECT_TRUE(var->forcing->hmet_fp);
}

// A redistribution run tolerates missing soil tables, creates "evap_out" with the layer
// columns and takes no soil map name from a mapping table without Richards tables.
TEST_F(OpenFiles, RedistributionWritesTheDiagnosticsHeader) {
    // Redistribution with soil-moisture accounting, and no soil tables or maps named at all.
    var->input->inf_redist = 1;
    var->input->sm_accounting = 1;
    // Nothing is printed, even though no soil tables are given.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_TRUE(var->forcing->evap_out_fp);
    // No soil map stream is opened, since no name was given and no mapping table supplies one.
    EXPECT_FALSE(var->soil->soil_type_map_fp);
    // The stream is closed before reading, so the header written through it is on disk when the
    // file is read.
    var->forcing->evap_out_fp.close();
    // The exact text pins every column width. The two avg_theta_L columns at the end are the layer
    // columns that the Richards header leaves out.
    EXPECT_EQ(korve_test::read_file(path("evap_out")),
              "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      "
              "avgbottomfav  CFGI         temp(C) gridded_temp(C) soil_temp(C)   avg_theta_L1  "
              "avg_theta_L2\n");
}

// A Richards run using the Brooks table also creates evap_out, but its header has no layer
// columns.
TEST_F(OpenFiles, RichardsHeaderHasNoLayerColumns) {
    var->input->inf_richards = 1;
    var->input->mtable_flags.richards_brooks = 1;
    run();
    EXPECT_EQ(errptr.stop, 0);
    var->forcing->evap_out_fp.close();
    const std::string header = korve_test::read_file(path("evap_out"));
    // The length fixes every column, and the last 15 characters show the line ends after
    // soil_temp(C) and two spaces, with no avg_theta_L columns.
    EXPECT_EQ(header.size(), 137u);
    EXPECT_EQ(header.substr(header.size() - 15), "soil_temp(C)  \n");
}

// A Richards run without SOIL_TYPE_MAP takes the index map that the mapping table gives the
// Richards table of its retention option.
TEST_F(OpenFiles, RichardsSoilMapComesFromTheMappingTable) {
    // The Soils index map exists; the Other map is named in the table but never written.
    const std::string soils = in("soils.asc");
    // A mapping table that binds only the Brooks Richards table to the Soils index map; the Other
    // map is never linked to a Richards table.
    const std::string table = write("table.cmt", "KORVE_INDEX_MAP_TABLES\n"
                                                 "INDEX_MAP " +
                                                     soils +
                                                     " Soils\n"
                                                     "INDEX_MAP " +
                                                     path("other.asc") +
                                                     " Other\n"
                                                     "RICHARDS_EQN_INFILTRATION_BROOKS Soils\n");
    // Option 1 is the one whose result here is the Soils map, opened. Options 2 and 0 find no map,
    // so the name stays empty and no stream is opened.
    const struct {
        int option;
        std::string name;
        bool open;
    } cases[] = {{1, soils, true}, {2, "", false}, {0, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // Each option starts from a new record, so a map found under one option cannot carry over
        // to the next.
        errptr = err_struct();
        var = std::make_unique<run_record>();
        baseline();
        set(var->input->mapping_table_file, table);
        var->input->inf_richards = 1;
        var->input->mtable_flags.richards_brooks = 1; // the soil map may then be missing
        var->soil_opts->richards_c_option = c.option;
        run();
        // No option stops the step, including those that find no map, because the Brooks flag
        // allows the soil map to be missing.
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(std::string(var->soil->soil_type_map_file), c.name);
        EXPECT_EQ(static_cast<bool>(var->soil->soil_type_map_fp), c.open);
    }
}

// The discharge hot start is opened when it is there; its absence is no error.
TEST_F(OpenFiles, ChannelHotStartDischargesAreOptional) {
    // The absent case runs first, then the present case, each on a new record.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        baseline();
        var->chan->read_chan_hotstart = 1;
        // The depth hot start is always present here, because its absence is an error (see the
        // "channel hot-start depths read" row).
        var->chan->read_chan_hotstart_depth_file = in("run1.dht");
        // In the absent case the path names a file that is never written.
        var->chan->read_chan_hotstart_discharge_file = present ? in("run1.qht") : path("none.qht");
        run();
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_TRUE(var->chan->read_chan_hotstart_depth_fp);
        // The discharge stream is open exactly when its file exists, and stop stays 0 either way.
        EXPECT_EQ(static_cast<bool>(var->chan->read_chan_hotstart_discharge_fp), present);
    }
}

// The nutrient opener runs, with NUTRIENTS on, after the link-node outputs and before the
// storm-sewer outputs; its stop ends the opening. Without NUTRIENTS it opens nothing.
TEST_F(OpenFiles, NutrientOpenerStandsAmongTheNetworkOutputs) {
    // NUTRIENTS on, then off, each on a new record with the same outputs requested.
    for (bool nutrients : {true, false}) {
        SCOPED_TRACE(nutrients);
        errptr = err_struct();
        var = std::make_unique<run_record>();
        baseline();
        // The channel depth output is a link-node output that comes before the nutrient opener;
        // the pipe head output is a storm-sewer output that comes after it.
        var->output_opts->chan_depth = 1;
        set(var->output_opts->chan_depth_file, path("depth.out"));
        var->subsurface_opts->storm_sewer = var->subsurface_opts->pipe_head = 1;
        set(var->subsurface_opts->pipe_head_file, path("head.out"));
        var->quality_opts->nutrients = nutrients ? 1 : 0;
        var->quality_opts->total_chan_n = 1; // in a folder that is not there: the open fails
        var->quality_opts->total_chan_n_file = path("missing/total_n.out");
        // The step is called directly rather than through run(): no process cards are installed,
        // no report is made, and the screen text is thrown away.
        capture();
        main_openfiles(var.get());
        captured();
        // With NUTRIENTS on, the failed total-N open sets stop; with it off, that file is never
        // tried and stop stays 0.
        EXPECT_EQ(errptr.stop, nutrients ? 1 : 0);
        // The depth output opens in both cases, which places it before the nutrient opener's stop.
        EXPECT_TRUE(var->output->chan_depth_fp);
        // The pipe head opens only when NUTRIENTS is off, which places the nutrient stop before
        // the storm-sewer outputs.
        EXPECT_EQ(static_cast<bool>(var->output->pipe_head_fp), !nutrients);
    }
}

// After the summary file opens, the error record writes to it.
TEST_F(OpenFiles, SummaryFileBecomesTheMessageCopy) {
    // The baseline run prints nothing, and afterwards the record's copy pointer is the summary
    // stream.
    EXPECT_EQ(run(), "");
    EXPECT_EQ(errptr.out, &var->input->summary_fp);
    // A warning code passed straight to main_err, to see where its message is written.
    errptr.code = ERR_WARN_HYD_FREQ_DEFAULT;
    capture();
    // The screen copy is captured and thrown away; only the summary file is checked.
    main_err(&errptr);
    captured();
    // The record is detached, then the stream closed, so the file is complete before it is read.
    errptr.out = nullptr;
    var->input->summary_fp.close();
    // The summary holds exactly the warning's message with its leading newline, so opening the
    // files wrote nothing else to it.
    EXPECT_EQ(korve_test::read_file(path("summary.out")),
              "\n" + golden_message(ERR_WARN_HYD_FREQ_DEFAULT));
}

} // namespace
