// Options into the run state: the screen lines, the missing project and the refused map type,
// and the values derived from the cards, each from a small project.
#include <functional>
#include <string>
#include <vector>

#include "golden_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/calendar.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/readprj.h"
#include "input/run_state_fixture.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "run/driver.h"
#include "run/startup_order.h"
#include "run/tpx_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

using korve_test::golden_message;

class ReadPrj : public RunStateTest {
  public:
    // The cards are installed here, again after the base SetUp, and again in read_file before each
    // reading, so every reading has them installed, including one that follows a test replacing
    // var with a fresh record.
    ReadPrj() { install_process_cards(); } // the process folders' cards, as a run has them

  protected:
    // The process folders' cards and their derivations, installed as a run does.
    void SetUp() override {
        RunStateTest::SetUp();
        install_process_cards();
    }
    // Writes a project of the given cards and reads it; returns the screen output.
    std::string read(const std::string& cards) {
        // The header line is put in front of the given cards, and each card is expected to end
        // with a newline; read("RAIN_INTENSITY 10\n") writes "KORVEPROJECT\nRAIN_INTENSITY 10\n".
        // prj keeps the written path so the tests can compare the screen lines against it.
        prj = write("test.prj", "KORVEPROJECT\n" + cards);
        return read_file(prj);
    }
    std::string read_file(const std::string& name) {
        // main_readprj is handed copy.data(), a non-const char pointer, which the const reference
        // name cannot give.
        std::string copy = name;
        install_process_cards(); // the process folders' cards and derivations, as a run has them
        // Capture starts before the reading, and captured() is returned at the end even after an
        // error, so the tests see every line the steps printed.
        capture();
        main_readprj(copy.data(), var.get());
        // The three steps run in this order, each on the same record, so output requests and the
        // rain switch see what main_readprj copied and derived.
        main_hand_output_requests(var.get()); // the run's part of the reading
        main_start_rain_switch(var.get());
        // The error is reported only for a positive code, and its message then lands in the
        // captured output, as the missing-project test expects after the opening line.
        if (errptr.code > 0) main_err(&errptr);
        return captured();
    }
    // A mapping table holding the given sections, all over one index map that exists.
    std::string table(const std::string& name, const std::vector<std::string>& sections) {
        // The index map file holds one placeholder line so that it exists. Each section gets one
        // ID row; table("ga.cmt", {"GREEN_AMPT_INFILTRATION"}) writes the header, the INDEX_MAP
        // line, then "GREEN_AMPT_INFILTRATION Land use", "NUM_IDS 1", "ID DESCRIPTION VALUES" and
        // "1". The table's path is returned for a MAPPING_TABLE card.
        std::string text =
            "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + write("ids.asc", "x\n") + " Land use\n";
        for (const std::string& s : sections)
            text += s + " Land use\nNUM_IDS 1\nID DESCRIPTION VALUES\n1\n";
        return write(name, text);
    }
    // Only read sets this path; read_file called directly with another name leaves it as it was.
    std::string prj;
};

// A good project prints the opening line with its path, a blank line, then the closing line, and
// leaves stop at 0.
TEST_F(ReadPrj, ScreenLinesAroundTheReading) {
    const std::string out = read("RAIN_INTENSITY 10\n");
    EXPECT_EQ(out, "reading run parameters from project file: " + prj +
                       "\n\nfinished reading project file\n");
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(ReadPrj, QuietRunsPrintNoScreenLines) {
    // Toolbox mode silences both screen lines, since the project itself sets nothing here.
    var->toolbox_mode = 1;
    EXPECT_EQ(read("RAIN_INTENSITY 10\n"), "");
    // A fresh record drops toolbox_mode, so the second reading shows what SUPER_QUIET alone does:
    // the opening line is printed, and only the closing line is left out.
    var = std::make_unique<run_record>();
    // SUPER_QUIET is known only once the project has been read.
    const std::string out = read("SUPER_QUIET\n");
    EXPECT_EQ(out, "reading run parameters from project file: " + prj + "\n");
    EXPECT_EQ(var->super_quiet, 1);
    errptr.quiet = false;
}

// A missing project prints the opening line, a blank line and the not-found message, sends the
// file name to stderr and sets stop. The two values stay 0.0 and 0, whereas a project with no
// cards derives 0.15 and 1 (see the no-precipitation case), so nothing was copied or derived.
TEST_F(ReadPrj, MissingProjectStopsBeforeAnyCopy) {
    testing::internal::CaptureStderr();
    // read_file is called directly because read would write the file; none.prj is never written.
    const std::string out = read_file(path("none.prj"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "reading run parameters from project file: " + path("none.prj") + "\n\n" +
                       golden_message(ERR_PROJECT_NOT_FOUND));
    EXPECT_EQ(err, "Error opening project file named: " + path("none.prj") + "\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->soil->uniform_moisture, 0.0);
    EXPECT_EQ(var->forcing->precip_unif, 0);
}

// MAP_TYPE 4 is refused after the early copies; nothing else is copied or derived.
TEST_F(ReadPrj, TalfMapTypeIsRefusedAfterTheEarlyCopies) {
    // The cards after MAP_TYPE 4 cover an early copy (END_TIME, FLUSH_BUFFER) and later steps
    // (FLOOD_GRID, OV_BOUNDARY), so the checks below can tell which of them ran.
    const std::string out = read("MAP_TYPE 4\nEND_TIME 2001 7 5 6 30\nFLOOD_GRID flood.asc\n"
                                 "FLUSH_BUFFER 7\nSUMMARY s.out\nOV_BOUNDARY\n");
    EXPECT_EQ(out, "reading run parameters from project file: " + prj + "\n\n" +
                       golden_message(ERR_TALF_NOT_BUILT));
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->end_time_given, 1);
    // END_TIME is copied as the Julian value of its five fields with zero seconds.
    EXPECT_EQ(var->end_time_julian, greg_2_jul(2001, 7, 5, 6, 30, 0.0));
    // The flood card is read into output's group, but no derivation hands it on.
    EXPECT_EQ(var->output_opts->flood_grid_file, "flood.asc");
    EXPECT_EQ(var->ov->flood_grid, 0);
    EXPECT_EQ(var->input->flush_buffer, 7);
    // OV_BOUNDARY is recorded in the overland options, but sw.ov_boundary stays 0; in the
    // OV_BOUNDARY case, which is read without the refusal, both are 1.
    EXPECT_EQ(var->overland_opts->ov_boundary, 1);
    EXPECT_EQ(var->ov->sw.ov_boundary, 0);
    // 0.0 rather than the derived default of 0.15 shows that the soil derivation did not run.
    EXPECT_EQ(var->soil->uniform_moisture, 0.0);
}

// One row of DerivedValues: what labels failures through SCOPED_TRACE, cards follows the header
// line in the written project, and check inspects the record after the reading.
struct derived_case {
    const char* what;
    std::string cards;
    std::function<void(const main_var_struct&)> check;
};

TEST_F(ReadPrj, DerivedValues) {
    // ga_table holds only the Green-Ampt section; tables holds three other sections and no
    // Green-Ampt section, so the soil cases below can tell where each flag comes from.
    const std::string ga_table = table("ga.cmt", {"GREEN_AMPT_INFILTRATION"});
    const std::string tables =
        table("tables.cmt", {"ROUGHNESS", "EVAPOTRANSPIRATION", "WETLAND_PROPERTIES"});
    std::string xy_rows;
    // The ten rows differ only in their fourth field, which runs from 0 to 9.
    for (int h = 0; h < 10; ++h)
        xy_rows += "2000 1 1 " + std::to_string(h) + " 0 0.5\n";
    const std::string ov_xy = write("ov.xy", "XY_OV_DEPTH_INTERP\n1\nX 1\nY 2\n" + xy_rows);
    const std::vector<derived_case> cases = {
        {"no precipitation card", "",
         [](const main_var_struct& var) {
             // With no cards, precipitation falls back to uniform with zero intensity and
             // duration, raining is on, moisture takes 0.15 and retention is 0.0.
             EXPECT_EQ(var.forcing->precip_unif, 1);
             EXPECT_EQ(var.forcing->rain_intensity, 0.0);
             EXPECT_EQ(var.forcing->rain_duration, 0.0);
             EXPECT_EQ(var.raining, 1);
             EXPECT_EQ(var.soil->uniform_moisture, 0.15);
             EXPECT_EQ(var.ov->sw.retention, 0.0);
         }},
        {"uniform storm", "PRECIP_UNIF\nRAIN_INTENSITY 25.5\nRAIN_DURATION 90\n",
         [](const main_var_struct& var) {
             // The values are kept as given; the duration of 90 is stored as 90.0.
             EXPECT_EQ(var.forcing->rain_intensity, 25.5);
             EXPECT_EQ(var.forcing->rain_duration, 90.0);
         }},
        {"event run: EVENT_MIN_Q always 0.05", "EVENT_MIN_Q 0.3\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->event_min_q, 0.05); }},
        {"long-term EVENT_MIN_Q 0", "LONG_TERM\nEVENT_MIN_Q 0\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->event_min_q, 0.05); }},
        {"long-term EVENT_MIN_Q 0.00002", "LONG_TERM\nEVENT_MIN_Q 0.00002\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->event_min_q, 0.00002); }},
        {"long-term default EVENT_MIN_Q", "LONG_TERM\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->event_min_q, 0.1); }},
        {"soil depths in centimetres", "SOIL_MOIST_DEPTH 0.25\nTOP_LAYER_DEPTH 0.1\n",
         [](const main_var_struct& var) {
             // Depths are scaled by 100 from the card values: 0.25 gives 25.0 and 0.1 gives 10.0.
             // The mixing layer is not taken from the top layer and stays 0.0.
             EXPECT_DOUBLE_EQ(var.soil->soil_moist_depth, 25.0);
             EXPECT_DOUBLE_EQ(var.soil->top_layer_depth, 10.0);
             EXPECT_EQ(var.soil->mixing_layer_depth, 0.0);
         }},
        {"default soil depth", "",
         [](const main_var_struct& var) {
             // With no depth card the moisture depth is 40.0 and the top layer is 0.0.
             EXPECT_DOUBLE_EQ(var.soil->soil_moist_depth, 40.0);
             EXPECT_EQ(var.soil->top_layer_depth, 0.0);
         }},
        {"mapping table sections", "MAPPING_TABLE " + tables + "\n",
         [&](const main_var_struct& var) {
             // Three sections are enough to set the soil moisture flag, roughness, wetlands and
             // five forcing flags, even though the table has no soil section. The table's path is
             // copied as written.
             EXPECT_EQ(var.options->mapping_table, 1);
             EXPECT_EQ(std::string(var.input->mapping_table_file), tables);
             EXPECT_EQ(var.soil->moisture, 1);
             EXPECT_EQ(var.ov->sw.roughness, 1);
             EXPECT_EQ(var.ov->sw.wetlands, 1);
             // The five forcing flags are checked together as one sum of 5.
             EXPECT_EQ(var.forcing->albedo + var.forcing->vheight + var.forcing->tcoeff +
                           var.forcing->canopy + var.forcing->wilting_point,
                       5);
         }},
        {"MANNING_N outweighs the Roughness section",
         "MAPPING_TABLE " + tables + "\nMANNING_N 0.035\n",
         [](const main_var_struct& var) {
             // MANNING_N outweighs the Roughness section: roughness stays off, and the card's
             // value and its given flag are kept.
             EXPECT_EQ(var.ov->sw.roughness, 0);
             EXPECT_EQ(var.overland_opts->manning_n_given, 1);
             EXPECT_EQ(var.overland_opts->manning_n, 0.035);
         }},
        {"no mapping table", "",
         [](const main_var_struct& var) {
             // With no table, the flags that the table would set stay 0.
             EXPECT_EQ(var.soil->moisture, 0);
             EXPECT_EQ(var.ov->sw.wetlands, 0);
             EXPECT_EQ(var.forcing->albedo, 0);
         }},
        {"Green-Ampt with the G&A Infiltration section",
         "GREEN_AMPT\nMAPPING_TABLE " + ga_table + "\n",
         [](const main_var_struct& var) {
             // The Green-Ampt section sets the five soil flags summed here; moisture is not part
             // of the sum.
             EXPECT_EQ(var.input->green_ampt, 1);
             EXPECT_EQ(var.soil->conductivity + var.soil->capillary + var.soil->porosity +
                           var.soil->pore_index + var.soil->residual_sat,
                       5);
         }},
        // The layered and Richards methods read their own soil tables, not the Green-Ampt maps.
        {"Richards takes none of the Green-Ampt maps",
         "INF_RICHARDS\nCONDUCTIVITY k.asc\nMOISTURE m.asc\nMAPPING_TABLE " + ga_table + "\n",
         [](const main_var_struct& var) {
             // Even with a table and the CONDUCTIVITY and MOISTURE cards, Richards leaves all six
             // soil flags at 0, and soil-moisture accounting stays off, unlike the layered and
             // redistribution cases.
             EXPECT_EQ(var.input->inf_richards, 1);
             EXPECT_EQ(var.soil->moisture + var.soil->conductivity + var.soil->capillary +
                           var.soil->porosity + var.soil->pore_index + var.soil->residual_sat,
                       0);
             EXPECT_EQ(var.input->sm_accounting, 0);
         }},
        {"layered soil takes none of the Green-Ampt maps",
         "LONG_TERM\nINF_LAYERED_SOIL\nPOROSITY p.asc\nMOISTURE m.asc\nMAPPING_TABLE " + ga_table +
             "\n",
         [](const main_var_struct& var) {
             // Layered soil under LONG_TERM also leaves the six flags at 0, whatever map cards and
             // table are given.
             EXPECT_EQ(var.input->inf_layered_soil, 1);
             EXPECT_EQ(var.soil->moisture + var.soil->conductivity + var.soil->capillary +
                           var.soil->porosity + var.soil->pore_index + var.soil->residual_sat,
                       0);
         }},
        {"Green-Ampt takes the map cards without a table", "GREEN_AMPT\nCONDUCTIVITY k.asc\n",
         [](const main_var_struct& var) {
             // Without a table only the given card sets its flag: CONDUCTIVITY turns conductivity
             // on, and the other four stay 0.
             EXPECT_EQ(var.soil->conductivity, 1);
             EXPECT_EQ(var.soil->capillary + var.soil->porosity + var.soil->pore_index +
                           var.soil->residual_sat,
                       0);
         }},
        {"redistribution", "INF_REDIST\n",
         [](const main_var_struct& var) {
             // Redistribution turns soil-moisture accounting on.
             EXPECT_EQ(var.input->inf_redist, 1);
             EXPECT_EQ(var.input->sm_accounting, 1);
         }},
        {"layered soil", "INF_LAYERED_SOIL\n",
         [](const main_var_struct& var) {
             EXPECT_EQ(var.input->inf_layered_soil, 1);
             // Layered soil turns accounting on and leaves the other three methods off.
             EXPECT_EQ(var.input->sm_accounting, 1);
             EXPECT_EQ(var.input->green_ampt + var.input->inf_redist + var.input->inf_richards, 0);
         }},
        {"RATE_OF_INFIL without a method", "RATE_OF_INFIL r.asc\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.output->rate_of_infil, 0); }},
        {"RATE_OF_INFIL with a method", "RATE_OF_INFIL r.asc\nGREEN_AMPT\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.output->rate_of_infil, 1); }},
        {"CHAN_DISCHARGE without channel routing", "CHAN_DISCHARGE q.dat\n",
         [](const main_var_struct& var) {
             // The card is kept in the output options, but output's flag needs channel routing;
             // the next case, with CHAN_EXPLIC, shows it set.
             EXPECT_EQ(var.output->chan_discharge, 0);
             EXPECT_EQ(var.output_opts->chan_discharge, 1);
         }},
        {"CHAN_DISCHARGE with explicit routing", "CHAN_DISCHARGE q.dat\nCHAN_EXPLIC\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.output->chan_discharge, 1); }},
        {"CHAN_DRAIN", "CHAN_DRAIN\n",
         [](const main_var_struct& var) {
             // CHAN_DRAIN selects implicit channels with the drain and without explicit routing.
             EXPECT_EQ(var.input->chan_implicit, 1);
             EXPECT_EQ(var.chan->chan_drain, 1);
             EXPECT_EQ(var.input->chan_explic, 0);
         }},
        {"CHAN_BACKWATER", "CHAN_BACKWATER\n",
         [](const main_var_struct& var) {
             // CHAN_BACKWATER selects implicit channels without the drain.
             EXPECT_EQ(var.input->chan_implicit, 1);
             EXPECT_EQ(var.chan->chan_drain, 0);
         }},
        {"CHAN_PREISS", "CHAN_PREISS\n",
         [](const main_var_struct& var) {
             // CHAN_PREISS sets none of the four routing flags.
             EXPECT_EQ(var.input->chan_implicit + var.chan->chan_drain + var.input->chan_explic +
                           var.chan->chan_mesh,
                       0);
         }},
        {"explicit channels", "DIFFUSIVE_WAVE\nSTREAM_LOSS\nREAD_CHAN_HOTSTART run1\n",
         [](const main_var_struct& var) {
             // DIFFUSIVE_WAVE selects explicit channels; under them STREAM_LOSS turns both stream
             // loss and gst_active on. A read hot start is on, and a write hot start stays off
             // because no card asks for it.
             EXPECT_EQ(var.input->chan_explic, 1);
             EXPECT_EQ(var.chan->gst_active, 1);
             EXPECT_EQ(var.chan->stream_loss, 1);
             EXPECT_EQ(var.chan->read_chan_hotstart, 1);
             EXPECT_EQ(var.chan->write_chan_hotstart, 0);
         }},
        {"STREAM_LOSS and hot starts without explicit channels",
         "STREAM_LOSS\nREAD_CHAN_HOTSTART run1\nWRITE_CHAN_HOTSTART out/run2\n",
         [](const main_var_struct& var) {
             // Without explicit channels the three switches stay off, but the names are still
             // composed: each base name is given a depth and a discharge suffix, and the path part
             // ("out/") is kept.
             EXPECT_EQ(var.chan->stream_loss, 0);
             EXPECT_EQ(var.chan->gst_active, 0);
             EXPECT_EQ(var.chan->read_chan_hotstart, 0);
             EXPECT_EQ(var.chan->read_chan_hotstart_depth_file, "run1.dht");
             EXPECT_EQ(var.chan->read_chan_hotstart_discharge_file, "run1.qht");
             EXPECT_EQ(var.chan->write_chan_hotstart_discharge_file, "out/run2.qht");
             EXPECT_EQ(var.chan->write_chan_hotstart_depth_file, "out/run2.dht");
         }},
        {"no hot-start cards", "",
         [](const main_var_struct& var) {
             // With no cards, each composed name is just its suffix on an empty base.
             EXPECT_EQ(var.chan->read_chan_hotstart_depth_file, ".dht");
             EXPECT_EQ(var.chan->write_chan_hotstart_discharge_file, ".qht");
         }},
        {"groundwater makes streams lose", "WATER_TABLE wt.asc\nGW_SIMULATION\n",
         [](const main_var_struct& var) {
             // A water table with GW_SIMULATION turns stream loss on without STREAM_LOSS or
             // explicit channels, and keeps the water-table name in the subsurface options.
             EXPECT_EQ(var.chan->stream_loss, 1);
             EXPECT_EQ(var.subsurface->gw_simulation, 1);
             EXPECT_EQ(var.subsurface_opts->water_table_file, "wt.asc");
             EXPECT_EQ(var.subsurface->aquifer_delta_z, -999.9);
         }},
        {"GW_SIMULATION without a water table", "GW_SIMULATION\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.subsurface->gw_simulation, 0); }},
        {"SEASONAL_RS without a spring month", "LONG_TERM\nSEASONAL_RS\nSEASONAL_RS_FALL 10\n",
         [](const main_var_struct& var) {
             // Without the spring month, all four months are zeroed, including the given fall
             // month of 10, while the seasonal switch stays on.
             EXPECT_EQ(var.forcing->seasonal_rs, 1);
             EXPECT_EQ(var.forcing->seasonal_rs_spring + var.forcing->seasonal_rs_fall +
                           var.forcing->seasonal_rs_summer_start +
                           var.forcing->seasonal_rs_summer_end,
                       0);
         }},
        {"SEASONAL_RS with its months",
         "LONG_TERM\nSEASONAL_RS\nSEASONAL_RS_SPRING 4\nSEASONAL_RS_FALL 10\n"
         "SEASONAL_RS_SUMMER_START 6\nSEASONAL_RS_SUMMER_END 8\n",
         [](const main_var_struct& var) {
             // With all four months given, each is kept as given.
             EXPECT_EQ(var.forcing->seasonal_rs_spring, 4);
             EXPECT_EQ(var.forcing->seasonal_rs_fall, 10);
             EXPECT_EQ(var.forcing->seasonal_rs_summer_start, 6);
             EXPECT_EQ(var.forcing->seasonal_rs_summer_end, 8);
         }},
        {"BRUK exchange names", "BRUK share.txt\nMOIST_TO_BRUK m.asc\n",
         [](const main_var_struct& var) {
             // Each exchange name is prefixed with "exchange/"; a name with no card, such as the
             // roughness one here, is the prefix alone.
             EXPECT_EQ(var.tpx_opts->bruk, 1);
             EXPECT_EQ(var.bruk_share_file, "exchange/share.txt");
             EXPECT_EQ(var.moist_to_bruk_file, "exchange/m.asc");
             EXPECT_EQ(var.rough_from_bruk_file, "exchange/");
         }},
        {"no BRUK card", "",
         [](const main_var_struct& var) { EXPECT_EQ(var.bruk_share_file, "exchange/"); }},
        {"MAP_TYPE 0", "MAP_TYPE 0\n",
         [](const main_var_struct& var) {
             // MAP_TYPE 0 sets map_type and neither qrz flag. The next cases show MAP_TYPE 1
             // setting qrz_maps alone, MAP_TYPE 2 giving the two qrz flags a sum of 2 with
             // map_type at 0, and MAP_TYPE 3 setting none of the three.
             EXPECT_EQ(var.input->map_type, 1);
             EXPECT_EQ(var.input->qrz_maps + var.input->qrz_binary_maps, 0);
         }},
        {"MAP_TYPE 1", "MAP_TYPE 1\n",
         [](const main_var_struct& var) {
             EXPECT_EQ(var.input->qrz_maps, 1);
             EXPECT_EQ(var.input->map_type + var.input->qrz_binary_maps, 0);
         }},
        {"MAP_TYPE 2", "MAP_TYPE 2\n",
         [](const main_var_struct& var) {
             EXPECT_EQ(var.input->qrz_maps + var.input->qrz_binary_maps, 2);
             EXPECT_EQ(var.input->map_type, 0);
         }},
        {"MAP_TYPE 3", "MAP_TYPE 3\n",
         [](const main_var_struct& var) {
             EXPECT_EQ(var.input->map_type + var.input->qrz_maps + var.input->qrz_binary_maps, 0);
         }},
        {"start date and time", "START_DATE 2001 7 4\nSTART_TIME 13 30\n",
         [](const main_var_struct& var) {
             // The date is packed as year*10000 + month*100 + day (2001, 7, 4 gives 20010704), and
             // the time as hour*100 + minute (1330). The Julian value with zero seconds goes into
             // now, the start times and slot 1 of event_start_julian.
             EXPECT_EQ(var.start_yyyymmdd, 20010704);
             EXPECT_EQ(var.start_hhmm, 1330);
             const double t = greg_2_jul(2001, 7, 4, 13, 30, 0.0);
             EXPECT_EQ(var.now, t);
             EXPECT_EQ(var.start_time, t);
             EXPECT_EQ(var.event_start_time, t);
             EXPECT_EQ(var.input->event_start_julian[1], t);
             // The copied event fields, repacked the same way, give back the same date and time.
             EXPECT_EQ(var.input->event_year * 10000 + var.input->event_month * 100 +
                           var.input->event_day,
                       20010704);
             EXPECT_EQ(var.input->event_hour * 100 + var.input->event_minute, 1330);
         }},
        {"rain file with Thiessen polygons", "PRECIP_FILE rain.gag\nRAIN_THIESSEN\n",
         [](const main_var_struct& var) {
             // A rain file turns uniform precipitation off, and RAIN_THIESSEN leaves inverse
             // distance off. With no start date now stays 0.0, and raining is 0, where the no-card
             // case has 1. Without RAIN_THIESSEN the next case gets inverse distance.
             EXPECT_EQ(var.forcing->precip_file_given, 1);
             EXPECT_EQ(var.forcing->precip_unif, 0);
             EXPECT_EQ(var.forcing->rain_thiessen, 1);
             EXPECT_EQ(var.forcing->rain_inv_distance, 0);
             EXPECT_EQ(var.raining, 0);
             EXPECT_EQ(var.now, 0.0);
             EXPECT_EQ(var.forcing_opts->precip_file, "rain.gag");
         }},
        {"rain file by inverse distance", "PRECIP_FILE rain.gag\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.forcing->rain_inv_distance, 1); }},
        {"END_TIME of year 0 is absent", "END_TIME 0 7 5 6 30\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.end_time_given, 0); }},
        {"RADAR_MM", "RADAR_MM\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.forcing_opts->radar_mm, 1); }},
        {"overland contaminants", "OV_CON_TRANS\n",
         [](const main_var_struct& var) {
             // OV_CON_TRANS sets both quality flags.
             EXPECT_EQ(var.quality->ov_contaminants, 1);
             EXPECT_EQ(var.quality->con_trans, 1);
         }},
        {"SNOW_DARCY absent", "",
         [](const main_var_struct& var) {
             // With no SNOW_DARCY card the value is -1.0, overtype is 2 and lakes_present is 0.
             EXPECT_EQ(var.ov->sw.snow_darcy, -1.0);
             EXPECT_EQ(var.ov->sw.overtype, 2);
             EXPECT_EQ(var.chan->lakes_present, 0);
         }},
        {"no overland boundaries", "",
         [](const main_var_struct& var) { EXPECT_EQ(var.ov->sw.ov_boundary, 0); }},
        {"OV_BOUNDARY", "OV_BOUNDARY\n",
         [](const main_var_struct& var) {
             // The card is handed on to sw here; under the refused MAP_TYPE 4 it was not.
             EXPECT_EQ(var.overland_opts->ov_boundary, 1);
             EXPECT_EQ(var.ov->sw.ov_boundary, 1);
         }},
        // an XY overland boundary switches the overland boundaries on without the card
        {"XY overland boundary", "XYBDYINPUT_OVDEPTHINTERP " + ov_xy + "\n",
         [](const main_var_struct& var) {
             // The card flag stays 0, and xy_ov_input, set from the XY file alone, turns the sw
             // flag on.
             EXPECT_EQ(var.overland_opts->ov_boundary, 0);
             EXPECT_EQ(var.options->xy_ov_input, 1);
             EXPECT_EQ(var.ov->sw.ov_boundary, 1);
         }},
        {"uniform retention", "RETENTION 5\n",
         [](const main_var_struct& var) {
             // The value replaces the 0.0 that a project with no cards leaves.
             EXPECT_EQ(var.overland_opts->retention_given, 1);
             EXPECT_EQ(var.ov->sw.retention, 5.0);
         }},
        {"SOIL_EROSION switches sediment on", "SOIL_EROSION 1\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->sed_flags.soil_erosion, 1); }},
        {"no SOIL_EROSION", "",
         [](const main_var_struct& var) { EXPECT_EQ(var.input->sed_flags.soil_erosion, 0); }},
        {"output's flood maps and location lists handed on",
         "FLOOD_GRID f.asc\nIN_HYD_LOCATION h.loc\nIN_THETA_LOCATION t.loc\n",
         [](const main_var_struct& var) {
             // FLOOD_GRID is handed on to overland but not to streams. Each location card sets its
             // flag and copies its file name, while the ungiven cell location keeps 0 and an empty
             // name.
             EXPECT_EQ(var.ov->flood_grid, 1);
             EXPECT_EQ(var.chan->flood_stream, 0);
             EXPECT_EQ(var.input->in_hyd_location, 1);
             EXPECT_EQ(var.input->in_hyd_location_file, "h.loc");
             EXPECT_EQ(var.input->in_celldepdis_location, 0);
             EXPECT_EQ(var.input->in_celldepdis_location_file, "");
             EXPECT_EQ(var.input->in_theta_location, 1);
             EXPECT_EQ(var.input->in_theta_location_file, "t.loc");
         }},
        {"daily output switch", "DAILY_OUTPUT d.txt\n",
         [](const main_var_struct& var) { EXPECT_EQ(var.output_opts->daily_output, 1); }},
        {"file names", "SUMMARY s.out\nOUTLET_HYDRO q.otl\nWATERSHED_MASK m.asc\n",
         [](const main_var_struct& var) {
             // The three names are copied into three different groups.
             EXPECT_EQ(var.options->summary_file, "s.out");
             EXPECT_EQ(var.output_opts->outlet_hydro_file, "q.otl");
             EXPECT_EQ(var.options->watershed_mask_file, "m.asc");
         }},
        {"sediment calibration", "OPTIMIZE res.out\nOPTIMIZE_SED\n",
         [](const main_var_struct& var) {
             // OPTIMIZE sets its switch and puts its file name in the forcing group; OPTIMIZE_SED
             // is a separate switch.
             EXPECT_EQ(var.optimize, 1);
             EXPECT_EQ(var.optimize_sed, 1);
             EXPECT_EQ(var.forcing->optimize_file, "res.out");
         }},
        {"OPTIMIZE_SED alone", "OPTIMIZE_SED\n",
         [](const main_var_struct& var) {
             // OPTIMIZE_SED alone leaves optimize at 0 and the name empty.
             EXPECT_EQ(var.optimize, 0);
             EXPECT_EQ(var.optimize_sed, 1);
             EXPECT_EQ(var.forcing->optimize_file, "");
         }},
    };
    for (const derived_case& c : cases) {
        // SCOPED_TRACE labels any failed expectation with the case's name.
        SCOPED_TRACE(c.what);
        // The error state and the record are renewed for each case, so flags set by an earlier
        // case cannot reach a later one.
        errptr = err_struct();
        var = std::make_unique<run_record>();
        read(c.cards);
        // Every case must read without a stop; the screen output is not checked here.
        EXPECT_EQ(errptr.stop, 0);
        c.check(*var);
    }
}

// Composed names are held whole, however long the name that a card gives.
TEST_F(ReadPrj, ComposedNamesAreNeverCut) {
    // With 2055 characters, the composed names reach 2059 characters with the 4-character suffix
    // and 2064 with the 9-character "exchange/" prefix.
    const std::string name(2055, 'n');
    var->channel_opts->chan_hotstart_in_file = name;
    var->tpx_opts->bruk_file = name;
    var->job->map_type = 0;
    capture();
    // Only the copy step runs, so the long names go straight from the options into the composed
    // names, with no project read; its screen output is captured and discarded.
    main_copy_options(var.get());
    captured();
    EXPECT_EQ(var->chan->read_chan_hotstart_depth_file, name + ".dht");
    EXPECT_EQ(var->bruk_share_file, "exchange/" + name);
}

} // namespace
