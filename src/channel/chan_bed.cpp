#include "channel/chan_bed.h"

#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "channel/xsec.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"

// Beds change only between events, so that routing within an event sees fixed sections.
void chan_event_end_bed(main_var_struct* var) {
    channel_state& ch = *var->chan;
    const bool adjust = input_view(var)->sed_flags.adjust_channel_bed == 1;
    if (ch.num_erodible_bp_links > 0) {
        xsec_update(var);
        if (errptr.stop) return;
        // The update itself gives each section it rebuilt the sand it now holds.
        if (adjust) ex_section_all(var, EX_AREA_TO_DEPTH);
        if (errptr.stop) return;
    }
    if (!adjust) return;
    int set = 0;
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_erodible_trapezoid(ch.ltype[l])) continue;
        for (int j = 1; j <= ch.og_nx1[l]; ++j) {
            ch.bel[j][l] = ch.new_bel[j][l];
            ch.yp[j][l] = ch.bel[j][l] + ch.chan_depth[j][l];
            ++set;
        }
    }
    if (set > 0) ex_section_all(var, EX_STAGE_TO_AREA);
}
