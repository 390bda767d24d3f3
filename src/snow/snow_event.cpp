#include "snow/snow_event.h"

#include "channel/lake_input.h"
#include "framework/run_state.h"

void snow_event_start(main_var_struct* v) {
    v->event_init_snow_vol = 0.0;
    const double A = v->gridsize * v->gridsize;
    if (v->snow_present && v->Intercepted_Snow != nullptr && v->snowdepth != nullptr)
        for (int i = 1; i <= v->num_cells; ++i)
            if (!cell_in_channel_lake(v, i))
                v->event_init_snow_vol += (v->Intercepted_Snow[i] + v->snowdepth[i]) * A;
    if (v->long_term && v->snow_melt_to_ov != nullptr) {
        v->event_melt_vol = 0.0;
        for (int i = 1; i <= v->num_cells; ++i)
            if (!cell_in_channel_lake(v, i)) v->event_melt_vol += v->snow_melt_to_ov[i] * A;
    }
}
