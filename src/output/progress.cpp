#include "output/progress.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_view.h"
#include "soil/soil_view.h"

namespace {

// Start values of the channel extremes, beaten by any real depth or discharge.
constexpr double kExtremeStart = 5000.0;

// True when this pass has just run the routing step: the channel step in runs with channel
// routing, else the overland step (both times are set from `now`, so they compare exactly).
bool routing_step_done(const main_var_struct* var) {
    const bool channel = input_view(var)->chan_explic != 0 || chan_view(var)->chan_mesh != 0;
    return var->now == (channel ? chan_view(var)->clock.last : overland_view(var)->clock.last);
}

// Takes the value of node k of link l as the new extreme when it is strictly below (lowest)
// or above it.
void keep_extreme(double value, bool lowest, int k, int l, double& extreme, int& node, int& link) {
    if (lowest ? value < extreme : value > extreme) {
        extreme = value;
        node = k;
        link = l;
    }
}

// Scans every node of every link but the last (the outlet link) for the extreme depths and
// discharges; the first node in scan order keeps a tie.
void find_channel_extremes(const main_var_struct* var) {
    var->output->max_yp = -kExtremeStart;
    var->output->min_yp = kExtremeStart;
    var->output->max_qp = -kExtremeStart;
    var->output->min_qp = kExtremeStart;
    var->output->max_yp_node = var->output->max_yp_link = var->output->min_yp_node =
        var->output->min_yp_link = -1;
    var->output->max_qp_node = var->output->max_qp_link = var->output->min_qp_node =
        var->output->min_qp_link = -1;
    if (chan_view(var)->yp == nullptr || chan_view(var)->bel == nullptr ||
        chan_view(var)->qp == nullptr || chan_view(var)->nx == nullptr)
        return;
    for (int l = 1; l <= chan_view(var)->links - 1; ++l)
        for (int k = 1; k <= chan_view(var)->nx[l]; ++k) {
            const double d = chan_view(var)->yp[k][l] - chan_view(var)->bel[k][l];
            const double q = chan_view(var)->qp[k][l];
            keep_extreme(d, true, k, l, var->output->min_yp, var->output->min_yp_node,
                         var->output->min_yp_link);
            keep_extreme(d, false, k, l, var->output->max_yp, var->output->max_yp_node,
                         var->output->max_yp_link);
            keep_extreme(q, true, k, l, var->output->min_qp, var->output->min_qp_node,
                         var->output->min_qp_link);
            keep_extreme(q, false, k, l, var->output->max_qp, var->output->max_qp_node,
                         var->output->max_qp_link);
        }
}

} // namespace

void mainloop_trap_hyd_peak(const main_var_struct* var) {
    if (overland_view(var)->q_outlet > var->output->peak_q) {
        var->output->peak_q = overland_view(var)->q_outlet;
        var->output->peak_date.year = var->year;
        var->output->peak_date.month = var->month;
        var->output->peak_date.day = var->day;
        var->output->peak_date.hour = var->hour;
        var->output->peak_date.minute = var->minute;
        var->output->peak_date.second = var->second;
        var->output->peak_time = var->now;
    }
}

void mainloop_screen_output(const main_var_struct* var) {
    if (var->quiet != 0 || !routing_step_done(var)) return;
    if (var->super_quiet == 0 && var->toolbox_mode != 1) {
        if (var->output->qout_cfs != 0)
            std::printf(output_msg::kProgressCfs, var->event_num, var->elapsed_min,
                        var->month, var->day, var->year, var->hour, var->minute, var->second,
                        overland_view(var)->q_outlet * var->output->cfs_per_cms);
        else
            std::printf(output_msg::kProgressCms, var->event_num, var->elapsed_min,
                        var->month, var->day, var->year, var->hour, var->minute, var->second,
                        overland_view(var)->q_outlet);
    }
    if (input_view(var)->flush_buffer_given != 0 &&
        ++var->output->flush_count >= input_view(var)->flush_buffer) {
        std::fflush(stdout);
        var->output->flush_count = 0;
    }
    if (var->output_opts->stream_info != 0) {
        find_channel_extremes(var);
        std::printf(output_msg::kMaxYp, var->output->max_yp_node, var->output->max_yp_link,
                    var->output->max_yp);
        std::printf(output_msg::kMinYp, var->output->min_yp_node, var->output->min_yp_link,
                    var->output->min_yp);
        std::printf(output_msg::kMaxQp, var->output->max_qp_node, var->output->max_qp_link,
                    var->output->max_qp);
        std::printf(output_msg::kMinQp, var->output->min_qp_node, var->output->min_qp_link,
                    var->output->min_qp);
    }
}
