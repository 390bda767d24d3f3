/*
 * Writes the two end-of-run summary blocks of the subsurface stores to the summary stream and
 * keeps their totals and errors in the run's output record. The groundwater block adds up each
 * cell's saturated thickness times porosity times cell area, then adds the extra storage and takes
 * off the pending outgoing volume. It compares that end volume with the start volume and the
 * groundwater fluxes. The Sacramento block prints the five stores at start and end, a ledger in mm
 * and the same ledger in m^3. It then restates soil and groundwater over the watershed area and
 * recomputes the overall and surface balance errors from the other components' views.
 */
#include "output/subsurface_summary.h"

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "forcing/forcing_view.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "overland/overland_view.h"
#include "snow/snow_view.h"
#include "soil/sacramento.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_view.h"

namespace {

// Turns mm depths into metres, so depth times area divided by this gives a volume; for example, 25
// mm over 1 000 000 of area gives 25 000.
constexpr double kMmPerM = 1000.0;

// A share in percent; a zero divisor gives 0.
double percent(double part, double whole) {
    // For example, percent(3, 200) gives 1.5, and percent(5, 0) gives 0, so a zero start volume or
    // zero rainfall reports no error instead of an infinity or a NaN.
    return whole != 0.0 ? 100.0 * part / whole : 0.0;
}

// The five stores, each in mm and as a percentage of its capacity; `last_end` closes the list.
void store_lines(const report_out& out, const fland_params& cap, double uztw, double uzfw,
                 double lztw, double lzfp, double lzfs, const char* last_end) {
    // Each line shows the store's content and its share of the matching capacity in `cap`, where a
    // zero capacity shows as 0%. The initial block passes "" as `last_end` and the final block
    // passes "\n", which leaves a blank line after the final stores.
    out("uztwc:  %10.3lf mm, %8.2lf%%\n", uztw, percent(uztw, cap.uztwm));
    out("uzfwc:  %10.3lf mm, %8.2lf%%\n", uzfw, percent(uzfw, cap.uzfwm));
    out("lztwc:  %10.3lf mm, %8.2lf%%\n", lztw, percent(lztw, cap.lztwm));
    out("lzfpc:  %10.3lf mm, %8.2lf%%\n", lzfp, percent(lzfp, cap.lzfpm));
    out("lzfsc:  %10.3lf mm, %8.2lf%%\n%s", lzfs, percent(lzfs, cap.lzfsm), last_end);
}

// The cells whose wells were asked for more than the aquifer under them could give: what they
// were asked for and what they pumped, in cell order. Nothing when every well pumped its rate.
void pump_shortfall_lines(const main_var_struct* var, const report_out& out) {
    const subsurface_state& gw = *subsurface_view(var);
    // If either per-cell array is absent, nothing is printed.
    if (gw.pump_short_vol == nullptr || gw.pump_vol == nullptr) return;
    // Cells are numbered from 1 to num_cells.
    for (int i = 1; i <= var->num_cells; ++i) {
        // Written as a negated comparison so that zero, negative and NaN shortfalls are all
        // skipped.
        if (!(gw.pump_short_vol[i] > 0.0)) continue;
        // If the row and column table holds fewer than i entries, the cell is reported at row 0,
        // column 0 rather than being looked up.
        const bool placed = var->cell_row.cell_count >= i;
        const int row = placed ? var->cell_row[i] : 0, col = placed ? var->cell_col[i] : 0;
        // The amount asked for is the amount pumped plus the shortfall; for example, 40 pumped
        // with a shortfall of 10 reads as asked for 50.
        out("  Pumping cell at row %d, column %d was asked for %.2lf and pumped %.2lf: the "
            "aquifer under it was too thin\n",
            row, col, gw.pump_vol[i] + gw.pump_short_vol[i], gw.pump_vol[i]);
    }
}

} // namespace

void finish_groundwater_summary(const main_var_struct* var) {
    const report_out out{summary_stream()};
    const subsurface_state& gw = *subsurface_view(var);
    output_state& figs = *var->output;
    // Every cell has the same area, gridsize squared.
    const double A = var->gridsize * var->gridsize;
    // Reset first, because the loop below accumulates into the stored field.
    figs.final_gw_vol = 0.0;
    // For example, a water table 3 m above the bottom, with porosity 0.25 and a 100 m grid, holds
    // 3 × 0.25 × 10 000 = 7 500.
    for (int i = 1; i <= var->num_cells; ++i)
        figs.final_gw_vol += (gw.elevgw[i] - gw.bottom_elev[i]) * gw.gw_array_porosity[i] * A;
    figs.final_gw_vol += gw.gw_extra_storage_vol - gw.gw_pending_out_vol;
    const double init = soil_view(var)->run_init_gw_vol;
    // The error is (end − start − inputs − head-boundary flux − XY gain + XY loss) as a percentage
    // of the start volume. For example, a start of 1 000 000, an end of 1 020 000 and inputs of 25
    // 000, with the other terms zero, give −5 000, which is −0.5%. A zero start volume gives 0.
    figs.gw_mb_error =
        percent(figs.final_gw_vol - init - gw.tot_gw_inputs - gw.tot_gw_head_bound_flux -
                    gw.tot_gw_xy_bound_gain + gw.tot_gw_xy_bound_loss,
                init);
    out("\n \n");
    out("GROUNDWATER CALCULATIONS \n\n");
    out("GW volume start =                %14.2lf \n", init);
    out("GW volume end =                  %14.2lf \n", figs.final_gw_vol);
    out("Sat/unsat. volume (into gw) =    %14.2lf \n", gw.tot_unsat_to_gw_vol);
    out("Exfiltration back on overland =  %14.2lf \n", soil_view(var)->total_exfil_vol);
    out("Recharge to groundwater =        %14.2lf \n", gw.tot_gw_recharge);
    out("Total inputs to groundwater=     %14.2lf \n", gw.tot_gw_inputs);
    out("Flux across head boundaries=     %14.2lf \n", gw.tot_gw_head_bound_flux);
    out("Leakage to deep aquifer+         %14.2lf \n", gw.tot_gw_leakage);
    out("Pumping                          %14.2lf \n", gw.tot_gw_pumping);
    // The per-cell shortfall lines are printed right under the pumping total.
    pump_shortfall_lines(var, out);
    // The tile-drain line is the groundwater-to-tile volume plus the drain record's
    // groundwater-to-drain volume.
    out("To tile drains                   %14.2lf \n",
        gw.total_gw_to_tile_vol + drain_record(var).total_gw_to_drain_vol);
    out("Gain from XY boundaries          %14.2lf \n", gw.tot_gw_xy_bound_gain);
    out("Loss to XY boundaries            %14.2lf \n", gw.tot_gw_xy_bound_loss);
    out("Mass Balance error =             %14.2lf %%  \n", figs.gw_mb_error);
    out("\n");
    out("If you have any head boundaries \n");
    out("Mass balance errors are likely due to the estimation of fluxes across these "
        "boundaries, \n");
    out("Which cannot be calculated exactly \n \n");
    out("Sat/unsaturated volume is the amount of water passed from the unsaturated zone to the "
        "saturated zone \n");
    out("to maintain mass balance between the two domains and account for any changes to the "
        "soil moisture in the unsaturated zone \n");
}

void finish_sacramento_summary(const main_var_struct* var) {
    const report_out out{summary_stream()};
    const soil_state& soil = *soil_view(var);
    output_state& figs = *var->output;
    const fland_params& s = soil.sac_params;
    // Both final-storage fields get the sum of the five current stores in mm.
    figs.sac_vol_final_mm = figs.sac_final_storage_mm =
        s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc;
    out("\n\nSimulation summary for the Sacramento Soil Moisture Accounting Model\n");
    out("as incorporated in the Kinematic Overland-River Volume Exchange\n");
    out("(KORVE) Model.  Internal SAC-SMA mass conservation check.\n\n");
    out("Initial state variable values:\n");
    store_lines(out, s, soil.sac_init_uztwc, soil.sac_init_uzfwc, soil.sac_init_lztwc,
                soil.sac_init_lzfpc, soil.sac_init_lzfsc, "");
    out("Final state variable values:\n");
    store_lines(out, s, s.uztwc, s.uzfwc, s.lztwc, s.lzfpc, s.lzfsc, "\n");
    const double deep = soil.sac_deep_recharge_mm;
    out("\nMass Balance Information:\n\n");
    out("Initial subsurface storage(mm):        %10.3lf\n", soil.sac_init_storage_mm);
    out("Input rainfall (mm):                   %10.3lf\n", soil.sac_rain_mm);
    out("PET calculated by KORVE (mm):          %10.3lf\n", soil.sac_pet_mm);
    out("AET calculated by Sacramento (mm):     %10.3lf\n", soil.sac_aet_mm);
    out("Subsurface runoff (mm):                %10.3lf\n", soil.sac_outflow_mm);
    out("Recharge to deep g.w. (mm):            %10.3lf\n", deep);
    out("Final volume of subsurface water (mm): %10.3lf\n", figs.sac_final_storage_mm);
    // The residual is zero when the mm ledger closes; a negative value means there is more water
    // at the end than the inputs and outputs explain.
    out("Residual (neg. means mass created (mm):%10.3lf\n",
        soil.sac_init_storage_mm + soil.sac_rain_mm - soil.sac_aet_mm - soil.sac_outflow_mm - deep -
            figs.sac_final_storage_mm);
    out("\n");
    // Printed with 16 decimals so that tiny accumulated residuals still show.
    out("Sacramento simulation total residual water balance: %18.16f mm\n", s.total_residual);

    // This is the mm-to-m^3 factor over the whole grid; for example, 400 cells of 100 m give 400 ×
    // 10 000 / 1000 = 4 000 m^3 per mm.
    figs.sac_mm_to_m3 = var->num_cells * var->gridsize * var->gridsize / kMmPerM;
    const double k = figs.sac_mm_to_m3;
    out("\nSacramento storages and fluxes expressed as volumes (m^3):\n");
    out("Initial volume=   %10.1lf\n", soil.sac_vol_init_mm * k);
    out("Volume of ET=     %10.1lf\n", soil.sac_vol_et_mm * k);
    out("Volume of precip= %10.1lf\n", soil.sac_vol_precip_mm * k);
    out("Volume of outflow=%10.1lf\n", soil.sac_outflow_mm * k);
    out("Final volume=     %10.1lf\n", figs.sac_vol_final_mm * k);
    out("Residual=         %10.1lf\n",
        (soil.sac_vol_init_mm - soil.sac_vol_et_mm + soil.sac_vol_precip_mm - soil.sac_outflow_mm -
         figs.sac_vol_final_mm) *
            k);

    // The global balance in the model's terms: tension water is the soil, free water the
    // aquifer, and the outflow is groundwater feeding the channel.
    const double W = input_view(var)->watershed_area;
    const channel_state& ch = *chan_view(var);
    const output_state& o = *var->output;
    // The soil volume is the two tension stores (lower and upper) times the area, over 1000.
    figs.final_soil_vol = (s.lztwc + s.uztwc) * W / kMmPerM;
    // The outflow released but not yet in the channel is still the model's free water.
    figs.final_gw_vol = (s.lzfsc + s.uzfwc + s.lzfpc) * W / kMmPerM + ch.sac_handover.in_transit();
    // From here on the global block prints the deep recharge in cubic metres.
    var->output->sac_deep_recharge_mm = W / kMmPerM * deep;
    // The channel, surface, snow, melt and lake figures are the ones already in the output record;
    // only the soil and groundwater terms come from this block.
    figs.final_total_vol = figs.final_chan_vol + figs.final_surface_vol + figs.final_soil_vol +
                           figs.final_gw_vol + figs.run_final_snow_vol + figs.run_final_melt_vol +
                           figs.final_perennial_lake_vol;
    // The start total uses Sacramento's own run-start soil and groundwater volumes, so it matches
    // the end total restated above.
    figs.run_init_total_vol =
        chan_view(var)->run_init_chan_vol + overland_view(var)->run_init_surface_vol +
        soil.sac_run_init_soil_vol + soil.sac_run_init_gw_vol + ch.init_perennial_lake_vol;
    // The model's evapotranspiration leaves its stores; what evaporated from ponds left the
    // surface besides.
    figs.overall_mb_error = percent(
        figs.run_init_total_vol + forcing_view(var)->tot_precip_vol - soil.sac_tot_evap_vol -
            soil.tot_direct_evap_vol - overland_view(var)->tot_discharge_vol +
            subsurface_view(var)->tot_gw_head_bound_flux + o.total_ov_point_vol +
            subsurface_view(var)->tot_gw_xy_bound_gain -
            subsurface_view(var)->tot_gw_xy_bound_loss - figs.final_total_vol,
        forcing_view(var)->tot_precip_vol + figs.run_init_total_vol);
    // The surface error is net groundwater-to-river exchange plus the initial channel and surface
    // volumes, rainfall and point inflows, minus discharge, direct evaporation, infiltration and
    // the final channel, snow, melt and surface volumes, taken as a percentage of rainfall; zero
    // rainfall gives 0.
    figs.surface_mb_error =
        percent((ch.tot_gw_to_river_flux - ch.tot_river_to_gw_flux) +
                    chan_view(var)->run_init_chan_vol + overland_view(var)->run_init_surface_vol +
                    forcing_view(var)->tot_precip_vol + o.total_ov_point_vol -
                    (overland_view(var)->tot_discharge_vol + soil.tot_direct_evap_vol +
                     soil.tot_infil_vol + figs.final_chan_vol + figs.run_final_snow_vol +
                     figs.run_final_melt_vol + figs.final_surface_vol),
                forcing_view(var)->tot_precip_vol);
}
