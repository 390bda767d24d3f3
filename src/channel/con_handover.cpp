#include "channel/con_handover.h"

#include <algorithm>

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"

void chan_con_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    ch.chan_out_vol = 0.0;
    // (nodes a lake has taken keep no volume for the day it gives them back)
    for (int l = 1; l <= ch.links; ++l)
        for (int j = 1, last = std::max(ch.nx[l], ch.og_nx1[l]); j <= last; ++j)
            ch.qp_vol[j][l] = 0.0;
    if (input_view(var)->stream_loss && ch.gst_qriv_vol != nullptr)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_qriv_vol[s][k] = 0.0;
}

void chan_lateral_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    if (ch.gst_Vlat)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_Vlat[s][k] = 0.0;
}
