#include "channel/channel_files.h"

#include "channel/channel_state.h"
#include "framework/run_state.h"

void chan_close_files(main_var_struct* var) {
    if (!var->chan) return;
    auto& s = *var->chan;
    gFILE* const files[] = {
        &s.links_fp,
        &s.chan_point_input_fp,
    };
    for (gFILE* f : files)
        f->close();
}
