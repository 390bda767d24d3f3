// End-of-event balance and run report on hand-built run states: the line writer's alignment,
// the report's block order, the error's sign, notes and warnings, the event without water,
// and the calibration line of an event.
#include <gtest/gtest.h>

#include <cstring>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/mass_balance.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "soil/soil_state.h"
#include "output_fixtures.h"
#include "run/event_end.h"
#include "run/run_record.h"

using namespace output_test;

namespace {

// Fixture whose tests write end-of-event reports into a summary file; tests that loop over cases
// call fresh() again, so each case starts from its own run state and an empty run.sum.
class EventReport : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        fresh();
    }
    // A new run state of four cells with its summary file.
    void fresh() {
        // On the first call var is nullptr, and deleting a null pointer does nothing; later calls
        // free the previous case's state before it is replaced.
        delete var;
        // The error record is reset together with the state, so a stop flag or output pointer left
        // by an earlier case cannot carry into the next one.
        errptr = err_struct();
        var = new run_record;
        // Two rows of two marked cells give the four cells, indexed 1 to 4, that balance() fills;
        // the expected volumes count each cell as 100 m2, so 0.01 m on every cell is 4.0 m3.
        set_grid(var, {"11", "11"});
        fill_vec(var->ov->h, {0, 0, 0, 0});
        // The two intervals reappear in the report's map and hydrograph headers as "EVERY 360
        // TIMESTEP(S)" and "EVERY 30 TIMESTEP(S)".
        var->dt = 10.0;
        var->map_interval = 360;
        var->hyd_interval = 30;
        open_out(var->input->summary_fp, "run.sum");
        // This must be redone for every new run_record, because a pointer into the deleted state's
        // summary stream would dangle.
        errptr.out = &var->input->summary_fp;
    }
    void TearDown() override {
        delete var;
        var = nullptr;
        OutputTest::TearDown();
    }
    std::string summary() { return written(var->input->summary_fp, "run.sum"); }
    // The balance of an event of `rain` m3 that left `surface` m3 per cell and `discharge` m3
    // at the outlet; returns the screen output.
    std::string balance(double rain, double surface_depth, double discharge) {
        // The second argument is a depth in metres set on every cell; balance(100.0, 0.0025, 99.0)
        // puts 1 m3 on the surface and 99 m3 at the outlet, which closes the balance.
        var->forcing->rain_vol = rain;
        for (int i = 1; i <= 4; ++i)
            var->ov->h[i] = surface_depth;
        var->ov->discharge_vol_sum = discharge;
        // The flag makes mainloop_balance_row write this event's report, and the call clears it
        // again, so each report needs the flag raised anew.
        var->balance->mass_balance_due = 1;
        return captured([&] { mainloop_balance_row(var); });
    }
    run_record* var = nullptr;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// fprintline pads the label with the fill character up to column 50 and places the value so that
// its decimal point lands in column 65 (counted from 0), whatever the number of decimals.
TEST(FprintLine, DecimalPointStandsInItsColumn) {
    struct line_case {
        const char* label;
        double value;
        const char* format;
        int extra;
        const char* expected;
    };
    const std::string dots39(39, '.');
    // The formats put the point at different depths: "%14.2lf" of 12.5 is 9 spaces and "12.50",
    // with the point 11 characters in, while "%14.4lf" of -3.25 has it 9 characters in. Both must
    // still reach column 65.
    const line_case cases[] = {
        {"Decay loss", 12.5, "%14.2lf", 0, nullptr},
        {"Soil mass balance error %", -3.25, "%14.4lf", 1, nullptr},
        {"Initial mass", 123456789.0, "%14.2lf", 0, nullptr},
    };
    for (const line_case& c : cases) {
        korve_test::TempDir dir("korve_line");
        FILE* fp = std::fopen(dir.file("l.txt").c_str(), "w");
        fprintline(fp, c.label, c.value, 50, c.format, '.', 14, c.extra);
        std::fclose(fp);
        const std::string text = korve_test::read_file(dir.file("l.txt"));
        const std::vector<std::string> lines = lines_of(text);
        // A positive last argument adds that many lines after the value line, so the case with 1
        // yields two lines.
        ASSERT_EQ(lines.size(), static_cast<size_t>(c.extra + 1)) << c.label;
        // Searching from column 50 skips the label's fill dots, so the first '.' found is the
        // value's decimal point.
        EXPECT_EQ(lines[0].find('.', 50), 65u) << lines[0];
        EXPECT_EQ(lines[0].substr(0, std::strlen(c.label) + 1), std::string(c.label) + " ");
        // Column 49 holds fill even after the 25-character label, so the dots always reach the
        // value field.
        EXPECT_EQ(lines[0][49], '.') << lines[0];
    }
    korve_test::TempDir dir("korve_line");
    FILE* fp = std::fopen(dir.file("l.txt").c_str(), "w");
    fprintline(fp, "Decay loss", 12.5, 50, "%14.2lf", '.', 14, -2);
    std::fclose(fp);
    // Traced: "Decay loss " is 11 characters, 39 dots reach column 50, then 4 spaces and the
    // 14-wide value, whose point falls at 50 + 4 + 11 = 65.
    EXPECT_EQ(korve_test::read_file(dir.file("l.txt")),
              "Decay loss " + dots39 + "    " + "         12.50\n");
}

// With no rain the error is stored as -1.0 and printed as -100 percent. The summary then carries
// every note and warning, and the screen repeats the high-error warning.
TEST_F(EventReport, NoWaterGivesTheSentinelAndEveryWarning) {
    const std::string screen = balance(0.0, 0.0, 0.0);
    const std::string sum = summary();
    EXPECT_EQ(var->output->mass_balance_error, -1.0);
    EXPECT_TRUE(has(sum, "mass conservation error:                         -100.000000 percent\n"
                         "Note: positive mass conservation error indicates mass was lost.\n"));
    EXPECT_TRUE(has(sum, "Note: no rainfall was input.\n"));
    EXPECT_TRUE(has(sum, " Mass conservation error is larger than typical values (<1 percent).\n"));
    EXPECT_FALSE(has(sum, "No Warnings."));
    EXPECT_TRUE(has(screen,
                    " Mass conservation error is high for this event! -100.000000 percent. \n"
                    "Check the Summary File (*.sum) for more detail. \n \n"));
    EXPECT_TRUE(has(screen, "finished event \n"));
    EXPECT_EQ(var->forcing->events_done, 1);
    EXPECT_EQ(var->balance->mass_balance_due, 0);
    // Nothing more is owed: a second call writes nothing.
    balance(0.0, 0.0, 0.0);
    var->balance->mass_balance_due = 0;
    const size_t length = summary().size();
    captured([&] { mainloop_balance_row(var); });
    EXPECT_EQ(summary().size(), length);
    EXPECT_EQ(var->forcing->events_done, 2);
}

// Uniform rain, a given Manning n and Green & Ampt turn on the optional lines and process names
// that the order list checks.
TEST_F(EventReport, BlocksComeInTheirOrder) {
    var->forcing->precip_unif = 1;
    var->overland_opts->manning_n_given = 1;
    var->input->green_ampt = 1;
    // 0.001 m infiltrated on four 100 m2 cells is the 0.4 m3 the report prints.
    fill_vec(var->soil->infdep, {0.001, 0.001, 0.001, 0.001});
    var->output->peak_q = 0.5;
    balance(10.0, 0.01, 5.6);
    const std::string sum = summary();
    const char* order[] = {
        "         KORVE EVENT RUNOFF SIMULATION SUMMARY\n",
        "   With uniform rainfall of",
        "date/time of peak discharge:",
        "Event peak discharge (cubic meters per second):        0.5000\n",
        "Note: all volumes in cubic meters.\n",
        "volume of infiltrated water:                      0.4\n",
        "volume remaining on surface:                      4.0\n",
        "mass conservation error:",
        "THE FOLLOWING WARNINGS ARE GIVEN:\n",
        " THE FOLLOWING INPUTS WERE READ:\n",
        " THE FOLLOWING PROCESSES WERE SIMULATED:\nUniform overland roughness.\n"
        "Green & Ampt infiltration.\n",
        " THE FOLLOWING OUTPUT MAPS WERE WRITTEN EVERY 360 TIMESTEP(S):\n",
        " THE FOLLOWING ASCII OUTPUT FILES WERE WRITTEN TO EVERY 30 TIMESTEP(S):\n"
        "     hydrograph at the catchment outlet.\n"};
    size_t at = 0;
    for (const char* part : order) {
        const size_t found = sum.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << "\n" << sum;
        // Each part is searched from where the previous one began, so a part that appears before
        // its predecessor fails the assertion and prints the whole summary.
        at = found;
    }
    // 10 in = 0.4 infiltrated + 4 on the surface + 5.6 out.
    EXPECT_NEAR(var->output->mass_balance_error, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(var->output->event_mass_in, 10.0);
}

// The cases trace error percent = (rain − surface − discharge) / rain × 100: 100 − 1 − 98 gives 1
// percent lost, and 100 − 1 − 100.5 gives −1.5 percent created.
TEST_F(EventReport, ErrorSignNotesAndWarnings) {
    struct sign_case {
        const char* name;
        double discharge; // of 100 m3 of rain, with 1 m3 left on the surface
        const char* percent;
        bool negative_note;
        bool warning;
        bool no_warnings;
    };
    // Warnings come only above 1 percent in size. Exactly 1 and −0.5 percent stay quiet, while 2
    // and −1.5 percent warn. A zero error gets the positive note.
    const sign_case cases[] = {
        {"closed", 99.0, " 0.000000 percent", false, false, true},
        {"1 percent lost", 98.0, " 1.000000 percent", false, false, true},
        {"2 percent lost", 97.0, " 2.000000 percent", false, true, false},
        {"1.5 percent created", 100.5, "-1.500000 percent", true, true, false},
        {"half a percent created", 99.5, "-0.500000 percent", true, false, true},
    };
    for (const sign_case& c : cases) {
        fresh();
        const std::string screen = balance(100.0, 0.0025, c.discharge);
        const std::string sum = summary();
        EXPECT_TRUE(has(sum, "mass conservation error:" + std::string(25, ' ') + c.percent))
            << c.name << "\n"
            << sum;
        EXPECT_EQ(has(sum, "Note: negative mass conservation error indicates mass was gained.\n"),
                  c.negative_note)
            << c.name;
        EXPECT_EQ(has(sum, "Note: positive mass conservation error indicates mass was lost.\n"),
                  !c.negative_note)
            << c.name;
        EXPECT_EQ(has(sum, " !!!!!!!!!!!!!!!!!!!!!!!!!!!!!WARNING!!!"), c.warning) << c.name;
        EXPECT_EQ(has(screen, " Mass conservation error is high for this event!"), c.warning)
            << c.name;
        EXPECT_EQ(has(sum, "No Warnings.\n"), c.no_warnings) << c.name;
        EXPECT_FALSE(has(sum, "Note: no rainfall was input.")) << c.name;
    }
    fresh();
    // More than 5 percent of the rain on the surface keeps "No Warnings." out, silently.
    balance(100.0, 0.02, 92.0);
    EXPECT_FALSE(has(summary(), "No Warnings."));
    EXPECT_FALSE(has(summary(), "!!!WARNING!!!"));
}

// In long-term mode each report's title ends with its event number, and every report after the
// first is preceded by a blank line and a rule of 78 dashes.
TEST_F(EventReport, LongTermReportsAreSeparatedByARule) {
    var->long_term = 1;
    // The weather data's first record, not the record the weather step read last.
    var->forcing->hmet_first_year = 2004;
    var->forcing->hmet_first_month = 3;
    var->forcing->hmet_first_day = 1;
    var->forcing->hmet_first_hour = 5;
    var->forcing->hmet_start_year = 2004;
    var->forcing->hmet_start_month = 7;
    var->forcing->hmet_start_day = 9;
    var->forcing->hmet_start_hour = 13;
    // fresh() is not called between events, so both reports append to one summary; rain equal to
    // discharge keeps both balances closed.
    for (int event = 1; event <= 2; ++event) {
        var->event_num = event;
        balance(10.0, 0.0, 10.0);
    }
    const std::string sum = summary();
    const std::string title = "       KORVE LONG-TERM RUNOFF SIMULATION SUMMARY- EVENT ";
    EXPECT_EQ(sum.find(title + "1\n"), 0u);
    EXPECT_TRUE(has(sum, "\n\n" + std::string(78, '-') + "\n" + title + "2\n"));
    EXPECT_FALSE(has(sum, "KORVE EVENT RUNOFF SIMULATION SUMMARY"));
    // The start line is built from the hmet_first fields as month/day/year, with the hour padded
    // to two characters.
    EXPECT_TRUE(has(sum, "Hydrometeorology data began on: 03/01/2004 at  5:00\n")) << sum;
}

// With optimize on, each event appends one line to the calibration file: event number, peak
// discharge, outlet volume, then the peak and volume at each selected hydrograph location.
TEST_F(EventReport, CalibrationLineOfAnEvent) {
    struct line_case {
        int cfs;
        const char* expected;
    };
    // With qout_cfs set, every flow and volume is multiplied by 35.32 and printed with other
    // precisions: 1.5 becomes 52.98, 0.25 becomes 8.83 and 10 becomes 353.20000.
    const line_case cases[] = {
        {0, "3     1.500       12345.6789    0.250          10.0000\n"},
        {1, "3    52.98     436049.37875    8.83        353.20000\n"},
    };
    for (const line_case& c : cases) {
        fresh();
        var->optimize = 1;
        var->output->qout_cfs = c.cfs;
        var->event_num = 3;
        var->output_opts->in_hyd_location = 1;
        var->input->num_hyd_locations = 1;
        fill_vec(var->chan->qp_loc, {0.25});
        fill_vec(var->chan->vol_loc, {10.0});
        open_out(var->forcing->optimize_fp, "opt.out");
        var->output->peak_q = 1.5;
        // Rain equals discharge on a dry surface, so in the metric case the outlet volume
        // 12345.6789 is printed unchanged.
        balance(12345.6789, 0.0, 12345.6789);
        EXPECT_EQ(written(var->forcing->optimize_fp, "opt.out"), c.expected);
    }
}
