/*
 * Closes the seven gFILEs held directly in the input state, from the elevation file to the
 * mask-map output; returns at once when var->input is null.
 */
#include "input/input_files.h"

#include "framework/run_state.h"
#include "input/input_state.h"

void input_close_files(main_var_struct* var) {
    if (!var->input) return;
    auto& s = *var->input;
    gFILE* const files[] = {
        &s.elevation_fp,
        &s.watershed_mask_fp,
        &s.in_hyd_location_fp,
        &s.in_celldepdis_location_fp,
        &s.summary_fp,
        &s.in_theta_location_fp,
        &s.maskmap_fp,
    };
    for (gFILE* f : files)
        f->close();
}
