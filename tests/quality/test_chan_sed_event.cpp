#include <gtest/gtest.h>

#include "chan_sed_fixture.h"
#include "channel/chan_bed.h"
#include "quality/chan_sand.h"
#include "quality/chan_sed_event.h"

namespace {

class ChanSedEvent : public ChanSedTest {};

// Event start records the channel's sand and wash load and clears the event totals; the end
// sums measure the same stores.
TEST_F(ChanSedEvent, StartAndEndSums) {
    build({{2, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
    var->quality->event_sand_out = var->quality->event_wash_out = 3.0;
    var->quality->event_sed_to_chan[0] = var->quality->event_sed_to_chan[2] = 1.0;
    var->quality->event_max_wash_rate = 0.5;
    var->quality->ch_sand_vol[1][1][1] = 0.5;
    var->quality->ch_wash_vol[2][1][0] = 0.25;
    chan_sed_event_start(var.get());
    EXPECT_NEAR(var->quality->event_init_chan_sand_vol, 180.5, 1e-12);
    EXPECT_EQ(var->quality->event_init_wash_vol, 0.25);
    EXPECT_EQ(var->quality->event_sand_out, 0.0);
    EXPECT_EQ(var->quality->event_wash_out, 0.0);
    EXPECT_EQ(var->quality->event_sed_to_chan[2], 0.0);
    EXPECT_EQ(var->quality->event_max_wash_rate, 0.0);
    var->quality->ov_sed->vol_sed[1][1][SED_STORE_SOIL] = -2.0;
    var->quality->ov_sed->vol_sed[2][1][SED_STORE_DEPOSITED] = 1.5;
    event_sediment_sums(var.get());
    EXPECT_NEAR(var->quality->final_chan_sand_vol, 180.5, 1e-12);
    EXPECT_EQ(var->quality->final_chan_wash_vol, 0.25);
    EXPECT_EQ(var->quality->ov_sed->tot_sed[1][SED_STORE_SOIL], -2.0);
    EXPECT_EQ(var->quality->ov_sed->tot_sed[1][SED_STORE_DEPOSITED], 1.5);
}

// With ADJUST_CHANNEL_BED the erodible trapezoids take their new beds at an event end: an
// unchanged bed keeps its start, a loss lowers it by at most max_eros; without it they stay.
TEST_F(ChanSedEvent, BedsFollowAtTheEventEnd) {
    for (int adjust : {0, 1}) {
        SCOPED_TRACE(adjust);
        build({{3, kErodibleTrap, 0, {}, 100.0}}, 1, 1);
        var->input->sed_flags.adjust_channel_bed = adjust;
        var->quality->ch_sand_vol[2][1][2] = 0.0;  // node 2 lost all its sand
        var->quality->ch_sand_vol[3][1][2] = 45.0; // node 3 half of it
        for (int j = 1; j <= 3; ++j) {
            double* s = var->quality->ch_sand_vol[j][1];
            var->chan->new_bel[j][1] =
                sand_bed_elevation(var->quality->org_bel[j][1], s[2], 0.4, 0.3, 5.0, 2.0, 100.0);
        }
        chan_event_end_bed(var.get());
        EXPECT_EQ(var->chan->bel[1][1], 100.0);
        EXPECT_NEAR(var->chan->bel[2][1], adjust ? 99.7 : 100.0, 1e-12);
        EXPECT_NEAR(var->chan->bel[3][1], adjust ? 99.85 : 100.0, 1e-12);
        EXPECT_GE(var->chan->bel[2][1], 100.0 - 0.3 - 1e-12);
    }
}

} // namespace
