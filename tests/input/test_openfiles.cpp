// Opening the project's files: each failing row stops with its role (or its own code),
// mapping-table parameters tolerate missing maps, the summary file receives every later
// message, and the soil-moisture diagnostics file starts with its header.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_messages.h"
#include "input/openfiles.h"
#include "input/run_state_fixture.h"

namespace {

using korve_test::golden_message;

template <std::size_t N> void set(char (&field)[N], const std::string& s) {
    std::snprintf(field, N, "%s", s.c_str());
}

class OpenFiles : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        baseline();
    }
    // Mask, elevation, summary and outlet hydrograph that open.
    void baseline() {
        set(v->watershed_mask_file, in("mask.asc"));
        set(v->elevation_file, in("elev.asc"));
        set(v->summary_file, path("summary.out"));
        set(v->outlet_hydro_file, path("outlet.out"));
    }
    // An input file that exists.
    std::string in(const std::string& name) { return write(name, "x\n"); }
    // An input file that does not exist, and an output that cannot be created.
    std::string missing() const { return path("missing.asc"); }
    std::string bad_out() const { return path("no_such_folder/out.txt"); }

    // Runs the step and the driver's report; returns what reached the screen.
    std::string run() {
        capture();
        main_openfiles(v.get());
        code = errptr.code;
        report();
        return captured();
    }
    int code = 0;
};

struct fail_case {
    const char* what;
    std::function<void(main_var_struct&)> set;
    int code;
    std::string name; // error record's name (a role, or a file for codes 48-51)
    std::string file; // error record's file
};

// One failing row after another: code, the record's two texts, the message on the screen
// and, from the summary file on, in that file too.
TEST_F(OpenFiles, EachFailingRowStopsWithItsRoleAndName) {
    const std::string M = missing(), B = bad_out();
    const std::string ok_in = in("present.asc"), ok_out = path("written.out");
    const auto ga = [&](main_var_struct& v) { v.green_ampt = 1; };
    const auto lt = [&](main_var_struct& v) {
        v.long_term = 1;
        set(v.hmet_file, ok_in);
    };
    const auto gw = [&](main_var_struct& v) {
        v.gw_simulation = 1;
        set(v.gw_boundfile, ok_in);
        set(v.aquifer_bottom_file, ok_in);
    };
    const std::vector<fail_case> cases = {
        {"mask", [&](main_var_struct& v) { set(v.watershed_mask_file, M); }, ERR_OPEN_FILE,
         "watershed mask", M},
        {"elevation", [&](main_var_struct& v) { set(v.elevation_file, M); }, ERR_OPEN_FILE,
         "elevation data", M},
        {"no SUMMARY card", [&](main_var_struct& v) { set(v.summary_file, ""); }, ERR_OPEN_FILE,
         "output summary", ""},
        {"outlet hydrograph", [&](main_var_struct& v) { set(v.outlet_hydro_file, B); },
         ERR_OPEN_FILE, "output hydrograph", B},
        {"overland depth locations",
         [&](main_var_struct& v) {
             v.overland_depths = 1;
             set(v.overland_depth_location_file, M);
         },
         ERR_OPEN_FILE, "overland depth locations", M},
        {"overland depth output",
         [&](main_var_struct& v) {
             v.overland_depths = 1;
             set(v.overland_depth_location_file, ok_in);
             set(v.overland_depths_file, B);
         },
         ERR_OPEN_FILE, "overland depth output", B},
        {"overland wse locations",
         [&](main_var_struct& v) {
             v.overland_wse = 1;
             set(v.overland_wse_location_file, M);
         },
         ERR_OPEN_FILE, "overland wse locations", M},
        {"overland wse output",
         [&](main_var_struct& v) {
             v.overland_wse = 1;
             set(v.overland_wse_location_file, ok_in);
             set(v.overland_wse_file, B);
         },
         ERR_OPEN_FILE, "overland wse output", B},
        {"groundwater boundary",
         [&](main_var_struct& v) {
             gw(v);
             set(v.gw_boundfile, M);
         },
         ERR_OPEN_FILE, "groundwater boundary", M},
        {"well location",
         [&](main_var_struct& v) {
             gw(v);
             v.gw_well_level = 1;
             set(v.out_well_location_file, M);
         },
         ERR_OPEN_FILE, "well location", M},
        {"well level output",
         [&](main_var_struct& v) {
             gw(v);
             v.gw_well_level = 1;
             set(v.out_well_location_file, ok_in);
             set(v.gw_well_level_file, B);
         },
         ERR_OPEN_FILE, "well level output", B},
        {"groundwater conductivity",
         [&](main_var_struct& v) {
             gw(v);
             v.gw_hycond_map = 1;
             set(v.gw_hycond_map_file, M);
         },
         ERR_OPEN_FILE, "groundwater hycond", M},
        {"groundwater porosity",
         [&](main_var_struct& v) {
             gw(v);
             v.gw_porosity_map = 1;
             set(v.gw_porosity_map_file, M);
         },
         ERR_OPEN_FILE, "groundwater porosity", M},
        {"water table",
         [&](main_var_struct& v) {
             gw(v);
             v.water_table = 1;
             set(v.water_table_file, M);
         },
         ERR_OPEN_FILE, "water table", M},
        {"aquifer bottom",
         [&](main_var_struct& v) {
             gw(v);
             set(v.aquifer_bottom_file, M);
         },
         ERR_OPEN_FILE, "aquifer bottom", M},
        {"Richards soil map without a Richards table",
         [&](main_var_struct& v) {
             v.inf_richards = 1;
             set(v.soil_type_map_file, M);
         },
         ERR_OPEN_FILE, "soil type", M},
        {"layered soil table without the multi-layer table",
         [&](main_var_struct& v) {
             v.inf_layered_soil = 1;
             set(v.soil_type_map_file, ok_in);
             set(v.soil_layer_input_file, M);
         },
         ERR_OPEN_FILE, "multi-layer soil table", M},
        {"Richards water table",
         [&](main_var_struct& v) {
             v.inf_richards = 1;
             v.mtable_flags.richards_brooks = 1;
             v.water_table = 1;
             set(v.water_table_file, M);
         },
         ERR_OPEN_FILE, "water table", M},
        {"Richards aquifer bottom",
         [&](main_var_struct& v) {
             v.inf_richards = 1;
             v.mtable_flags.richards_havercamp = 1;
             v.gw_simulation = 1;
             set(v.gw_boundfile, ok_in);
             set(v.aquifer_bottom_file, M);
         },
         ERR_OPEN_FILE, "aquifer bottom", M},
        {"permafrost temperature output",
         [&](main_var_struct& v) {
             v.options.permafrost_gipl = 1;
             set(v.out_gipl_temp_file, B);
         },
         ERR_OPEN_FILE, "permafrost_temperature_output", B},
        {"soil moisture",
         [&](main_var_struct& v) {
             ga(v);
             v.moisture = 1;
             set(v.moisture_file, M);
         },
         ERR_OPEN_FILE, "soil moisture", M},
        {"conductivity",
         [&](main_var_struct& v) {
             ga(v);
             v.conductivity = 1;
             set(v.conductivity_file, M);
         },
         ERR_OPEN_FILE, "Ks", M},
        {"capillary head",
         [&](main_var_struct& v) {
             ga(v);
             v.capillary = 1;
             set(v.capillary_file, M);
         },
         ERR_OPEN_FILE, "Hc", M},
        {"porosity",
         [&](main_var_struct& v) {
             ga(v);
             v.porosity = 1;
             set(v.porosity_file, M);
         },
         ERR_OPEN_FILE, "soil porosity", M},
        {"pore index",
         [&](main_var_struct& v) {
             v.inf_redist = 1;
             v.pore_index = 1;
             set(v.pore_index_file, M);
         },
         ERR_OPEN_FILE, "pore dist. index", M},
        {"residual saturation",
         [&](main_var_struct& v) {
             v.inf_redist = 1;
             v.residual_sat = 1;
             set(v.residual_sat_file, M);
         },
         ERR_OPEN_FILE, "residual saturation", M},
        {"weather file",
         [&](main_var_struct& v) {
             lt(v);
             set(v.hmet_file, M);
         },
         ERR_OPEN_FILE, "hydromet data", M},
        {"orographic gages",
         [&](main_var_struct& v) {
             lt(v);
             v.hmet_orog_gages = 1;
             set(v.hmet_orog_gages_file, M);
         },
         ERR_OPEN_FILE, "orog met data", M},
        {"albedo",
         [&](main_var_struct& v) {
             lt(v);
             v.albedo = 1;
             set(v.albedo_file, M);
         },
         ERR_OPEN_FILE, "albedo", M},
        {"vegetation height",
         [&](main_var_struct& v) {
             lt(v);
             v.et_calc_penman = v.vheight = 1;
             set(v.vheight_file, M);
         },
         ERR_OPEN_FILE, "veg. height", M},
        {"transmission coefficient",
         [&](main_var_struct& v) {
             lt(v);
             v.et_calc_penman = v.tcoeff = 1;
             set(v.tcoeff_file, M);
         },
         ERR_OPEN_FILE, "trans. coeff", M},
        {"canopy resistance",
         [&](main_var_struct& v) {
             lt(v);
             v.et_calc_penman = v.canopy = 1;
             set(v.canopy_file, M);
         },
         ERR_OPEN_FILE, "canopy resist.", M},
        {"wilting point",
         [&](main_var_struct& v) {
             lt(v);
             v.et_calc_penman = v.wilting_point = 1;
             set(v.wilting_point_file, M);
         },
         ERR_OPEN_FILE, "wilting point", M},
        {"rain-gage file",
         [&](main_var_struct& v) {
             v.precip_file_given = 1;
             set(v.precip_file, M);
         },
         ERR_OPEN_FILE, "raingage data", M},
        {"grid-stream connectivity",
         [&](main_var_struct& v) {
             v.chan_explic = v.gst_active = 1;
             set(v.stream_cell_file, M);
         },
         ERR_OPEN_FILE, "grid-stream connectivity", M},
        {"interception storage",
         [&](main_var_struct& v) {
             v.interception = 1;
             set(v.storage_capacity_file, M);
         },
         ERR_OPEN_FILE, "interception storage", M},
        {"interception coefficient",
         [&](main_var_struct& v) {
             v.interception = 1;
             set(v.storage_capacity_file, ok_in);
             set(v.interception_coeff_file, M);
         },
         ERR_OPEN_FILE, "interception coeff.", M},
        {"overland lake map",
         [&](main_var_struct& v) {
             v.overland_lake_map = 1;
             set(v.overland_lake_map_file, M);
         },
         ERR_OPEN_FILE, "overland lake map", M},
        {"overland lake data",
         [&](main_var_struct& v) {
             v.overland_lake_map = 1;
             set(v.overland_lake_map_file, ok_in);
             set(v.overland_lake_file, M);
         },
         ERR_OPEN_FILE, "overland lake data", M},
        {"retention depth",
         [&](main_var_struct& v) {
             v.reten_depth = 1;
             set(v.reten_depth_file, M);
         },
         ERR_OPEN_FILE, "retention depth", M},
        {"roughness",
         [&](main_var_struct& v) {
             v.roughness = 1;
             set(v.roughness_file, M);
         },
         ERR_OPEN_FILE, "Manning roughness", M},
        {"channel input",
         [&](main_var_struct& v) {
             v.chan_explic = 1;
             set(v.channel_input_file, M);
         },
         ERR_OPEN_FILE, "channel input", M},
        {"channel hot-start depths written",
         [&](main_var_struct& v) {
             v.write_chan_hotstart = 1;
             v.write_chan_hotstart_depth_file = B + ".dht";
         },
         ERR_OPEN_FILE, "channel depth", B + ".dht"},
        {"channel hot-start discharges written",
         [&](main_var_struct& v) {
             v.write_chan_hotstart = 1;
             v.write_chan_hotstart_depth_file = ok_out + ".dht";
             v.write_chan_hotstart_discharge_file = B + ".qht";
         },
         ERR_OPEN_FILE, "channel discharge", B + ".qht"},
        {"overland hot start",
         [&](main_var_struct& v) {
             v.options.ov_init_depth = 1;
             set(v.options.ov_init_depth_file, M);
         },
         ERR_OPEN_FILE, "overland hotstart", M},
        {"snow water equivalent hot start",
         [&](main_var_struct& v) {
             v.options.init_swe_depth = 1;
             set(v.options.init_swe_depth_file, M);
         },
         ERR_OPEN_FILE, "SWE input hotstart", M},
        {"soil moisture hot start",
         [&](main_var_struct& v) {
             v.options.read_sm_hotstart = 1;
             set(v.options.read_sm_hotstart_file, M);
         },
         ERR_OPEN_FILE, "soil moisture hotstart", M},
        {"channel hot-start depths read",
         [&](main_var_struct& v) {
             v.read_chan_hotstart = 1;
             v.read_chan_hotstart_depth_file = M + ".dht";
         },
         ERR_OPEN_FILE, "channel depth", M + ".dht"},
        {"hydrograph locations",
         [&](main_var_struct& v) {
             v.in_hyd_location = 1;
             set(v.in_hyd_location_file, M);
         },
         ERR_OPEN_FILE, "hydrograph location", M},
        {"hydrograph location output",
         [&](main_var_struct& v) {
             v.in_hyd_location = 1;
             set(v.in_hyd_location_file, ok_in);
             set(v.out_hyd_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"groundwater flux locations",
         [&](main_var_struct& v) {
             v.in_gwflux_location = 1;
             set(v.in_gwflux_location_file, M);
         },
         ERR_OPEN_FILE, "groundwater flux location", M},
        {"groundwater flux output",
         [&](main_var_struct& v) {
             v.in_gwflux_location = 1;
             set(v.in_gwflux_location_file, ok_in);
             set(v.out_gwflux_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"depth and discharge cell locations",
         [&](main_var_struct& v) {
             v.in_celldepdis_location = 1;
             set(v.in_celldepdis_location_file, M);
         },
         ERR_OPEN_FILE, "dep dis cell location", M},
        {"depth and discharge cell output",
         [&](main_var_struct& v) {
             v.in_celldepdis_location = 1;
             set(v.in_celldepdis_location_file, ok_in);
             set(v.out_celldepdis_location_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"runoff in mm/h",
         [&](main_var_struct& v) {
             v.runoff_mmph = 1;
             set(v.runoff_mmph_file, B);
         },
         ERR_OPEN_FILE, "optional runoff hydrograph in mm per hour", B},
        {"rainfall in mm/h",
         [&](main_var_struct& v) {
             v.rainfall_mmph = 1;
             set(v.rainfall_mmph_file, B);
         },
         ERR_OPEN_FILE, "optional basin-average rainfall in mm per hour", B},
        {"six-digit hydrograph",
         [&](main_var_struct& v) {
             v.sig_outlet_hydro = 1;
             set(v.sig_outlet_hydro_file, B);
         },
         ERR_OPEN_FILE, "optional 6 digit hydrograph", B},
        {"superjunction locations",
         [&](main_var_struct& v) {
             v.superlink_junc_location = 1;
             set(v.superlink_junc_location_file, M);
         },
         ERR_OPEN_FILE, "superjunction location", M},
        {"superjunction flows",
         [&](main_var_struct& v) {
             v.superlink_junc_location = v.superlink_junc_flow = 1;
             set(v.superlink_junc_location_file, ok_in);
             set(v.superlink_junc_flow_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"superlink node locations",
         [&](main_var_struct& v) {
             v.superlink_node_location = 1;
             set(v.superlink_node_location_file, M);
         },
         ERR_OPEN_FILE, "superlink node location", M},
        {"superlink node flows",
         [&](main_var_struct& v) {
             v.superlink_node_location = v.superlink_node_flow = 1;
             set(v.superlink_node_location_file, ok_in);
             set(v.superlink_node_flow_file, B);
         },
         ERR_HYD_LOCATION_OUT, B, ok_in},
        {"lake output",
         [&](main_var_struct& v) {
             v.lake_output = 1;
             set(v.lake_output_file, B);
         },
         ERR_OPEN_FILE, "lake output", B},
        {"depth location output",
         [&](main_var_struct& v) {
             v.out_dep_location = 1;
             set(v.in_hyd_location_file, ok_in);
             set(v.out_dep_location_file, B);
         },
         ERR_DEP_LOCATION_OUT, B, ok_in},
        {"concentration location output",
         [&](main_var_struct& v) {
             v.out_con_location = 1;
             set(v.out_con_location_file, B);
         },
         ERR_CON_LOCATION_OUT, B, ""},
        {"mass location output",
         [&](main_var_struct& v) {
             v.out_mass_location = 1;
             set(v.in_hyd_location_file, ok_in);
             set(v.out_mass_location_file, B);
         },
         ERR_CON_LOCATION_OUT, B, ok_in},
        {"theta locations",
         [&](main_var_struct& v) {
             v.in_theta_location = 1;
             set(v.in_theta_location_file, M);
         },
         ERR_OPEN_FILE, "in_theta location", M},
        {"theta location output",
         [&](main_var_struct& v) {
             v.in_theta_location = 1;
             set(v.in_theta_location_file, ok_in);
             set(v.out_theta_location_file, B);
         },
         ERR_THETA_LOCATION_OUT, ok_in, B + " (out_theta_location_file)"},
        {"channel depth output",
         [&](main_var_struct& v) {
             v.chan_depth_output = 1;
             set(v.options.chan_depth_file, B);
         },
         ERR_OPEN_FILE, "output channel depth", B},
        {"channel discharge output",
         [&](main_var_struct& v) {
             v.chan_discharge_output = 1;
             set(v.options.chan_discharge_file, B);
         },
         ERR_OPEN_FILE, "output channel discharge", B},
        {"channel stage output",
         [&](main_var_struct& v) {
             v.chan_stage_output = 1;
             set(v.options.chan_stage_file, B);
         },
         ERR_OPEN_FILE, "output channel stage", B},
        {"channel velocity output",
         [&](main_var_struct& v) {
             v.chan_velocity_output = 1;
             set(v.options.chan_velocity_file, B);
         },
         ERR_OPEN_FILE, "output channel velocity", B},
        {"flood stream output",
         [&](main_var_struct& v) {
             v.flood_stream = 1;
             set(v.flood_stream_file, B);
         },
         ERR_OPEN_FILE, "output flood stream stage", B},
        {"channel sediment flux output",
         [&](main_var_struct& v) {
             v.chan_sed_flux_output = 1;
             set(v.options.chan_sed_flux_file, B);
         },
         ERR_OPEN_FILE, "output stream_sed_flux", B},
        {"pipe head output",
         [&](main_var_struct& v) {
             v.storm_sewer = v.options.pipe_head = 1;
             set(v.options.pipe_head_file, B);
         },
         ERR_OPEN_FILE, "superlink head", B},
        {"pipe tile output",
         [&](main_var_struct& v) {
             v.storm_sewer = v.options.pipe_tile = 1;
             set(v.options.pipe_tile_file, B);
         },
         ERR_OPEN_FILE, "superlink tile", B},
        {"pipe flow output",
         [&](main_var_struct& v) {
             v.storm_sewer = v.options.pipe_flow = 1;
             set(v.options.pipe_flow_file, B);
         },
         ERR_OPEN_FILE, "superlink flow", B},
        {"contaminant map",
         [&](main_var_struct& v) {
             v.contam_map = 1;
             set(v.contam_map_file, M);
         },
         ERR_OPEN_FILE, "contam", M},
    };
    for (const fail_case& c : cases) {
        SCOPED_TRACE(c.what);
        errptr = err_struct();
        v = std::make_unique<main_var_struct>();
        baseline();
        c.set(*v);
        const std::string out = run();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.name, c.name);
        EXPECT_EQ(errptr.file, c.file);
        const std::string message = "\n" + golden_message(c.code, c.name, c.file);
        // The file wrapper names the file it could not open before the driver's report.
        const std::string failed = c.code == ERR_OPEN_FILE            ? c.file
                                   : c.code == ERR_THETA_LOCATION_OUT ? B
                                                                      : c.name;
        const std::string note =
            failed.empty() ? "" : "Error getting new filename from " + failed + "\n";
        EXPECT_EQ(out, note + message);
        // From the summary file on, the message reaches that file too.
        const bool summary_open = v->summary_fp.get_fp() != nullptr;
        EXPECT_EQ(summary_open, c.name != "watershed mask" && c.name != "elevation data" &&
                                    c.name != "output summary");
        errptr.out = nullptr;
        v->summary_fp.close();
        if (summary_open) {
            EXPECT_EQ(korve_test::read_file(path("summary.out")), message);
        }
    }
}

// A failed row ends the step: no later file is opened.
TEST_F(OpenFiles, AFailureEndsTheStepAtOnce) {
    v->options.ov_init_depth = 1;
    set(v->options.ov_init_depth_file, missing());
    v->options.read_sm_hotstart = 1;
    set(v->options.read_sm_hotstart_file, in("sm.asc"));
    v->contam_map = 1;
    set(v->contam_map_file, in("contam.asc"));
    run();
    EXPECT_EQ(errptr.name, "overland hotstart");
    EXPECT_FALSE(v->read_sm_hotstart_fp);
    EXPECT_FALSE(v->contam_map_fp);
    EXPECT_TRUE(v->outlet_hydro_fp);
}

// Parameter maps that the mapping table provides may be missing: no error, stream closed.
TEST_F(OpenFiles, MappingTableSectionsTolerateMissingMaps) {
    const std::string M = missing();
    v->green_ampt = 1;
    v->conductivity = v->capillary = v->porosity = v->moisture = 1; // empty names: no cards
    v->mtable_flags.ga_infiltration = 1;
    v->mtable_flags.ga_soil_moisture = 1;
    v->long_term = 1;
    set(v->hmet_file, in("hmet.txt"));
    v->et_calc_penman = 1;
    v->albedo = v->vheight = v->tcoeff = v->canopy = v->wilting_point = 1;
    set(v->albedo_file, M);
    set(v->vheight_file, M);
    v->mtable_flags.evapotranspiration = 1;
    v->interception = 1;
    v->mtable_flags.interception = 1;
    v->reten_depth = 1;
    v->mtable_flags.retention = 1;
    v->roughness = 1;
    v->mtable_flags.roughness = 1;
    // The wrapper notes the two missing maps it was asked for; the empty names it is not.
    EXPECT_EQ(run(), "Error getting new filename from " + M + "\nError getting new filename from " +
                         M + "\n");
    EXPECT_EQ(errptr.code, 0);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_FALSE(v->conductivity_fp);
    EXPECT_FALSE(v->moisture_fp);
    EXPECT_FALSE(v->albedo_fp);
    EXPECT_FALSE(v->roughness_fp);
    EXPECT_TRUE(v->hmet_fp);
}

// A redistribution run tolerates missing soil tables, creates "evap_out" with the layer
// columns and takes no soil map name from a mapping table without Richards tables.
TEST_F(OpenFiles, RedistributionWritesTheDiagnosticsHeader) {
    v->inf_redist = 1;
    v->sm_accounting = 1;
    EXPECT_EQ(run(), "");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_STREQ(v->evap_out_file, "evap_out");
    EXPECT_FALSE(v->soil_type_map_fp);
    v->evap_out_fp.close();
    EXPECT_EQ(korve_test::read_file(path("evap_out")),
              "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav      "
              "avgbottomfav  CFGI         temp(C) gridded_temp(C) soil_temp(C)   avg_theta_L1  "
              "avg_theta_L2\n");
}

TEST_F(OpenFiles, RichardsHeaderHasNoLayerColumns) {
    v->inf_richards = 1;
    v->mtable_flags.richards_brooks = 1;
    run();
    EXPECT_EQ(errptr.stop, 0);
    v->evap_out_fp.close();
    const std::string header = korve_test::read_file(path("evap_out"));
    EXPECT_EQ(header.size(), 137u);
    EXPECT_EQ(header.substr(header.size() - 15), "soil_temp(C)  \n");
}

// A Richards run without SOIL_TYPE_MAP takes the index map that the mapping table gives the
// Richards table of its retention option.
TEST_F(OpenFiles, RichardsSoilMapComesFromTheMappingTable) {
    const std::string soils = in("soils.asc");
    const std::string table = write("table.cmt", "KORVE_INDEX_MAP_TABLES\n"
                                                 "INDEX_MAP " +
                                                     soils +
                                                     " Soils\n"
                                                     "INDEX_MAP " +
                                                     path("other.asc") +
                                                     " Other\n"
                                                     "RICHARDS_EQN_INFILTRATION_BROOKS Soils\n");
    const struct {
        int option;
        std::string name;
        bool open;
    } cases[] = {{1, soils, true}, {2, "", false}, {0, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        errptr = err_struct();
        v = std::make_unique<main_var_struct>();
        baseline();
        set(v->mapping_table_file, table);
        v->inf_richards = 1;
        v->mtable_flags.richards_brooks = 1; // the soil map may then be missing
        v->richards_c_option = c.option;
        run();
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(std::string(v->soil_type_map_file), c.name);
        EXPECT_EQ(static_cast<bool>(v->soil_type_map_fp), c.open);
    }
}

// The discharge hot start is opened when it is there; its absence is no error.
TEST_F(OpenFiles, ChannelHotStartDischargesAreOptional) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        errptr = err_struct();
        v = std::make_unique<main_var_struct>();
        baseline();
        v->read_chan_hotstart = 1;
        v->read_chan_hotstart_depth_file = in("run1.dht");
        v->read_chan_hotstart_discharge_file = present ? in("run1.qht") : path("none.qht");
        run();
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_TRUE(v->read_chan_hotstart_depth_fp);
        EXPECT_EQ(static_cast<bool>(v->read_chan_hotstart_discharge_fp), present);
    }
}

// After the summary file opens, the error record writes to it.
TEST_F(OpenFiles, SummaryFileBecomesTheMessageCopy) {
    EXPECT_EQ(run(), "");
    EXPECT_EQ(errptr.out, &v->summary_fp);
    errptr.code = ERR_WARN_HYD_FREQ_DEFAULT;
    capture();
    main_err(&errptr);
    captured();
    errptr.out = nullptr;
    v->summary_fp.close();
    EXPECT_EQ(korve_test::read_file(path("summary.out")),
              "\n" + golden_message(ERR_WARN_HYD_FREQ_DEFAULT));
}

} // namespace
