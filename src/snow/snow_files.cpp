/*
 * Closes each file handle held by the snow state in one pass at the end of a run.
 */
#include "snow/snow_files.h"

#include "framework/run_state.h"
#include "snow/snow_state.h"

void snow_close_files(main_var_struct* var) {
    // With no snow state allocated there is nothing to close.
    if (!var->snow) return;
    auto& s = *var->snow;
    // Only the handles listed here are closed, so a new gFILE member of snow_state must be added
    // to this list.
    gFILE* const files[] = {
        &s.nwsrfs_elev_snow_fp,
        &s.init_swe_depth_fp,
        &s.permafrost_gipl_fp,
        &s.out_gipl_temp_fp,
    };
    for (gFILE* f : files)
        f->close();
}
