/*
 * Hands the groundwater step writable pointers to the channel's lake exchange volumes and
 * exchange-rate arrays.
 */
#include "channel/aquifer_handover.h"

#include "channel/channel_state.h"
#include "framework/run_state.h"

double* chan_lake_source_for_aquifer(main_var_struct* var) {
    return var->chan->lake_source;
}

chan_aquifer_exchange_arrays chan_arrays_for_aquifer_exchange(main_var_struct* var) {
    channel_state& c = *var->chan;
    return {c.qriv, c.gst_qriv, c.gst_qlake};
}
