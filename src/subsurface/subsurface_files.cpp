#include "subsurface/subsurface_files.h"

#include "framework/run_state.h"
#include "subsurface/subsurface_state.h"

void subsurface_close_files(main_var_struct* var) {
    if (!var->subsurface) return;
    auto& s = *var->subsurface;
    gFILE* const files[] = {
        &s.storm_sewer_fp,     &s.grid_pipe_fp,   &s.storm_drain_fp,
        &s.drain_grid_pipe_fp, &s.adjust_elev_fp, &s.gw_fluxboundtable_fp,
    };
    for (gFILE* f : files)
        f->close();
}
