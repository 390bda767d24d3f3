/*
 * Checks the sediment text of report_sediment_summaries, the event report, and of
 * finish_sediment_summary, the run-end report, against whole expected outputs. Each test builds a
 * network through ChanSedTest. classes() then sets the overland totals of two sediment classes and
 * the closing channel stores, and the test adds the event, run or lake totals it needs, so that
 * every printed mass-balance error comes out as a figure traced by hand. summary() points the
 * writers' output at run.sum and returns what was written. The run-end report also writes
 * new_bed_elevations.txt, and both its lines and a failure to open it are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../quality/chan_sed_fixture.h"
#include "framework/errors.h"
#include "input/options.h"
#include "output/sed_summary.h"
#include "test_util.h"

namespace {

// Sediment budgets of the event report and of the end of the run on a network of an erodible
// link (with a lake below it for the run's budget): one wash-load class and one sand class.
class SedSummary : public ChanSedTest {
  protected:
    // tot_sed[class][1] holds erosion as a negative, [2] what stays in suspension and [3]
    // deposition, so class 1 prints 10 eroded, 1 suspended and 2 deposited. With 6 m3 to channels,
    // class 1 misses 10 - 2 - 1 - 6 = 1 m3, a 10 percent error, and class 2 closes at 4 - 3 - 0.5
    // - 0.5 = 0.
    void classes() {
        double** tot = var->quality->ov_sed->tot_sed;
        tot[1][1] = -10.0, tot[1][2] = 1.0, tot[1][3] = 2.0;
        tot[2][1] = -4.0, tot[2][2] = 0.5, tot[2][3] = 3.0;
        // Index 0 gets the same 6 m3 as class 1; the final sand of 180.2 and final wash of 1.5 are
        // the closing stores of every channel budget below.
        var->quality->tot_sed_to_chan[0] = var->quality->tot_sed_to_chan[1] = 6.0;
        var->quality->tot_sed_to_chan[2] = 0.5;
        var->quality->final_chan_sand_vol = 180.2;
        var->quality->final_chan_wash_vol = 1.5;
    }
    // The parameter is a plain function pointer, so finish_sediment_summary, which returns bool,
    // is passed wrapped in a captureless lambda.
    std::string summary(void (*write)(const main_var_struct*)) {
        const std::string file = path("run.sum");
        var->input->summary_fp.open(file.c_str(), "w");
        // The writers print through errptr.out, as the text read back from run.sum shows; the
        // pointer is cleared again before the file is closed.
        errptr.out = &var->input->summary_fp;
        write(var.get());
        errptr.out = nullptr;
        var->input->summary_fp.close();
        return korve_test::read_file(file);
    }
};

// The overland lines of the two classes of classes() with a lake: both reports print them.
const char* const kClassesWithALake =
    "Total sediment 1 eroded from surface:             10.00000000 m3\n"
    "Total sediment 1 deposited on surface:             2.00000000 m3\n"
    "Total sediment 1 remaining in suspension:          1.00000000 m3\n"
    "Total sediment 1 transported into channels:        6.00000000 m3\n"
    "Net sediment 1 from overland to lakes:             0.40000000 m3\n"
    "Mass balance error for sediment 1     6.0000 percent \n"
    "NOTE:  Interactions between sediment 1 and lakes in the watershed prevent an exact mass "
    "balance calculation \n"
    "       Reported errors are likely accounting errors only \n"
    "\n"
    "Total sediment 2 eroded from surface:              4.00000000 m3\n"
    "Total sediment 2 deposited on surface:             3.00000000 m3\n"
    "Total sediment 2 remaining in suspension:          0.50000000 m3\n"
    "Total sediment 2 transported into channels:        0.50000000 m3\n"
    "Net sediment 2 from overland to lakes:             0.10000000 m3\n"
    "Mass balance error for sediment 2     0.0000 percent \n"
    "\n"
    "\n";

// The head of the event's channel budget of both event reports (5 and 0.25 m3 to the channels,
// 180 m3 of sand at the start, 0.25 m3 of it from overland).
const char* const kEventChannelHead =
    "Channel sediment routing mass quantities\n"
    "Quanties are this Event \n"
    "Total sediment 1 transported into channels this event:       5.00 m3\n"
    "Total sediment 2 transported into channels this event:       0.25 m3\n"
    "\n"
    "Initial volume of sand in channels:            180.00000000 m3\n"
    "Event sand to chan from overland:                0.25000000 m3\n";

// Without a lake, the overland lines carry no lake share or lake note, and class 1 keeps the 10
// percent error of classes().
TEST_F(SedSummary, EventReportWithoutLakes) {
    build({{2, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
    classes();
    var->quality->event_sed_to_chan[0] = var->quality->event_sed_to_chan[1] = 5.0;
    var->quality->event_sed_to_chan[2] = 0.25;
    var->quality->event_init_chan_sand_vol = 180.0;
    var->quality->event_sand_to_chan = 0.25;
    // Sand: 180 + 0.25 in against 0.05 out and 180.2 left, so 0 percent. Wash: 1 + 5 in against 4
    // out and 1.5 left, so 0.5 / 6 = 8.333333 percent. Overall: 0.5 / 186.25 = 0.268456 percent.
    var->quality->event_sand_out = 0.05;
    var->quality->event_init_wash_vol = 1.0;
    var->quality->event_wash_out = 4.0;
    // Printed in cms as the maximum wash-load rate; the balances above close without it.
    var->quality->event_max_wash_rate = 0.01;
    EXPECT_EQ(summary(report_sediment_summaries),
              "Overland Sediment Summary\n"
              "Quantities, except for amounts to Superlinks, are running totals for simulation - "
              "NOT EVENT \n"
              "Quantities for amount of sediment to superlink is for the single event\n"
              "Total sediment 1 eroded from surface:             10.00000000 m3\n"
              "Total sediment 1 deposited on surface:             2.00000000 m3\n"
              "Total sediment 1 remaining in suspension:          1.00000000 m3\n"
              "Total sediment 1 transported into channels:        6.00000000 m3\n"
              "Mass balance error for sediment 1    10.0000 percent \n"
              "\n"
              "Total sediment 2 eroded from surface:              4.00000000 m3\n"
              "Total sediment 2 deposited on surface:             3.00000000 m3\n"
              "Total sediment 2 remaining in suspension:          0.50000000 m3\n"
              "Total sediment 2 transported into channels:        0.50000000 m3\n"
              "Mass balance error for sediment 2     0.0000 percent \n"
              "\n"
              "\n" +
                  std::string(kEventChannelHead) +
                  "Event sand outlet discharge:                     0.05000000 m3\n"
                  "Final sand in channels:                        180.20000000 m3\n"
                  "\n"
                  "Initial wash load in suspension:                 1.00000000 m3 \n"
                  "Event wash-load to chan from overland:           5.00000000 m3\n"
                  "Event wash-load outlet discharge:                4.00000000 m3\n"
                  "Final wash-load remaining in suspension:         1.50000000 m3\n"
                  "\n"
                  "Maximum rate of wash-load discharge:       0.01000000 cms\n"
                  "\n"
                  " Event channel sediment mass-balance:\n"
                  "Mass conservation error for wash load:       8.333333 percent\n"
                  "Mass conservation error for sand load:       0.000000 percent\n"
                  "Overall channel sediment mass cons. error:   0.268456 percent\n"
                  "\n");
}

// The run-end writer with a lake: run totals take the place of the event's, and the bed elevation
// file is written next to run.sum and read back afterwards.
TEST_F(SedSummary, RunSummaryWithALakeAndTheBedFile) {
    build({{2, kErodibleTrap, 2, {}, 100.0}, {1, LTYPE_LAKE, 0, {1}, 100.0}}, 1, 1, 1);
    classes();
    // Class 1's 0.4 m3 to the lake enters its balance, giving 10 - 2 - 1 - 6 - 0.4 = 0.6, which is
    // 6 percent; class 2's 0.1 m3 is printed but leaves its error at 0.
    var->quality->sed_vol_overland_to_lake[0][1] = 0.4;
    var->quality->sed_vol_overland_to_lake[0][2] = 0.1;
    // Sand: 180 + 0.5 in against 0.2 to the lake, 0.1 out and 180.2 left, so 0 percent.
    var->quality->tot_sand_to_chan = 0.5;
    var->quality->tot_lake_sand_in[0] = var->quality->tot_lake_sand_in[1] = 0.2;
    var->quality->tot_lake_depo_in[0] = var->quality->tot_lake_depo_in[1] = 0.1;
    var->quality->tot_sand_out = 0.1;
    // Wash: 6 from overland and 1 back from the lake against 3 to the lake, 2.5 out and 1.5 left,
    // so 0 percent; the run budget prints no initial wash line.
    var->quality->GLOBAL_SS_vol_chan_to_lake[0][0] =
        var->quality->GLOBAL_SS_vol_chan_to_lake[1][0] = 3.0;
    var->quality->GLOBAL_SS_vol_lake_to_chan[0][0] =
        var->quality->GLOBAL_SS_vol_lake_to_chan[1][0] = 1.0;
    var->quality->GLOBAL_SS_vol_overland_to_lake[1][0] = 0.4;
    var->quality->GLOBAL_SS_vol_lake_settled[1][0] = 0.3;
    var->quality->tot_wash_out = 2.5;
    // These run totals print in the Lake Summary with one decimal, where the event report prints
    // eight.
    var->quality->tot_lake_wash_in = 0.4;
    var->quality->tot_lake_wash_settled = 0.3;
    var->quality->SS_vol_lake[1][0] = 3.1;
    // Printed times a million, as 3.10000000 cc/m3, while the mg/L figure prints as set.
    var->quality->SS_conc_vol_lake[1][0] = 3.1e-6;
    var->quality->SS_conc_lake[1][0] = 8200.0;
    var->quality->run_init_chan_sand_vol = 180.0;
    const std::string text = summary([](const main_var_struct* v) { finish_sediment_summary(v); });
    EXPECT_EQ(text,
              "Overland Sediment Summary\n" + std::string(kClassesWithALake) +
                  "Channel sediment routing mass quantities\n"
                  "Total sediment 1 transported into channels:       6.00000000 m3\n"
                  "Total sediment 2 transported into channels:       0.50000000 m3\n"
                  "\n"
                  "Initial volume of sand in channels:            180.00000000 m3\n"
                  "Total sand to chan from overland:                0.50000000 m3\n"
                  "Total sand from chan to lakes:                   0.20000000 m3\n"
                  "Total sand outlet discharge:                     0.10000000 m3\n"
                  "Final sand in channels:                        180.20000000 m3\n"
                  "\n"
                  "Total wash-load to chan from overland:           6.00000000 m3\n"
                  "Total wash-load from chan to lakes :             3.00000000 m3\n"
                  "Total wash-load from lake to chan:               1.00000000 m3\n"
                  "Total wash-load outlet discharge:                2.50000000 m3\n"
                  "Final wash-load remaining in suspension:         1.50000000 m3\n"
                  "\n"
                  " Total channel sediment mass-balance:\n"
                  "Mass conservation error for wash load:       0.000000 percent\n"
                  "Mass conservation error for sand load:       0.000000 percent\n"
                  "Overall channel sediment mass cons. error:   0.000000 percent\n"
                  "\n"
                  "Lake Summary \n"
                  "Net wash-load into lakes from overland:                            0.4 m3\n"
                  "Total wash-load settled in lakes:                                  0.3 m3\n"
                  "Total sand-load from upstream channel settled in lake bed:         0.2 m3\n"
                  "Total overland sand-load settled in lake boundaries:               0.1 m3\n"
                  "\n"
                  "Summary for lake 1 \n"
                  "\n"
                  "Total vol of SS from lake to chan                 1.00000000 m3 \n"
                  "Total vol of SS from chan to lake                 3.00000000 m3 \n"
                  "Total net vol of SS from overland to lake         0.40000000 m3 \n"
                  "Total vol of SS settled in lake                   0.30000000 m3 \n"
                  "Total Suspended Sediment in lake                  3.10000000 m3 \n"
                  "\n"
                  "Suspended Sediment Concentration                    3.10000000 cc/m3\n"
                  "Suspended Sediment Concentration                 8200.00000000 mg/L\n"
                  "\n"
                  "Total sand settled into lake bottom:              0.20000000 m3 \n"
                  "Total sand settled in lake boundary:              0.10000000 m3 \n"
                  "\n");
    // The bed file is closed here so that its whole text can be read back.
    var->output->new_bed_elev_fp.close();
    // Two blanks before the flag without ADJUST_CHANNEL_BED, one with it.
    EXPECT_EQ(korve_test::read_file(path("new_bed_elevations.txt")),
              "Link Node  New Elev(m) Old ELev (m) struct_flag: 0 no structure, 1 - structure, "
              "2 - lake \n"
              "1 1    100.000    100.000  0 \n"
              "1 2    100.000    100.000  0 \n"
              "Link     2 is a lake     2  \n");
    // With bed adjustment on, the new elevation is read from bel while the old one stays 100, so
    // node 1 of link 1 prints 99.5 against 100.
    var->input->sed_flags.adjust_channel_bed = 1;
    var->chan->bel[1][1] = 99.5;
    // Rewrites run.sum and the bed file; only the bed file is checked.
    summary([](const main_var_struct* v) { finish_sediment_summary(v); });
    var->output->new_bed_elev_fp.close();
    EXPECT_NE(korve_test::read_file(path("new_bed_elevations.txt"))
                  .find("1 1     99.500    100.000 0 \n"),
              std::string::npos);
}

// With a lake: the sand class gets its "Net sediment" line without the lake note, the wash
// class both and its lake share enters its balance; the channel errors count what passed
// between the channels and the lake; the lake block follows the channel budget.
TEST_F(SedSummary, EventReportWithALake) {
    // Same network and overland totals as the run test, but through the event report, which prints
    // event totals and each lake's transfers for the event.
    build({{2, kErodibleTrap, 2, {}, 100.0}, {1, LTYPE_LAKE, 0, {1}, 100.0}}, 1, 1, 1);
    classes();
    quality_state& q = *var->quality;
    q.sed_vol_overland_to_lake[0][1] = 0.4;
    q.sed_vol_overland_to_lake[0][2] = 0.1;
    q.event_sed_to_chan[0] = q.event_sed_to_chan[1] = 5.0;
    q.event_sed_to_chan[2] = 0.25;
    var->quality->event_init_chan_sand_vol = 180.0;
    q.event_sand_to_chan = 0.25;
    // 0.02 m3 of sand goes to the lake and 0.03 leaves the outlet, so 180 + 0.25 equals 0.02 +
    // 0.03 + 180.2.
    q.event_lake_sand_in[0] = q.event_lake_sand_in[1] = 0.02;
    q.event_sand_out = 0.03;
    var->quality->event_init_wash_vol = 1.0;
    // The channel budget prints 2 m3 to the lakes and 1.5 m3 back, not the sum of the two entries
    // set here.
    q.SS_vol_chan_to_lake[0][0] = q.SS_vol_chan_to_lake[1][0] = 2.0;
    q.SS_vol_lake_to_chan[0][0] = q.SS_vol_lake_to_chan[1][0] = 1.5;
    q.event_wash_out = 3.0;
    q.event_max_wash_rate = 0.01;
    q.event_lake_wash_in = 0.4;
    q.event_lake_wash_settled = 0.3;
    q.event_lake_depo_in[0] = q.event_lake_depo_in[1] = 0.125;
    // Lake 1 starts with 0.7 m3 in suspension; 0.7 + 2 + 0.4 - 1.5 - 0.3 gives the 1.3 m3 it holds
    // at the end.
    var->quality->init_sed_vol_lake[1] = 0.7;
    q.SS_vol_overland_to_lake[1][0] = 0.4;
    q.SS_vol_lake_settled[1][0] = 0.3;
    var->quality->SS_vol_lake[1][0] = 1.3;
    var->quality->SS_conc_vol_lake[1][0] = 1.3e-6;
    // Printed as set, 3.43890000 mg/L, beside the 1.3e-6 above printed as 1.30000000 cc/m3.
    var->quality->SS_conc_lake[1][0] = 3.4389;
    // wash: (1 + 5 + 1.5 - 1.5 - 3 - 2) / 7.5; sand: 180.25 in and out;
    // overall: (187.75 - 186.75) / 187.75
    EXPECT_EQ(
        summary(report_sediment_summaries),
        "Overland Sediment Summary\n"
        "Quantities, except for amounts to Superlinks, are running totals for simulation - "
        "NOT EVENT \n"
        "Quantities for amount of sediment to superlink is for the single event\n" +
            std::string(kClassesWithALake) + kEventChannelHead +
            "Event sand from chan to lakes:                   0.02000000 m3\n"
            "Event sand outlet discharge:                     0.03000000 m3\n"
            "Final sand in channels:                        180.20000000 m3\n"
            "\n"
            "Initial wash load in suspension:                 1.00000000 m3 \n"
            "Event wash-load to chan from overland:           5.00000000 m3\n"
            "Event wash-load from chan to lakes :             2.00000000 m3\n"
            "Event wash-load from lake to chan:               1.50000000 m3\n"
            "Event wash-load outlet discharge:                3.00000000 m3\n"
            "Final wash-load remaining in suspension:         1.50000000 m3\n"
            "\n"
            "Maximum rate of wash-load discharge:       0.01000000 cms\n"
            "\n"
            " Event channel sediment mass-balance:\n"
            "Mass conservation error for wash load:      13.333333 percent\n"
            "Mass conservation error for sand load:       0.000000 percent\n"
            "Overall channel sediment mass cons. error:   0.532623 percent\n"
            "\n"
            "Lake Summary \n"
            "Quanties are for this event \n"
            "Net wash-load into lakes from overland:                           0.40000000 m3\n"
            "Total wash-load settled in lakes:                                 0.30000000 m3\n"
            "Total sand-load from upstream channel settled in lake bed:        0.02000000 m3\n"
            "Total overland sand-load settled in lake boundaries:              0.12500000 m3\n"
            "\n"
            "Summary for lake 1 \n"
            "Quanties are for this event \n"
            "Initial vol of SS in lake:                        0.70000000 m3 \n"
            "Event vol of SS from lake to chan                 1.50000000 m3 \n"
            "Event vol of SS from chan to lake                 2.00000000 m3 \n"
            "Event net vol of SS from overland to lake         0.40000000 m3 \n"
            "Event vol of SS settled in lake                   0.30000000 m3 \n"
            "Total Suspended Sediment in lake                  1.30000000 m3 \n"
            "\n"
            "Suspended Sediment Concentration                    1.30000000 cc/m3\n"
            "Suspended Sediment Concentration                    3.43890000 mg/L\n"
            "\n"
            "Event sand settled into lake bottom:              0.02000000 m3 \n"
            "Event sand settled in lake boundary:              0.12500000 m3 \n"
            "\n");
}

// When the bed file cannot be opened, finish_sediment_summary returns false, sets errptr.stop to 1
// and names the file in its message.
TEST_F(SedSummary, UnopenableBedFileEndsTheOutput) {
    build({{2, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
    classes();
    // A folder of the file's name wherever the name resolves: the output folder or the working one.
    korve_test::WorkInTempDir here{"korve_sed_summary"};
    // A directory of the bed file's name stands in each place the name can resolve, so opening it
    // for writing fails in either folder.
    std::filesystem::create_directory(path("new_bed_elevations.txt"));
    std::filesystem::create_directory("new_bed_elevations.txt");
    // The error message is read from the captured text, not from run.sum.
    capture();
    bool ok = true;
    const std::string file = path("run.sum");
    var->input->summary_fp.open(file.c_str(), "w");
    errptr.out = &var->input->summary_fp;
    // Called directly rather than through summary(), because its bool result is checked.
    ok = finish_sediment_summary(var.get());
    const std::string said = captured();
    errptr.out = nullptr;
    var->input->summary_fp.close();
    EXPECT_FALSE(ok);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(
        said.find(
            "Can't open the file for printing updated bed elevations: new_bed_elevations.txt\n"),
        std::string::npos)
        << said;
}

} // namespace
