/*
 * Opens the contaminant datasets at start-up, but only when the options ask for all contaminant
 * output, and gives the loop's graphics step an empty body.
 */
#include "output/entry_points_output.h"

#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/constituent_output.h"

void main_write_open_constituentdatasets(main_var_struct* var) {
    if (!var->options->all_contam_output) return;
    // The overland maps are opened before the channel datasets.
    if (var->input->ov_con_trans) OpenOvContamOutput(var);
    if (var->input->chan_con_trans) OpenStContamOutput(var);
}
void mainloop_do_win_graphics(main_var_struct*) {}
