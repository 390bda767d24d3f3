#include "snow/snow_event.h"

#include "channel/lake_input.h"
#include "framework/run_state.h"

void snow_event_start(main_var_struct* var) {
    var->event_init_snow_vol = 0.0;
    const double A = var->gridsize * var->gridsize;
    if (var->snow_present && var->Intercepted_Snow != nullptr && var->snowdepth != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i))
                var->event_init_snow_vol += (var->Intercepted_Snow[i] + var->snowdepth[i]) * A;
    if (var->long_term && var->snow_melt_to_ov != nullptr) {
        var->event_melt_vol = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i)) var->event_melt_vol += var->snow_melt_to_ov[i] * A;
    }
}
