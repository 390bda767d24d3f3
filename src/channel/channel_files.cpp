/*
 * Opens the channel state's input files, each only when the run's switches ask for it, and closes
 * them all at the end of a run. The openers read switches that channel_derive_switches sets
 * (gst_active, read_chan_hotstart and the hot-start names), so they need those switches derived
 * first. Each handle is filled through open_option_file with a name from the channel option group
 * or the channel state.
 */
#include "channel/channel_files.h"

#include <string>

#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "input/options.h"

void chan_open_grid_stream(main_var_struct* var) {
    // Both tests must hold. channel_derive_switches sets gst_active only for the explicit method,
    // so chan_mesh alone does not open the file here.
    if ((input_view(var)->chan_explic || var->chan->chan_mesh) && var->chan->gst_active)
        open_option_file(var->chan->stream_cell_fp, var->channel_opts->stream_cell_file, "r",
                         "grid-stream connectivity");
}

void chan_open_input(main_var_struct* var) {
    if (input_view(var)->chan_explic == 1)
        open_option_file(var->chan->channel_input_fp, var->channel_opts->channel_input, "r",
                         "channel input");
}

void chan_open_hotstart(main_var_struct* var) {
    if (!var->chan->read_chan_hotstart) return;
    // The names input derives from the card; the wrapper takes the quotes off its own copy.
    std::string depth = var->chan->read_chan_hotstart_depth_file;
    // A depth file that fails to open ends the opener before the discharge file is tried.
    if (!open_option_file(var->chan->read_chan_hotstart_depth_fp, depth, "r", "channel depth"))
        return;
    // Nothing reads the discharges: the file is opened when it is there.
    std::string discharge = var->chan->read_chan_hotstart_discharge_file;
    // The last argument lets the discharge file be missing without stopping the run.
    open_option_file(var->chan->read_chan_hotstart_discharge_fp, discharge, "r",
                     "channel discharge", true);
}

void chan_close_files(main_var_struct* var) {
    // With no channel state there are no handles, and nothing is closed.
    if (!var->chan) return;
    auto& s = *var->chan;
    // Only the handles in this list are closed; a handle added to the channel state must also be
    // listed here.
    gFILE* const files[] = {
        &s.links_fp,
        &s.chan_point_input_fp,
        &s.channel_input_fp,
        &s.stream_cell_fp,
        &s.read_chan_hotstart_depth_fp,
        &s.read_chan_hotstart_discharge_fp,
    };
    for (gFILE* f : files)
        f->close();
}
