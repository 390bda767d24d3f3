// The end-of-run groundwater and Sacramento blocks of the summary file: their lines, the
// groundwater error of a static aquifer, and the Sacramento restatement of the global balance.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel/channel_state.h"
#include "channel/channel_step.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/finish_output.h"
#include "output/output_fixtures.h"
#include "output/output_state.h"
#include "output/subsurface_summary.h"
#include "overland/overland_state.h"
#include "soil/soil_event.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

using output_test::OutputTest;

class SubsurfaceSummary : public OutputTest {
  protected:
    main_var_struct& make() {
        var = std::make_unique<run_record>();
        output_test::set_grid(var.get(), {"11", "11"});
        open_out(var->input->summary_fp, "s.sum");
        errptr.out = &var->input->summary_fp;
        return *var;
    }
    std::string text() { return written(var->input->summary_fp, "s.sum"); }
    std::unique_ptr<run_record> var;
};

TEST_F(SubsurfaceSummary, StaticAquiferPrintsEqualVolumesAndNoError) {
    auto& v = make();
    subsurface_state& gw = *v.subsurface;
    gw.elevgw.alloc(4, "test");
    gw.bottom_elev.alloc(4, "test");
    gw.gw_array_porosity.alloc(4, "test");
    for (int i = 1; i <= 4; ++i) {
        gw.elevgw[i] = 12.0;
        gw.bottom_elev[i] = 2.0;
        gw.gw_array_porosity[i] = 0.3;
    }
    v.soil->run_init_gw_vol = 4 * 10.0 * 0.3 * 100.0;
    finish_groundwater_summary(&v);
    const std::string t = text();
    EXPECT_EQ(t.rfind("\n \nGROUNDWATER CALCULATIONS \n\nGW volume start", 0), 0u) << t;
    EXPECT_NE(t.find("GW volume start =                       1200.00 \n"
                     "GW volume end =                         1200.00 \n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Mass Balance error =                       0.00 %  \n\nIf you have"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("To tile drains                             0.00 \n"), std::string::npos);
}

// Stores at start and end, the ledger in mm and m3, and the global balance restated.
TEST_F(SubsurfaceSummary, SacramentoBlockAndRestatedBalance) {
    auto& v = make();
    v.soil_opts->sacramento = 1;
    v.input->watershed_area = 400.0; // 4 cells of 100 m2
    soil_state& s = *v.soil;
    fland_params& p = s.sac_params;
    p.uztwm = p.uzfwm = p.lztwm = p.lzfsm = p.lzfpm = 100.0;
    s.sac_init_uztwc = 10;
    s.sac_init_uzfwc = 20;
    s.sac_init_lztwc = 30;
    s.sac_init_lzfpc = 40;
    s.sac_init_lzfsc = 50;
    p.uztwc = p.uzfwc = p.lztwc = p.lzfpc = p.lzfsc = 30.0;
    s.sac_init_storage_mm = s.sac_vol_init_mm = 150.0;
    s.sac_rain_mm = s.sac_vol_precip_mm = 20.0;
    s.sac_aet_mm = s.sac_vol_et_mm = 5.0;
    s.sac_outflow_mm = 15.0;
    s.sac_outflow_vol = 6.0;
    // Of the 6 m3 released, the channel has taken 5; 1 m3 is on its way.
    v.chan->sac_handover.booked_vol = 6.0;
    v.chan->sac_handover.delivered_vol = 5.0;
    s.sac_deep_recharge_mm = 2.5;
    soil_run_end(&v);
    chan_run_end(&v);
    finish_sacramento_summary(&v);
    const std::string t = text();
    EXPECT_EQ(
        t.rfind("\n\nSimulation summary for the Sacramento Soil Moisture Accounting Model\n", 0),
        0u);
    EXPECT_NE(t.find("(KORVE) Model.  Internal SAC-SMA mass conservation check.\n\n"
                     "Initial state variable values:\nuztwc:      10.000 mm,    10.00%\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("lzfsc:      50.000 mm,    50.00%\nFinal state variable values:\n"),
              std::string::npos);
    EXPECT_NE(t.find("lzfsc:      30.000 mm,    30.00%\n\n\nMass Balance Information:\n\n"),
              std::string::npos);
    EXPECT_NE(t.find("Recharge to deep g.w. (mm):                 2.500\n"), std::string::npos);
    EXPECT_NE(t.find("Residual (neg. means mass created (mm):    -2.500\n\n"
                     "Sacramento simulation total residual water balance: "),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Initial volume=         60.0\n"), std::string::npos) << t;
    EXPECT_DOUBLE_EQ(v.output->sac_deep_recharge_mm, 1.0); // 2.5 mm x 400 m2 / 1000
    EXPECT_DOUBLE_EQ(v.soil->sac_run_init_soil_vol, 40.0 * 0.4);
    EXPECT_DOUBLE_EQ(v.soil->sac_run_init_gw_vol, 110.0 * 0.4);
    EXPECT_DOUBLE_EQ(v.output->final_gw_vol, 90.0 * 0.4 + 1.0);
    EXPECT_DOUBLE_EQ(v.soil->sac_tot_evap_vol, 2.0);
    EXPECT_DOUBLE_EQ(v.chan->tot_gw_to_river_flux, 5.0);
}

// Final stores and outputs 2 percent above the initial stores and inputs: -2 and a warning.
TEST_F(SubsurfaceSummary, OverallErrorReadsInMinusOutAndWarns) {
    auto& v = make();
    v.soil_opts->sacramento = 1;
    v.input->watershed_area = 1000.0;
    soil_state& s = *v.soil;
    fland_params& p = s.sac_params;
    p.uztwm = p.uzfwm = p.lztwm = p.lzfsm = p.lzfpm = 100.0;
    s.sac_init_uztwc = 100.0; // 100 m3 of soil water at the start
    p.uztwc = 52.0;           // 52 m3 at the end
    v.forcing->tot_precip_vol = 100.0;
    v.ov->tot_discharge_vol = 152.0; // 52 + 152 = 204 against 200
    soil_run_end(&v);
    finish_sacramento_summary(&v);
    EXPECT_NEAR(v.output->overall_mb_error, -2.0, 1e-12);
    const std::string screen = output_test::captured([&] { finish_global_block(&v, 0.0); });
    EXPECT_NE(screen.find("-2.000000"), std::string::npos) << screen;
    EXPECT_NE(text().find("Overall mass balance error =                     -2.000000 percent"),
              std::string::npos)
        << text();
}

// Water evaporated from ponds leaves the watershed besides the model's evapotranspiration:
// stores unchanged, 100 m3 of rain out as 90 m3 of discharge and 10 m3 from ponds close to 0.
TEST_F(SubsurfaceSummary, PondEvaporationIsAnOutputOfTheRestatedBalance) {
    auto& v = make();
    v.soil_opts->sacramento = 1;
    v.input->watershed_area = 1000.0;
    soil_state& s = *v.soil;
    fland_params& p = s.sac_params;
    p.uztwm = p.uzfwm = p.lztwm = p.lzfsm = p.lzfpm = 100.0;
    s.sac_init_uztwc = p.uztwc = 50.0;
    v.forcing->tot_precip_vol = 100.0;
    v.ov->tot_discharge_vol = 90.0;
    soil_run_end(&v);
    s.tot_direct_evap_vol = 10.0;
    finish_sacramento_summary(&v);
    EXPECT_NEAR(v.output->overall_mb_error, 0.0, 1e-12);
}

} // namespace
