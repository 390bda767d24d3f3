/*
 * Opens the constituent load map when CONTAM_MAP is on, and closes the ten gFILE handles of the
 * quality state through one loop over their addresses.
 */
#include "quality/quality_files.h"

#include "framework/run_state.h"
#include "input/openfiles.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

void quality_open_contam_map(main_var_struct* var) {
    quality_options& o = *var->quality_opts;
    if (o.contam_map == 1)
        open_option_file(var->quality->contam_map_fp, o.contam_map_file, "r", "contam");
}

void quality_close_files(main_var_struct* var) {
    // A run without a quality state has nothing to close.
    if (!var->quality) return;
    auto& s = *var->quality;
    gFILE* const files[] = {
        &s.total_chan_n_fp,
        &s.total_chan_p_fp,
        &s.total_chan_kn_fp,
        &s.contam_map_fp,
        &s.con_output_fp,
        &s.outlet_sed_flux_fp,
        &s.outlet_sed_tss_fp,
        &s.out_tss_loc_fp,
        &s.in_sed_hyd_location_fp,
        &s.out_sed_hyd_location_fp,
    };
    for (gFILE* f : files)
        f->close();
}
