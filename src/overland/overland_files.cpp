#include "overland/overland_files.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_close_files(main_var_struct* var) {
    if (!var->ov) return;
    auto& s = *var->ov;
    gFILE* const files[] = {
        &s.dike_map_fp,
        &s.lowspot_file_fp,
    };
    for (gFILE* f : files)
        f->close();
}
