#include "soil/soil_files.h"

#include "framework/run_state.h"
#include "soil/soil_state.h"

void soil_close_files(main_var_struct* var) {
    if (!var->soil) return;
    auto& s = *var->soil;
    gFILE* const files[] = {
        &s.area_reduction_fp,
    };
    for (gFILE* f : files)
        f->close();
}
