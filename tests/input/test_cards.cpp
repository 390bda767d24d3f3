// Every card of the catalogue, each set with its own value, and the fields it lands in.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calibration/replace.h"
#include "input/project_support.h"

using namespace project_test;

namespace {

// Builds a table of card cases and checks the project-file reader against it, one card at a time.
// Each case holds a card line, the exact set of snapshot fields that line should change, an
// optional prefix read before it, an optional exact screen output and whether the reading stops.
// `table` builds the rows and numbers their values from a running counter, and `all_cards` lists
// every card group. The first test matches the catalogue's words against the table's first words
// in both directions. The second reads each line into fresh records, compares the snapshot against
// a baseline taken with the prefix alone, and then resets the process-wide state that the error
// record, naming settings and replacement state carry from one reading to the next.
struct card_case {
    std::string line;                    // the card line
    snapshot expect;                     // every field the line changes, with its new text
    // Rows that share a prefix share one baseline reading, so a prefix only adds a state that the
    // card line then changes, and that state is not part of the expected diff.
    std::string prefix = {};             // lines before it, whose changes are not counted
    // Left unset, the output is not checked at all. Set to "", the card must print nothing, which
    // is how the folder and inert rows are checked.
    std::optional<std::string> out = {}; // the exact screen output, when checked
    bool stops = false;                  // the line ends the reading with a stop
};

// Each char is cast to unsigned char before std::tolower, because passing a negative char value is
// undefined behaviour. The table's card words are upper case and the catalogue's are lower case,
// so this is what lets them be compared.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Builds the rows; numbers come from a running counter so that no two cards share a value.
class table {
  public:
    // Each row is read on fresh records, so the order of rows only affects the order of failures.
    std::vector<card_case> rows;

    // A flag card: each field becomes 1.
    void flag(const std::string& card, std::initializer_list<const char*> fields) {
        // The line is the bare card word with no argument, and each named field is expected to
        // read "1".
        card_case c{card, {}};
        for (const char* f : fields)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A card that stores `code` in `field` (and 1 in each further flag).
    void code(const std::string& card, const char* field, int code,
              std::initializer_list<const char*> flags = {}) {
        // The expected text is the code printed as an int, so for CHAN_MESH the field chan_method
        // must read "4".
        card_case c{card, {{field, std::to_string(code)}}};
        for (const char* f : flags)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A file card: its own name into `name`, 1 into each flag.
    void file(const std::string& card, const char* name,
              std::initializer_list<const char*> flags = {}) {
        // The value comes from the card word, so each file card names a distinct file. For
        // WATERSHED_MASK the line is "WATERSHED_MASK in_watershed_mask.dat", and the value would
        // land in the wrong field if two cards were crossed.
        const std::string value = "in_" + lower(card) + ".dat";
        card_case c{card + " " + value, {{name, value}}};
        for (const char* f : flags)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A number card reading an int.
    void int_number(const std::string& card, const char* field,
                    std::initializer_list<const char*> flags = {}) {
        // The counter advances on every number card. ROWS gets "11", COLS "12", GRIDSIZE "13.25"
        // and OUTROW "14", so a value landing in a neighbour's field shows as a mismatch.
        const std::string v = std::to_string(next++);
        card_case c{card + " " + v, {{field, v}}};
        for (const char* f : flags)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A number card reading a double.
    void double_number(const std::string& card, const char* field,
                       std::initializer_list<const char*> flags = {}) {
        // The ".25" tail is exact in binary, and take_snapshot prints doubles with "%.10g", so
        // 13.25 reads back as "13.25" and the texts compare equal.
        const std::string v = std::to_string(next++) + ".25";
        card_case c{card + " " + v, {{field, v}}};
        for (const char* f : flags)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A number card reading a double that must be a fraction (from 0 to 1).
    void fraction_number(const std::string& card, const char* field,
                         std::initializer_list<const char*> flags = {}) {
        // The value is the counter written after "0.", so a counter of 57 gives "0.57". That stays
        // between 0 and 1, so the fraction check does not refuse it, and "%.10g" prints it back as
        // the same text.
        const std::string v = "0." + std::to_string(next++);
        card_case c{card + " " + v, {{field, v}}};
        for (const char* f : flags)
            c.expect[f] = "1";
        rows.push_back(c);
    }
    // A card reading several ints, one per field.
    void ints(const std::string& card, std::initializer_list<const char*> fields) {
        card_case c{card, {}};
        for (const char* f : fields) {
            // Each field gets its own counter value. For a line such as "START_DATE 15 16 17",
            // swapping two fields in the reader changes two entries of the diff.
            const std::string v = std::to_string(next++);
            c.line += " " + v;
            c.expect[f] = v;
        }
        rows.push_back(c);
    }
    // A card that only prints its number.
    void echo(const std::string& card, const std::string& value, const std::string& printed) {
        // The value is only printed, so no snapshot field may change, but the printed text must
        // match exactly.
        rows.push_back({card + " " + value, {}, "", printed});
    }
    // A card that is recognised and does nothing.
    void inert(const std::string& card) { rows.push_back({card + " anything 1 2", {}, "", ""}); }
    void add(card_case c) { rows.push_back(std::move(c)); }

  private:
    // This is the running counter, advanced by int_number, double_number, fraction_number and
    // ints, and starting at 11.
    int next = 11;
};

// Rows are grouped by topic, and the first test checks that together they cover every catalogue
// word exactly once.
std::vector<card_case> all_cards() {
    table t;
    // grid and outlet
    t.int_number("ROWS", "rows");
    t.int_number("COLS", "cols");
    t.double_number("GRIDSIZE", "gridsize");
    t.int_number("OUTROW", "outrow");
    t.int_number("OUTCOL", "outcol");
    t.double_number("OUTSLOPE", "outslope");
    t.double_number("LATITUDE", "latitude", {"latitude_given"});
    t.double_number("LONGITUDE", "longitude", {"longitude_given"});
    t.double_number("GMT", "gmt", {"gmt_given"});
    // UNITS is given a fixed value so that its message can be compared character for character.
    t.add({"UNITS 3", {{"units", "3"}}, "", "Units flag = 3\n"});
    t.file("WATERSHED_MASK", "watershed_mask_file");
    t.file("ELEVATION", "elevation_file");
    t.file("MAPPING_TABLE", "mapping_table_file", {"mapping_table"});
    t.file("ST_MAPPING_TABLE", "st_mapping_table_file", {"st_mapping_table"});

    // period and time steps
    t.int_number("TOT_TIME", "tot_time");
    t.double_number("TIMESTEP", "timestep");
    t.double_number("ST_TIME_STEP", "st_time_step");
    t.ints("START_DATE", {"start_year", "start_month", "start_day"});
    t.ints("START_TIME", {"start_hour", "start_minute"});
    t.ints("END_TIME", {"end_year", "end_month", "end_day", "end_hour", "end_minute"});
    t.flag("LONG_TERM", {"long_term"});
    t.flag("STRICT_JULIAN_DATE", {"strict_julian_date"});
    t.double_number("EVENT_MIN_Q", "event_min_q");

    // printing, threads and folders
    t.flag("QUIET", {"quiet"});
    t.flag("SUPER_QUIET", {"super_quiet"});
    t.int_number("SUPPRESS_PRINTING", "suppress_printing");
    t.int_number("FLUSH_BUFFER", "flush_buffer", {"flush_buffer_given"});
    t.flag("PAUSE", {"pause"});
    t.flag("QOUT_CFS", {"qout_cfs"});
    t.flag("STREAM_INFO", {"stream_info"});
    // The line passes the current maximum thread count, so the expected message can be built from
    // it. No snapshot field is expected to change.
    const int threads = omp_get_max_threads();
    t.add({"NUM_THREADS " + std::to_string(threads),
           {},
           "",
           "Setting the thread level to " + std::to_string(threads) + ".\n"});
    // The folder cards change no snapshot field and must print nothing.
    t.add({"OUTPUT_FOLDER out_a", {}, "", ""});
    t.add({"REPLACE_FOLDER out_b", {}, "", ""});
    t.add({"PROJECT_FOLDER /tmp/pf_a", {{"project_folder", "/tmp/pf_a"}}, "", ""});
    t.add({"PROJECT_PATH /tmp/pf_b", {{"project_folder", "/tmp/pf_b"}}, "", ""});
    // A series file that does not exist changes no snapshot field and does not stop the reading.
    // The output of this row is not checked.
    t.add({"TIME_SERIES_FILE missing_series.ts", {}});
    t.add({"ELEV_SERIES_FILE missing_series.es", {}});

    // summary, hydrographs and location series
    for (const char* c :
         {"SIG_OUTLET_HYDRO", "QRZ_HYDRO", "RUNOFF_MMPH", "RAINFALL_MMPH", "IN_HYD_LOCATION",
          "IN_GWFLUX_LOCATION", "IN_CELLDEPDIS_LOCATION", "IN_THETA_LOCATION", "OVERLAND_DEPTHS",
          "OVERLAND_WSE", "FLOOD_GRID", "FLOOD_STREAM", "FYSSI", "DAILY_OUTPUT",
          "WRITE_OV_HOTSTART", "WRITE_SM_HOTSTART"}) {
        // Both names come from the card word: "SIG_OUTLET_HYDRO" gives the flag "sig_outlet_hydro"
        // and the file field "sig_outlet_hydro_file". t.file copies them into the row's keys
        // before `flag` and `name` are destroyed at the end of the iteration.
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.file("SUMMARY", "summary_file");
    t.file("OUTLET_HYDRO", "outlet_hydro_file");
    t.file("CELL_HYDRO", "cell_hydro_file");
    t.file("OUT_HYD_LOCATION", "out_hyd_location_file");
    t.file("OUT_GWFLUX_LOCATION", "out_gwflux_location_file");
    t.file("OUT_CELLDEPDIS_LOCATION", "out_celldepdis_location_file");
    t.file("OUT_THETA_LOCATION", "out_theta_location_file");
    t.file("OUT_WELL_LOCATION", "out_well_location_file");
    t.file("OVERLAND_DEPTH_LOCATION", "overland_depth_location_file");
    t.file("OVERLAND_WSE_LOCATION", "overland_wse_location_file");

    // map and link output
    for (const char* c : {"DEPTH", "INF_DEPTH", "SURF_MOIST", "RATE_OF_INFIL", "DIS_RAIN",
                          "GW_RECHARGE_CUM", "GW_RECHARGE_INC", "DISCHARGE", "CHAN_DEPTH",
                          "CHAN_DISCHARGE", "CHAN_STAGE", "CHAN_VELOCITY", "CHAN_SED_FLUX"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.flag("INCLUDE_CHANNEL_DEPTH", {"include_channel_depth"});
    t.int_number("MAP_TYPE", "map_type");
    t.int_number("MAP_FREQ", "map_freq");
    t.double_number("HYD_FREQ", "hyd_freq");

    // X11 plot window
    for (const char* c :
         {"XWINDOWS", "XRAIN", "XGWRECHARGE", "XDEPTH", "XINFDEP", "XSURF", "XCHAN", "XBIG"}) {
        const std::string f = lower(c);
        t.flag(c, {f.c_str()});
    }
    t.int_number("X_FREQ", "x_freq");
    t.int_number("XWIN_WIDTH", "xwin_width");
    t.int_number("XWIN_HEIGHT", "xwin_height");

    // rainfall
    t.add({"PRECIP_UNIF", {{"precip_mode", "0"}}, "PRECIP_FILE gages.txt"});
    t.double_number("RAIN_INTENSITY", "rain_intensity");
    t.int_number("RAIN_DURATION", "rain_duration");
    t.file("PRECIP_FILE", "precip_file", {"precip_mode"});
    // The prefix sets rain_distribution to 1, as the RAIN_THIESSEN row expects, so this card's 0
    // becomes a visible change.
    t.add({"RAIN_INV_DISTANCE", {{"rain_distribution", "0"}}, "RAIN_THIESSEN"});
    t.code("RAIN_THIESSEN", "rain_distribution", 1);
    t.flag("RADAR_MM", {"radar_mm"});
    t.inert("RADAR_INTENSITY");

    // hourly weather and evapotranspiration
    t.file("HMET_SURFAWAYS", "hmet_file", {"hmet_surfaways"});
    t.file("HMET_SAMSON", "hmet_file", {"hmet_samson"});
    t.file("HMET_QTA", "hmet_file", {"hmet_qta"});
    t.file("HMET_ASCII", "hmet_file", {"hmet_ascii"});
    t.inert("HMET_ASCII_PET");
    // This one card sets two flags as well as the file field.
    t.file("HMET_OROG_GAGES", "hmet_orog_gages_file", {"hmet_orog_gages", "orogvar_hmet"});
    t.flag("OROGVAR_HMET", {"orogvar_hmet"});
    t.double_number("HMET_ELEV_GAGE", "hmet_elev_gage", {"hmet_elev_gage_given"});
    t.double_number("HMET_XCOORD_GAGE", "hmet_xcoord_gage");
    t.double_number("HMET_YCOORD_GAGE", "hmet_ycoord_gage");
    t.double_number("HMET_LAPSE_RATE", "hmet_lapse_rate", {"hmet_lapse_rate_given"});
    t.double_number("YES_DALR_FLAG", "yes_dalr_flag", {"yes_dalr_flag_given"});
    t.double_number("VEG_TRANS_MIN", "veg_trans_min", {"veg_trans_min_given"});
    for (const char* c : {"ALBEDO", "VHEIGHT", "TCOEFF", "CANOPY", "WILTING_POINT"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.flag("ET_CALC_PENMAN", {"et_calc_penman"});
    t.flag("ET_CALC_DEARDORFF", {"et_calc_deardorff"});
    t.flag("SEASONAL_RS", {"seasonal_rs"});
    t.int_number("SEASONAL_RS_SPRING", "seasonal_rs_spring");
    t.int_number("SEASONAL_RS_FALL", "seasonal_rs_fall");
    t.int_number("SEASONAL_RS_SUMMER_START", "seasonal_rs_summer_start");
    t.int_number("SEASONAL_RS_SUMMER_END", "seasonal_rs_summer_end");

    // interception
    t.file("STORAGE_CAPACITY", "storage_capacity_file", {"storage_capacity"});
    t.file("INTERCEPTION_COEFF", "interception_coeff_file", {"interception"});
    // INTERCEPTION sets both flags without a file, while the two file cards above set one flag
    // each.
    t.flag("INTERCEPTION", {"interception", "storage_capacity"});

    // snow
    for (const char* c :
         {"SNOW_CANOPY_INTERCEPT", "NWSRFS_SNOW", "NWSRFS_SNOW_W_RAD", "EB_SNOW", "HY_SNOW",
          "REB_SNOW", "NWSRFS_RETENTION", "SNAP_RETENTION", "MULTIPLE_MELT_WAVES",
          "SNAP_SNOW_DEPTH", "ROUTE_LAT_SNOW", "SNOW_NO_INFILTRATE", "SNOW_CALIBRATE"}) {
        const std::string f = lower(c);
        t.flag(c, {f.c_str()});
    }
    t.inert("TOBUS_WAVES");
    for (const char* c :
         {"NWSRFS_MF_MAX", "NWSRFS_MF_MIN", "NWSRFS_FR_USE", "NWSRFS_SCF", "NWSRFS_TIPM",
          "NWSRFS_NMF", "NWSRFS_FUA", "NWSRFS_PLWHC", "SNOW_TEMP_BASE", "SNOW_PXTEMP",
          "SNOW_ROUGHNESS", "SNOW_DARCY", "SNOW_REYNOLDS"}) {
        // Each number gets a companion "_given" flag, so "snow_pxtemp" pairs with
        // "snow_pxtemp_given".
        const std::string f = lower(c), given = f + "_given";
        const std::string w = c;
        // These three are fractions of the pack: a value above 1 is refused.
        if (w == "NWSRFS_FR_USE" || w == "NWSRFS_TIPM" || w == "NWSRFS_PLWHC")
            t.fraction_number(c, f.c_str(), {given.c_str()});
        else
            t.double_number(c, f.c_str(), {given.c_str()});
    }
    t.double_number("NWSRFS_MF_CONSTANT", "nwsrfs_mf_constant");
    t.file("NWSRFS_ELEV_SNOW", "nwsrfs_elev_snow_file", {"nwsrfs_elev_snow"});
    t.file("SNOW_SWE_FILE", "snow_swe_file", {"snow_swe_file_given"});
    t.file("SNOW_SD_FILE", "snow_sd_file", {"snow_sd_file_given"});
    t.file("SNOW_TEMP", "snow_temp_file", {"snow_temp"});
    // One value sets both the code field and the value field. The value is a literal, not the
    // counter, and it stays below 1.
    t.add({"INIT_SWE_DEPTH 0.25", {{"init_swe_depth", "3"}, {"init_swe_depth_value", "0.25"}}});

    // frozen ground and permafrost
    t.flag("CFGI", {"cfgi"});
    t.double_number("CFGI_INDEX", "cfgi_index");
    t.double_number("CFGI_K", "cfgi_k");
    t.flag("GTFSM", {"gtfsm"});
    t.file("PERMAFROST_GIPL", "gipl_file", {"permafrost_gipl"});
    t.file("MULTI_LAYER_INFIL_GIPL", "gipl_file", {"multi_layer_infil_gipl"});
    t.file("OUT_GIPL_TEMP", "out_gipl_temp_file");
    t.double_number("GIPL_TIMESTEP", "gipl_timestep", {"gipl_timestep_flag"});

    // overland flow
    t.add({"OVERTYPE ade-pc", {{"overtype", "3"}}});
    t.double_number("MANNING_N", "manning_n", {"manning_n_given"});
    t.file("ROUGHNESS", "roughness_file", {"roughness"});
    t.double_number("RETENTION", "retention", {"retention_given"});
    t.file("RETEN_DEPTH", "reten_depth_file", {"reten_depth"});
    t.file("INITIAL_DEPTH", "initial_depth_file", {"initial_depth"});
    t.file("OV_INIT_DEPTH", "ov_init_depth_file", {"ov_init_depth"});
    // READ_OV_HOTSTART is expected to write the same field and flag as OV_INIT_DEPTH.
    t.file("READ_OV_HOTSTART", "ov_init_depth_file", {"ov_init_depth"});
    t.double_number("INIT_ELEV_HEAD", "init_elev_head_value", {"init_elev_head"});
    t.flag("OVR_FLOW_BLOCK", {"ovr_flow_block"});
    t.flag("OV_BMP", {"ov_bmp"});
    t.flag("OVERLAND_BACKWATER", {"overland_backwater"});
    t.flag("OV_BOUNDARY", {"ov_boundary"});
    t.file("OV_PUMP", "ov_pump_file", {"ov_pump"});
    t.file("DIKE_MAP", "dike_map_file", {"dike_map"});
    t.file("EMBANKMENT", "dike_map_file", {"dike_map"});
    t.file("LOWSPOT_FILE", "lowspot_file", {"lowspot_file_given"});
    t.file("OVERLAND_LAKE_MAP", "overland_lake_map_file", {"overland_lake_map"});
    t.file("OVERLAND_LAKE_FILE", "overland_lake_file");
    t.file("AREA_REDUCTION", "area_reduction_file", {"area_reduction"});
    t.double_number("UNIF_AREA_REDUCTION", "unif_area_reduction", {"unif_area_reduction_given"});

    // channels
    t.code("CHAN_PREISS", "chan_method", 1);
    t.code("CHAN_DRAIN", "chan_method", 2);
    // Two words lead to the same method code and the same extra flag.
    t.code("CHAN_EXPLIC", "chan_method", 3, {"chan_explic_option"});
    t.code("DIFFUSIVE_WAVE", "chan_method", 3, {"chan_explic_option"});
    t.code("CHAN_MESH", "chan_method", 4);
    t.code("CHAN_BACKWATER", "chan_method", 5);
    // This card sets only the explicit-channel flag and leaves chan_method at its baseline.
    t.flag("NON_ORTHO_CHANNELS", {"chan_explic_option"});
    t.double_number("MAX_COURANT_NUMBER", "max_courant_number");
    t.file("CHANNEL_INPUT", "channel_input");
    t.file("STREAM_CELL", "stream_cell_file");
    t.file("CHAN_POINT_INPUT", "chan_point_input_file");
    t.file("SECTION_TABLE", "section_table_file");
    t.file("LINKS", "links_file");
    t.file("NODES", "nodes_file");
    t.file("MATERIALS", "materials_file");
    t.file("DIS_PROFILE", "dis_profile_file");
    t.file("DIS_PROFILE_OUT", "dis_profile_out_file");
    t.file("WAT_SURF_PROFILE", "wat_surf_profile_file");
    t.file("WAT_SURF_PROFILE_OUT", "wat_surf_profile_out_file");
    t.flag("OVERBANK_FLOW", {"overbank_flow"});
    t.double_number("OVERBANK_MAX_DV", "overbank_max_dv", {"overbank_max_dv_given"});
    t.flag("HEAD_BOUND", {"head_bound"});
    t.double_number("BOUND_DEPTH", "bound_depth");
    t.file("BOUND_TS", "bound_ts", {"bound_ts_given"});
    t.double_number("K_RIVER", "k_river");
    t.double_number("M_RIVER", "m_river");
    t.double_number("FIRST_ORDER_CHAN_Q", "first_order_chan_q");
    t.flag("STREAM_LOSS", {"stream_loss"});
    t.file("EXPLIC_BACKWATER", "chan_hotstart_out_file", {"explic_backwater"});
    t.file("WRITE_CHAN_HOTSTART", "chan_hotstart_out_file", {"write_chan_hotstart"});
    t.file("EXPLIC_HOTSTART", "chan_hotstart_in_file", {"explic_hotstart"});
    t.file("READ_CHAN_HOTSTART", "chan_hotstart_in_file", {"read_chan_hotstart"});
    t.flag("HOTSTART_IS_DEPTH", {"hotstart_is_depth"});
    t.double_number("M_LAKE", "m_lake");
    t.file("LAKE_OUTPUT", "lake_output_file", {"lake_output"});
    t.file("LAKE_PUMP", "lake_pump_file", {"lake_pump"});
    for (const char* c : {"LAKE", "LAKE_ELEV", "LAKES_MASK", "LAKES_ELEVATION", "FLINE"})
        t.inert(c);
    // Echo cards store nothing in the snapshot. Doubles print with six decimals and the counts as
    // plain ints, as the expected texts show.
    t.echo("ALPHA", "0.5", "Alpha = 0.500000\n");
    t.echo("BETA", "1.5", "Beta = 1.500000\n");
    t.echo("THETA", "2.5", "Theta = 2.500000\n");
    t.echo("CHANNEL_GRIDSIZE", "30", "Channel grid size = 30.000000\n");
    t.echo("Q_MIN", "0.01", "Minimum channel flow = 0.010000\n");
    t.echo("CHANNEL_DELTAT", "5", "Channel time step = 5\n");
    t.echo("DRAIN_TIME", "6", "Drainage time = 6\n");
    t.echo("N_LINKS", "7", "Number of links = 7\n");
    t.echo("MAX_NODES", "8", "Number of nodes = 8\n");

    // infiltration and soils
    t.code("GREEN_AMPT", "infil_method", 1);
    t.code("INF_REDIST", "infil_method", 2);
    t.code("INF_LAYERED_SOIL", "infil_method", 3);
    t.code("INF_RICHARDS", "infil_method", 4);
    t.flag("NO_CONT_INF_REDIST", {"no_cont_inf_redist"});
    t.file("SOIL_TYPE_MAP", "soil_type_map_file");
    t.file("SOIL_LAYER_INPUT_FILE", "soil_layer_input_file");
    for (const char* c :
         {"CONDUCTIVITY", "CAPILLARY", "POROSITY", "PORE_INDEX", "RESIDUAL_SAT", "MOISTURE"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.double_number("SOIL_MOIST_DEPTH", "soil_moist_depth");
    t.double_number("TOP_LAYER_DEPTH", "top_layer_depth");
    t.double_number("MIXING_LAYER_DEPTH", "mixing_layer_depth");
    t.double_number("RICHARDS_WEIGHT", "richards_weight");
    t.double_number("RICHARDS_DTHETA_MAX", "richards_dtheta_max");
    t.int_number("RICHARDS_ITER_MAX", "richards_iter_max");
    // The word arguments are matched to codes, and "Arith" shows that a capitalised option word is
    // expected to be accepted.
    t.add({"RICHARDS_K_OPTION Arith", {{"richards_k_option", "1"}}});
    t.add({"RICHARDS_C_OPTION havercamp", {{"richards_c_option", "2"}}});
    t.add({"RICHARDS_UPPER_OPTION average", {{"richards_upper_option", "3"}}});
    t.file("READ_SM_HOTSTART", "read_sm_hotstart_file", {"read_sm_hotstart"});
    t.file("SACRAMENTO", "sacramento_file", {"sacramento"});
    t.file("SACRAMENTO_PARS", "sacramento_file", {"sacramento"});
    t.flag("TOPO_INDEX", {"topo_index"});
    t.flag("TOPO_INDEX_CGS", {"topo_index_cgs"});
    t.file("CONCEPTUAL_GW", "conceptual_gw_file", {"conceptual_gw"});

    // groundwater
    t.flag("GW_SIMULATION", {"gw_simulation"});
    t.flag("GW_ASSIGN_THETA", {"gw_assign_theta"});
    t.flag("USE_WELLS", {"use_wells"});
    t.file("WATER_TABLE", "water_table_file", {"water_table"});
    t.file("AQUIFER_BOTTOM", "aquifer_bottom_file");
    t.double_number("AQUIFER_DELTA_Z", "aquifer_delta_z");
    t.int_number("GW_LSOR_DIR", "gw_lsor_dir");
    t.double_number("GW_TIMESTEP", "gw_timestep");
    t.double_number("GW_LSOR_CON", "gw_lsor_con");
    t.double_number("SINGLE_UNSAT_SAT", "single_unsat_sat");
    t.double_number("GW_LEAKAGE_RATE", "gw_leakage_rate");
    t.double_number("GW_RELAX_COEFF", "gw_relax_coeff");
    t.file("GW_FLUXBOUNDTABLE", "gw_fluxboundtable_file", {"gw_flux_boundtable"});
    t.file("GW_FLUX_BOUNDTABLE", "gw_fluxboundtable_file", {"gw_flux_boundtable"});
    t.file("GW_BOUNDFILE", "gw_boundfile", {"gw_boundfile_given"});
    t.file("GW_OUTPUT", "gw_output_file", {"gw_output"});
    t.file("GW_POROSITY_MAP", "gw_porosity_map_file", {"gw_porosity_map"});
    t.file("GW_HYCOND_MAP", "gw_hycond_map_file", {"gw_hycond_map"});
    t.file("GW_WELL_LEVEL", "gw_well_level_file", {"gw_well_level"});
    // Porosity goes through fraction_number so that its value stays below 1.
    t.fraction_number("GW_UNIF_POROSITY", "gw_unif_porosity", {"gw_unif_porosity_given"});
    t.double_number("GW_UNIF_HYCOND", "gw_unif_hycond", {"gw_unif_hycond_given"});

    // storm sewers and subsurface drains
    for (const char* c : {"STORM_SEWER", "STORM_DRAIN", "DRAIN_OUTPUT", "PIPE_FLOW", "PIPE_HEAD",
                          "PIPE_TILE", "SUPERLINK_JUNC_LOCATION", "SUPERLINK_NODE_LOCATION",
                          "SUPERLINK_JUNC_FLOW", "SUPERLINK_NODE_FLOW"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.file("GRID_PIPE", "grid_pipe_file");
    t.file("DRAIN_GRID_PIPE", "drain_grid_pipe_file");
    t.flag("SUPERLINK_C_OPT", {"superlink_c_opt"});
    t.flag("HIGH_HEAD_RELEASE", {"high_head_release"});
    t.flag("SUPERLINK_DRAINMOD", {"superlink_drainmod"});

    // sediment
    t.int_number("SOIL_EROSION", "soil_erosion", {"soil_erosion_given"});
    t.flag("ADJUST_CHANNEL_BED", {"adjust_channel_bed"});
    for (const char* c : {"SAND_SIZE", "SILT_SIZE", "CLAY_SIZE", "WATER_TEMP", "SED_POROSITY"}) {
        const std::string f = lower(c);
        t.double_number(c, f.c_str());
    }
    for (const char* c : {"IN_SED_LOC", "OUTLET_SED_TSS", "OUT_TSS_LOC", "ADJUST_ELEV"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.file("VOL_SED_SUSP", "vol_sed_susp", {"vol_sed_susp_given"});
    t.file("MAX_SED_FLUX", "max_sed_flux", {"max_sed_flux_given"});
    t.file("NET_SED_VOLUME", "net_sed_volume", {"net_sed_volume_given"});
    t.file("OUTLET_SED_FLUX", "outlet_sed_flux_file");
    t.file("OUT_SED_LOC", "out_sed_loc_file");
    t.file("SOIL_ERODABILITY", "soil_erodability_file");
    t.file("CROP_MANAGEMENT", "crop_management_file");
    t.file("CONSERVATION_PRACTICE", "conservation_practice_file");
    t.file("SAND_MAP", "sand_map_file");
    t.file("SILT_MAP", "silt_map_file");

    // contaminants
    t.file("CONTAM_MAP", "contam_map_file", {"contam_map"});
    for (const char* c : {"CHAN_CON_TRANS", "OV_CON_TRANS", "ALL_CONTAM_OUTPUT", "SOIL_STATIC_CONC",
                          "SOIL_NOFLUX", "SEDIMENT_CONTAM"}) {
        const std::string f = lower(c);
        t.flag(c, {f.c_str()});
    }
    t.flag("SOIL_CON_TRANS", {"soil_con_trans"});
    // SOIL_CONTAM is expected to set the same flag as SOIL_CON_TRANS.
    t.flag("SOIL_CONTAM", {"soil_con_trans"});
    for (const char* c : {"CHAN_DECAY_COEF", "CHAN_DISP_COEF", "INIT_CHAN_CONC", "OV_DECAY_COEF",
                          "OV_DISP_COEF", "OV_UPTAKE_RATE", "OV_MASS_LOAD",
                          "KINETICS_TIMESTEP_FACTOR", "SOIL_KINETICS_TIMESTEP_FACTOR"}) {
        const std::string f = lower(c);
        t.double_number(c, f.c_str());
    }
    t.file("OV_POINT_SOURCE", "ov_point_source_file", {"ov_point_source"});
    t.file("OV_CON_MAP", "ov_con_map_file", {"ov_con_map"});
    t.file("OUT_DEP_LOCATION", "out_dep_location_file", {"out_dep_location"});
    t.file("OUT_CON_LOCATION", "out_con_location_file", {"out_con_location"});
    t.file("OUT_MASS_LOCATION", "out_mass_location_file", {"out_mass_location"});
    t.file("SOURCEFILE", "sourcefile_file", {"sourcefile"});

    // nutrients: the record cards need NUTRIENTS before them
    t.add({"NUTRIENTS", {{"nutrients", "1"}, {"nutr", "yes"}}});
    // The NUTRIENTS prefix puts "nutr" into the baseline, so only the record member that this card
    // fills counts as a change.
    t.add({"AQ_ENV aq.env", {{"nutr.aqenv", "aq.env"}}, "NUTRIENTS"});
    const char* species[] = {"NO2", "NO3", "NH4", "ON", "OP", "DP", "ALG", "CBOD", "DO"};
    for (int i = 0; i < 12; ++i) {
        // The card word is chosen by index: indices 0 to 8 take the species names and 9 to 11 the
        // three named cards. For i = 1 the line is "OV_INIT_NO3 2.5" and the key "nutr.ov[1]".
        const std::string card = i < 9     ? std::string("OV_INIT_") + species[i]
                                 : i == 9  ? "OV_DOC_INIT"
                                 : i == 10 ? "OV_DOC_FOC"
                                           : "OV_DISPERSION";
        const std::string k = "nutr.ov[" + std::to_string(i) + "]";
        const std::string v = std::to_string(i + 1) + ".5";
        // In these rows a number card is expected to record kind "3" next to its value, and the
        // file cards below record kind "1".
        t.add({card + " " + v, {{k + ".kind", "3"}, {k + ".value", v}}, "NUTRIENTS"});
    }
    for (int i = 0; i < 9; ++i) {
        const std::string k = "nutr.st[" + std::to_string(i) + "]";
        const std::string file = "st_" + std::to_string(i) + ".map";
        t.add({std::string("ST_INIT_") + species[i] + " " + file,
               {{k + ".kind", "1"}, {k + ".file", file}},
               "NUTRIENTS"});
    }
    for (const char* group : {"OV", "ST", "HYD"}) {
        for (int i = 0; i < 9; ++i) {
            // The keys follow take_snapshot's tags. For group "HYD" and i = 8 the line is
            // "OUT_HYD_DO hyd_DO.out" and the key "nutr.out_hyd[8]", which is read from the
            // oh_output holder. The species part of the file name keeps its case.
            const std::string k = "nutr.out_" + lower(group) + "[" + std::to_string(i) + "]";
            const std::string file = lower(group) + "_" + species[i] + ".out";
            t.add({std::string("OUT_") + group + "_" + species[i] + " " + file,
                   {{k + ".on", "1"}, {k + ".file", file}},
                   "NUTRIENTS"});
        }
    }
    for (const char* c :
         {"TOTAL_OV_N", "TOTAL_OV_P", "TOTAL_CHAN_N", "TOTAL_CHAN_KN", "TOTAL_CHAN_P"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }
    t.double_number("CHAN_PH", "chan_ph");
    t.code("SOILS_KVL_P", "soils_kvl_p", 2);
    t.code("SOILS_KVL_N", "soils_kvl_n", 2);
    t.code("SOILS_KVL_C", "soils_kvl_c", 2);
    const char* kvl[] = {"NO2_KM",  "NO3_KM",  "NH4_KM",  "ON_KM",  "OP_KM",  "DP_KM",
                         "NO2_KOC", "NO3_KOC", "NH4_KOC", "ON_KOC", "OP_KOC", "DP_KOC"};
    for (int i = 0; i < 12; ++i) {
        // The values run from "20.5" to "31.5". No prefix is given, because the first of these
        // cards is expected to create the properties record by itself, so "kvl" = "yes" is part of
        // each row's change.
        const std::string v = std::to_string(20 + i) + ".5";
        t.add({std::string(kvl[i]) + " " + v,
               {{"kvl", "yes"}, {"kvl[" + std::to_string(i) + "]", v}}});
    }
    t.inert("NTR_SUM");

    // calibration and parameter replacement
    t.file("OPTIMIZE", "optimize_file", {"optimize"});
    t.flag("OPTIMIZE_SED", {"optimize_sed"});
    // A word argument is turned into a code, and only the code field is expected.
    t.add({"CALIB_COMP_DATA EVENT", {{"calib_comp_data", "1"}}});
    t.file("CALIB_OBS_DATA", "calib_obs_data_file");
    t.add({"CALIB_OBJ_FUNC HMLE", {{"calib_obj_func", "1"}}});
    t.file("ANALYZERS", "analyzers_file", {"analyzers"});
    // A replacement file that cannot be read stops the run: its keys would read as 0.
    t.add({"REPLACE_PARAMS missing_params.txt", {}, "", {}, true});
    // REPLACE_LINE changes no snapshot field and, unlike the two file cards around it, is not
    // expected to stop.
    t.add({"REPLACE_LINE 1", {}});
    // The missing value file is expected to stop the reading while changing no snapshot field.
    t.add({"REPLACE_VALS missing_values.txt", {}, "", {}, true});

    // land-management coupling
    t.flag("TPX", {"tpx"});
    // The number is expected to set its "_given" flag as well.
    t.add({"TPX_EVENT_NUM 3", {{"tpx_event_num", "3"}, {"tpx_event_num_given", "1"}}});
    t.file("BRUK", "bruk_file", {"bruk"});
    t.flag("BRUK_FIRST", {"bruk_first"});
    for (const char* c :
         {"MOIST_TO_BRUK", "KSAT_TO_BRUK", "ROUGH_TO_BRUK", "POROS_TO_BRUK", "EROSIVITY_TO_BRUK",
          "CROP_FACT_TO_BRUK", "NET_EROSION_TO_BRUK", "MOIST_FROM_BRUK", "KSAT_FROM_BRUK",
          "ROUGH_FROM_BRUK", "EROSIVITY_FROM_BRUK", "CROP_FACT_FROM_BRUK", "ET_DEMAND_FROM_BRUK"}) {
        const std::string flag = lower(c), name = flag + "_file";
        t.file(c, name.c_str(), {flag.c_str()});
    }

    // reservoir-model flux files
    t.file("Q8_INPUT", "q8_input_file", {"q8_input"});
    t.flag("Q8_FLUXES", {"q8_fluxes"});
    t.file("Q8_NODES_TO_SEGS", "q8_nodes_to_segs_file");
    t.file("Q8_SEGMENT_MAP", "q8_segment_map_file");
    t.file("Q8_SEGMENT_FLUXES", "q8_segment_fluxes_file");

    // TALF data files
    t.file("TALF_FILE", "talf_file");
    t.file("TALF_BASE_GRID", "talf_base_grid_file");
    t.file("TALF_BASE_STREAM", "talf_base_stream_file");
    t.file("TALF_DATASETGROUP", "talf_datasetgroup_file");
    t.int_number("TALF_COMPRESSION", "talf_compression");

    // XY boundary outputs
    t.add({"XYBDYOUTPUT_PTS pts.txt",
           {{"xy_output_given", "1"}, {"xy_out.input_file", "pts.txt"}}}); // kind 0 as cleared
    // The MASK form also sets input_type to 1, which shows because take_snapshot always records
    // input_type.
    t.add({"XYBDYOUTPUT_MASK inset.asc",
           {{"xy_output_given", "1"},
            {"xy_out.input_file", "inset.asc"},
            {"xy_out.input_type", "1"}}});
    t.add({"XYBDYOUTPUT_OVDEP ov.xy", {{"xy_out.ov_file", "ov.xy"}}});
    t.add({"XYBDYOUTPUT_GWHEAD gw.xy", {{"xy_out.gw_file", "gw.xy"}}});
    t.add({"XYBDYOUTPUT_STFLOW st.xy", {{"xy_out.st_file", "st.xy"}}});

    // XY boundary inputs: each file is read at once; a file that does not open stops the run
    for (const char* c : {"XYBDYINPUT_OVDEP", "XYBDYINPUT_OVDEPTHINTERP"})
        t.add({std::string(c) + " in.xy", {{"xy_ov_input", "1"}}, "", {}, true});
    // The stage form sets a second flag as well, and it still stops because in.xy does not exist
    // in the temporary folder.
    t.add({"XYBDYINPUT_OV_STAGE_INTERP in.xy",
           {{"xy_ov_input", "1"}, {"xy_ov_stage_input", "1"}},
           "",
           {},
           true});
    for (const char* c : {"XYBDYINPUT_GWHEAD", "XYBDYINPUT_GWHEADINTERP", "XYBDYINPUT_STFLOW",
                          "XYBDYINPUT_STTIMESERIES"})
        t.add({std::string(c) + " in.xy", {}, "", {}, true});
    // The rows are returned by value. Each call builds a fresh table whose counter starts again,
    // so both tests see the same values.
    return t.rows;
}

// When the line has no space, as with a flag card, find returns npos and substr keeps the whole
// line. So "QUIET" gives "quiet".
std::string first_word(const std::string& line) {
    return lower(line.substr(0, line.find(' ')));
}

// Undoes the process-wide effects that some cards have.
void restore_process_state() {
    // errptr lives for the whole process, so its quiet member is set back to false before the next
    // case is read.
    errptr.quiet = false;
    ResetNamingSettings();
    rpResetReplaceState();
}

} // namespace

// The catalogue holds 468 distinct card words, and the table below covers each of them.
TEST(Cards, TableCoversTheWholeCatalogue) {
    // The catalogue is expected to include the process folders' cards. This test makes no records,
    // and it is the records constructor that would otherwise install them.
    install_process_cards();
    std::set<std::string> catalogue;
    for (const dq_card& c : dq_catalogue()) {
        // insert returns false as its second member when the word is already in the set, so a word
        // listed twice is reported.
        EXPECT_TRUE(catalogue.insert(c.word).second) << "repeated card word " << c.word;
        // Catalogue words are stored lower case, which is why first_word lowers the table's words
        // before comparing.
        EXPECT_EQ(lower(c.word), c.word);
        // The pointer difference is the card's position, so the lookup must return the index of
        // that same entry.
        EXPECT_EQ(dq_find_card(c.word), &c - dq_catalogue().data());
    }
    EXPECT_EQ(catalogue.size(), 468u);
    // The first words of the rows are collected so the two sets can be compared both ways: each
    // catalogue word needs a case, and each case word must be a card.
    std::set<std::string> covered;
    for (const card_case& c : all_cards())
        covered.insert(first_word(c.line));
    for (const std::string& w : catalogue)
        EXPECT_TRUE(covered.count(w)) << "no case for " << w;
    for (const std::string& w : covered)
        EXPECT_TRUE(catalogue.count(w)) << "not a card: " << w;
}

// Each card, read alone (after its prefix), changes exactly the fields it names.
TEST(Cards, EveryCardLandsInItsField) {
    // With the prefixes "", "PRECIP_FILE gages.txt", "RAIN_THIESSEN" and "NUTRIENTS", this makes
    // four baseline readings in all, each done once.
    std::map<std::string, snapshot> baseline; // by prefix
    for (const card_case& c : all_cards()) {
        SCOPED_TRACE(c.line);
        // The newline is added only when there is a prefix, so the baseline of a plain row is a
        // project holding only the header line.
        const std::string prefix = c.prefix.empty() ? "" : c.prefix + "\n";
        if (!baseline.count(prefix)) {
            // The baseline reading uses its own records, which hold the defaults plus whatever the
            // prefix changed.
            records before;
            read_project(before, prefix);
            baseline[prefix] = take_snapshot(before);
        }
        // Fresh records mean a case can only leak into the next one through process-wide state,
        // which restore_process_state undoes.
        records after;
        const output o = read_project(after, prefix + c.line + "\n");
        // The stop flag is read right away, because reset_errors at the start of the next reading
        // clears it.
        const bool stopped = errptr.stop != 0;
        // Resetting here, before any further reading, keeps the next baseline and the next case
        // free of this card's process-wide effects. The snapshot reads only the records, so it is
        // not affected.
        restore_process_state();

        // The diff lists new and changed entries, and marks with "(gone)" any nutrient or XY entry
        // that was non-empty in the baseline but is now empty.
        const snapshot diff = changes(baseline[prefix], take_snapshot(after));
        // Map equality is exact, so an extra changed field fails just as a missing one does. Both
        // sets are printed to show which.
        EXPECT_EQ(diff, c.expect) << "changed:\n"
                                  << describe(diff) << "expected:\n"
                                  << describe(c.expect);
        // Every row's word must be recognised, so the reader's "unknown card" text must not appear
        // in standard output.
        EXPECT_EQ(o.out.find("unknown card"), std::string::npos) << o.out;
        if (c.out) {
            EXPECT_EQ(o.out, *c.out);
        }
        // This is checked for every row. Rows default to not stopping, so an unexpected stop fails
        // as well.
        EXPECT_EQ(stopped, c.stops);
    }
}
