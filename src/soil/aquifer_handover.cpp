/*
 * Lends the soil's bottom-flux and exfiltration arrays to the groundwater step.
 */
#include "soil/aquifer_handover.h"

#include "framework/run_state.h"
#include "soil/soil_state.h"

soil_aquifer_arrays soil_arrays_for_aquifer(main_var_struct* var) {
    soil_state& s = *var->soil;
    return {s.bottomfav, s.exfiltrate};
}
