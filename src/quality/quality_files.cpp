#include "quality/quality_files.h"

#include "framework/run_state.h"
#include "quality/quality_state.h"

void quality_close_files(main_var_struct* var) {
    if (!var->quality) return;
    auto& s = *var->quality;
    gFILE* const files[] = {
        &s.total_chan_n_fp,
        &s.total_chan_p_fp,
        &s.total_chan_kn_fp,
    };
    for (gFILE* f : files)
        f->close();
}
