// The verbs by which other processes change the water standing on a cell (`h`): each adds the
// depth its caller hands it (or empties the cell, where all of its water goes), and is called by
// that process at the point of its step where the exchange happens, so the overland state keeps
// one writer and the additions keep their order.
#pragma once

#include "framework/run_state.h"
#include "overland/overland_state.h"

// The rain step's verbs are those of its handle (overland/rain_cells), the soil's those of its own
// (overland/soil_cells).

// A process takes all of cell c's water (a channel lake taking the cell in or letting it go,
// the bank exchange draining it, exfiltration taken back): its depth becomes zero, whatever it
// held. Inline, since the callers may call it in their cell loops.
inline void ov_empty_cell(overland_state& ov, int c) { ov.h[c] = 0.0; }
inline void ov_empty_cell(main_var_struct* var, int c) {
    ov_empty_cell(*var->ov, c);
}

// Overland-channel exchange over the bank of one stream entry: adds dh (m, negative when the
// channel takes water) to cell c. Called by the channel's exchange and its overbank correction.
void ov_take_bank_exchange(main_var_struct* var, int c, double dh);
// After the channel's overbank correction: a depth below -1e-16 left on cell c becomes zero.
void ov_floor_bank_cell(main_var_struct* var, int c);
// One melt wave onto cell c: adds its melt d (m). Called by the melt step.
void ov_take_melt(main_var_struct* var, int c, double d);
// Exfiltration onto (or back from) the pond of cell c: adds d (m, negative when the soil takes
// some back). Called by the infiltration step.
void ov_take_exfiltration(main_var_struct* var, int c, double d);
// A storm-sewer outlet onto cell c: adds d (m). Called by the sewer solver's outlets.
void ov_take_sewer_outflow(main_var_struct* var, int c, double d);
