#include "forcing/forcing_files.h"

#include "forcing/forcing_state.h"
#include "framework/run_state.h"

void forcing_close_files(main_var_struct* var) {
    if (!var->forcing) return;
    auto& s = *var->forcing;
    gFILE* const files[] = {
        &s.storage_capacity_fp,
        &s.interception_coeff_fp,
        &s.optimize_fp,
    };
    for (gFILE* f : files)
        f->close();
}
