// A whole run through the driver of the valley network with erosion, Green-Ampt infiltration,
// soil-column constituents and sediment-attached ones in the channels: one contaminant in the
// rain and the soil that sorbs to the sediment. The event report and the end of the run print
// every constituent balance; the soil and channel balances close, and after every channel
// transport step the channel ledger (dissolved and attached mass in the nodes with the pending
// re-partitioning changes and attached input, what left at the outlet) closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

double attached_out = 0.0, worst_chan = 0.0;
int chan_checks = 0;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_chan_transport") return;
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    if (q.chan_tot_node_mass == nullptr) return;
    double held = 0.0;
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int n = 1; n <= ch.nx[l]; ++n) {
            const int x = n + l * ch.node_dim;
            held += q.chan_tot_node_mass[1][x] + q.chan_node_sed_source_mass[1][x] +
                    ch.chan_qlat_sed_mass[1][x][0];
        }
    }
    const double in =
        (q.CHAN_MASS_INIT[1] + q.CHAN_LAT_MASS[1] + ch.CHAN_QLAT_SED_MASS[1]) * 1000.0;
    const double out = (q.CHAN_MASS_OUT[1] + q.CHAN_OUTLET_SED_MASS[1]) * 1000.0 + held;
    if (in > 1e-6) worst_chan = std::max(worst_chan, std::fabs(in - out) / in);
    ++chan_checks;
    attached_out = q.CHAN_OUTLET_SED_MASS[1];
}

// The printed errors (percent) of the lines of the summary file that start with `labels`.
std::vector<double> balance_errors(const std::string& text, std::vector<const char*> labels) {
    std::vector<double> found;
    std::istringstream lines(text);
    std::string line;
    for (const char* label : labels) {
        lines.clear();
        lines.seekg(0);
        while (std::getline(lines, line)) {
            if (line.rfind(label, 0) != 0) continue;
            const size_t at = line.find_first_of("-0123456789", std::string(label).size() + 2);
            found.push_back(at == std::string::npos ? std::nan("")
                                                    : std::strtod(line.c_str() + at, nullptr));
        }
    }
    return found;
}

} // namespace

TEST(ChanSedConRun, ValleyWithAttachedConstituentsClosesEveryBalance) {
    korve_test::TempDir dir{"korve_chansedcon"};
    std::string prj = soil_run::valley_project(dir);
    korve_test::write_file(dir.file("table.cmt"), sed_test::attached_tracer_table());
    prj += "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n"
           "OV_CON_TRANS\nCHAN_CON_TRANS\nSOIL_CON_TRANS\nSEDIMENT_CONTAM\n"
           "MIXING_LAYER_DEPTH 0.05\n";
    korve_test::write_file(dir.file("valley.prj"), prj);
    attached_out = worst_chan = 0.0;
    chan_checks = 0;
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "valley.prj", probe, &status);
    ASSERT_EQ(status, 0) << screen;
    const std::string summary = korve_test::read_file(dir.file("valley.sum"));
    // the event report's sections and the end of the run's families
    for (const char* heading :
         {"Soil Contaminant Transport Summary for Tracer", "Overland Contaminant Transport Summary",
          "Channel Contaminant Transport Summary for Tracer",
          "Contaminants Attached to Sediment Mass Balance", "Soil Constituent Transport Summary",
          "Overland Transport Summaries", "Channel Transport Summaries",
          "Global Transport Summaries"})
        EXPECT_NE(summary.find(heading), std::string::npos) << heading << screen;
    // the soil and channel balances of the event and of the run
    const std::vector<double> errors =
        balance_errors(summary, {"Soil mass balance error", "Contam mass balance error %",
                                 "Dissolved mass balance error       "});
    EXPECT_EQ(errors.size(), 4u) << summary;
    for (double e : errors)
        EXPECT_LT(std::fabs(e), 1e-6) << summary;
    EXPECT_GT(chan_checks, 1000);
    EXPECT_LT(worst_chan, 1e-9);
    EXPECT_GT(attached_out, 0.0);
    errptr = err_struct();
}
