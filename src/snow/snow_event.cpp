#include "snow/snow_event.h"

#include "channel/lake_input.h"
#include "framework/run_state.h"
#include "snow/snow_state.h"

void snow_event_start(main_var_struct* var) {
    var->snow->event_init_snow_vol = 0.0;
    const double A = var->gridsize * var->gridsize;
    if (var->snow->snow_present && var->snow->Intercepted_Snow != nullptr &&
        var->snow->snowdepth != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i))
                var->snow->event_init_snow_vol +=
                    (var->snow->Intercepted_Snow[i] + var->snow->snowdepth[i]) * A;
    if (var->long_term && var->snow->snow_melt_to_ov != nullptr) {
        var->snow->event_melt_vol = 0.0;
        for (int i = 1; i <= var->num_cells; ++i)
            if (!cell_in_channel_lake(var, i))
                var->snow->event_melt_vol += var->snow->snow_melt_to_ov[i] * A;
    }
}
