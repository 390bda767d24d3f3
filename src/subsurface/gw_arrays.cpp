/*
 * Allocates the run's groundwater arrays from its option flags. These are the boundary codes and
 * stream exchange arrays, the scratch vectors of the implicit solvers, and, only when
 * gw_simulation equals 1, the heads, sources and aquifer properties of the two-dimensional model.
 * Every allocation goes through alloc_once, so an array that one of the two column helpers below
 * has already made keeps its size. A helper called after alloc_gw_arrays leaves the earlier array
 * alone.
 */
#include "subsurface/gw_arrays.h"

#include <algorithm>

#include "channel/channel_view.h"
#include "framework/cell_alloc.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

using cell_alloc::vec;

void alloc_gw_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    // Any one of water table, stream loss, channel contaminant transport or channel sediment
    // routing needs the per-cell boundary codes; river_source is added only for the explicit
    // channel scheme.
    if (var->subsurface_opts->water_table || chan_view(var)->stream_loss ||
        quality_view(var)->chan_con_trans || input_view(var)->chan_sed_routing) {
        var->subsurface->gwbound.alloc_once(n, "gwbound");
        if (input_view(var)->chan_explic)
            var->subsurface->river_source.alloc_once(n, "river_source");
        // With Richards infiltration the heads and fluxes are left to gw_alloc_column_heads.
        if (!input_view(var)->inf_richards) {
            var->subsurface->elevgw.alloc_once(n, "elevgw");
            var->subsurface->gw_flux.alloc_once(n, "gw_flux");
        }
    }
    // The seven scratch vectors of num_cells entries are made when any one of these four options
    // is on.
    if (var->subsurface->gw_simulation || quality_view(var)->ov_con_trans ||
        var->quality_opts->nutrients || input_view(var)->inf_richards) {
        var->subsurface->Adummy.alloc_once(n, "Adummy");
        var->subsurface->Bdummy.alloc_once(n, "Bdummy");
        var->subsurface->Ddummy.alloc_once(n, "Ddummy");
        var->subsurface->Edummy.alloc_once(n, "Edummy");
        var->subsurface->Fdummy.alloc_once(n, "Fdummy");
        var->subsurface->Hdummy.alloc_once(n, "Hdummy");
        var->subsurface->Qdummy.alloc_once(n, "Qdummy");
    }
    // Everything below belongs to the full groundwater model; a gw_simulation of 0, or of any
    // value other than 1, stops here.
    if (var->subsurface->gw_simulation != 1) return;
    if (input_view(var)->chan_explic) {
        var->subsurface->river_event_booked.alloc_once(n, "river_event_booked");
        var->subsurface->lake_event_booked.alloc_once(n, "lake_event_booked");
    }
    var->subsurface->gw_unsat_exchange.alloc_once(n, "gw_unsat_exchange");
    var->subsurface->num_unsat_cells.alloc_once(n, "num_unsat_cells");
    var->subsurface->qwell.alloc_once(n, "qwell");
    var->subsurface->qwell_static.alloc_once(n, "qwell_static");
    var->subsurface->pump_short_vol.alloc_once(n, "pump_short_vol");
    var->subsurface->pump_vol.alloc_once(n, "pump_vol");
    var->subsurface->qrecharge.alloc_once(n, "qrecharge");
    var->subsurface->source.alloc_once(n, "source");
    var->subsurface->gwh.alloc_once(n, "gwh");
    var->subsurface->elevgw_old.alloc_once(n, "elevgw_old");
    var->subsurface->TXX.alloc_once(n, "TXX");
    var->subsurface->TYY.alloc_once(n, "TYY");
    var->subsurface->DELX.alloc_once(n, "DELX");
    var->subsurface->DELY.alloc_once(n, "DELY");
    var->subsurface->STOR.alloc_once(n, "STOR");
    var->subsurface->gw_array_porosity.alloc_once(n, "gw_array_porosity");
    var->subsurface->gw_Kx_hycond.alloc_once(n, "gw_Kx_hycond");
    var->subsurface->gw_Ky_hycond.alloc_once(n, "gw_Ky_hycond");
    var->subsurface->gw_h_start.alloc_once(n, "gw_h_start");
    var->subsurface->gw_h_prev.alloc_once(n, "gw_h_prev");
    // The two line buffers hold one whole grid row or column, so they take the longer side: a grid
    // of 40 rows and 25 columns gives 40 entries.
    const int line = std::max(var->rows, var->cols);
    var->subsurface->gw_line_b.alloc_once(line, "gw_line_b");
    var->subsurface->gw_line_d.alloc_once(line, "gw_line_d");
    // Under Richards infiltration the bottoms and the solver vectors A-D come from the column
    // helpers, the latter with a length their caller picks.
    if (!input_view(var)->inf_richards) {
        var->subsurface->bottom_elev.alloc_once(n, "bottom_elev");
        var->subsurface->A.alloc_once(n, "A");
        var->subsurface->B.alloc_once(n, "B");
        var->subsurface->C.alloc_once(n, "C");
        var->subsurface->D.alloc_once(n, "D");
    }
}

void gw_alloc_column_heads(main_var_struct* var) {
    const int n = var->num_cells;
    var->subsurface->elevgw.alloc_once(n, "elevgw");
    var->subsurface->gw_flux.alloc_once(n, "gw_flux");
    var->subsurface->bottom_elev.alloc_once(n, "bottom_elev");
}

// The length comes from the caller rather than num_cells; since alloc_once keeps an existing
// array, the first caller fixes the length of all four.
void gw_alloc_solver_vectors(main_var_struct* var, int n) {
    var->subsurface->A.alloc_once(n, "A");
    var->subsurface->B.alloc_once(n, "B");
    var->subsurface->C.alloc_once(n, "C");
    var->subsurface->D.alloc_once(n, "D");
}
