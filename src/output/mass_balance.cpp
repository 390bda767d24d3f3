/*
 * Closes each event's water ledger. It sums the volumes stored at the event's end: infiltrated
 * depth, surface water, soil columns, lakes, snow, channels and Sacramento stores. It turns run
 * totals into event figures by subtracting the snapshots that mass_balance_event_start took, and
 * sets event_mass_in, event_mass_out and their relative error in output_state.
 * mainloop_EoEv_Mass_Balance runs the steps in a fixed order, because water_balance reads every
 * figure the earlier steps wrote and the Sacramento step overwrites the soil step's direct
 * evaporation. It then averages soil moisture, hands the figures to run_report and, in calibration
 * runs, appends the event's calibration line.
 */
#include "output/mass_balance.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "channel/lake_step.h"
#include "channel/linktype.h"
#include "forcing/forcing_view.h"
#include "forcing/rain_events.h"
#include "framework/balance_book.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "overland/bmp.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/chan_sed_event.h"
#include "quality/con_masses.h"
#include "quality/quality_view.h"
#include "snow/snow_view.h"
#include "soil/layered.h"
#include "soil/sacramento.h"
#include "soil/soil_event.h"
#include "soil/soil_options.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"
#include "subsurface/superlink_step.h"

namespace {

// Cubic feet per cubic metre of the calibration lines and records.
constexpr double kCalibrationCfs = 35.32;

// True only when channel lakes exist, the mask is allocated and cell i's mask value is 1 or more;
// a missing mask counts as no lake, so callers skip no cell.
bool in_channel_lake(const main_var_struct* var, int i) {
    return chan_view(var)->lakes_present && chan_view(var)->lake_mask != nullptr &&
           chan_view(var)->lake_mask[i] >= 1;
}

// Step 1.
void infiltrated_volume(const main_var_struct* var, double A) {
    // Reset before the checks, so a run whose infiltration schemes are all off, or whose depth
    // array is absent, reports zero rather than the previous event's volume.
    var->output->infil_vol = 0.0;
    if (!(input_view(var)->inf_redist || input_view(var)->green_ampt ||
          input_view(var)->inf_richards || input_view(var)->inf_layered_soil))
        return;
    if (soil_view(var)->infdep == nullptr) return;
    // Cells are numbered 1..num_cells; each infiltrated depth becomes a volume over one cell's
    // area A, e.g. a depth of 0.02 with A = 900 adds 18.
    for (int i = 1; i <= var->num_cells; ++i)
        var->output->infil_vol += soil_view(var)->infdep[i] * A;
}

// Step 3.
void surface_volume(const main_var_struct* var, double A) {
    // Both totals are zeroed before the two-lake early return, so that case leaves zeros rather
    // than stale figures.
    var->output->final_surface_vol = 0.0;
    var->output->final_oland_lake_vol = 0.0;
    const bool oland = var->overland_opts->overland_lake_map != 0;
    const bool chan = chan_view(var)->lakes_present != 0;
    if (oland && chan) {
        // Neither kind of lake knows the other's water: the surface is not measured at all.
        std::printf("%s\n", output_msg::kTwoKindsOfLakes);
        return;
    }
    for (int i = 1; i <= var->num_cells; ++i) {
        if (oland) {
            const int n = overland_view(var)->oland_lake_new != nullptr
                              ? overland_view(var)->oland_lake_new[i]
                              : 0;
            // A lake number outside 1..num_oland_lakes, or a missing lake table, falls through to
            // the cell's ordinary depth h.
            if (n > 0 && n <= overland_view(var)->num_oland_lakes &&
                overland_view(var)->oland_lakes != nullptr) {
                // A cell inside overland lake n holds the lake's water surface above its own
                // elevation: wse 101.5 over elev 100 with A = 900 gives 1350, booked both as
                // surface and as overland-lake volume, and the cell's h is not added.
                const double vol = (overland_view(var)->oland_lakes[n].wse - var->elev[i]) * A;
                var->output->final_surface_vol += vol;
                var->output->final_oland_lake_vol += vol;
                continue;
            }
        } else if (chan && chan_view(var)->lake_mask != nullptr &&
                   chan_view(var)->lake_mask[i] != 0) {
            // Cells under a channel lake are left out here, so their water is not counted a second
            // time next to the lake volumes summed in lake_and_snow.
            continue;
        }
        var->output->final_surface_vol += overland_view(var)->h[i] * A;
    }
}

// Step 4: the soil accounts' recharge and evaporation, and the Richards columns.
void soil_water(const main_var_struct* var, double A) {
    // Without soil-moisture accounting or Richards infiltration, the recharge, net infiltration
    // and soil volume figures keep their values from before this call.
    if (!(input_view(var)->sm_accounting || input_view(var)->inf_richards)) return;
    const int n = var->num_cells;
    // The bottom-flux sum gets the same 1/100 scaling that THETA gets below, and is spread over
    // one cell's area to give a volume.
    var->output->event_recharge_vol = subsurface_view(var)->event_bottomfav_sum / 100.0 * A;
    // What the soil's event end took from the cells.
    var->output->event_direct_evap_vol = soil_view(var)->event_direct_evap_taken;
    var->output->event_net_infil_vol = var->output->final_soil_vol = 0.0;
    var->output->event_end_num_cells = 0;
    for (int i = 1; i <= n; ++i) {
        if (input_view(var)->inf_richards && soil_view(var)->inf_rich != nullptr &&
            soil_view(var)->DZ != nullptr && soil_view(var)->THETA != nullptr) {
            var->output->event_net_infil_vol += soil_view(var)->inf_rich[i] * A;
            // Each Richards column contributes nodes 1..numcells[i]-1, each node holding DZ times
            // THETA/100 times A; event_end_num_cells counts those nodes over all cells.
            for (int k = 1; k <= soil_view(var)->numcells[i] - 1; ++k) {
                var->output->final_soil_vol +=
                    soil_view(var)->DZ[i][k] * soil_view(var)->THETA[i][k] / 100.0 * A;
                var->output->event_end_num_cells++;
            }
        }
    }
    if (!input_view(var)->inf_richards) return;
    // A zero or negative starting volume would make the percentage a division by zero, so the
    // error is set to 0 and a note goes to the summary stream if that stream is open.
    if (!(soil_view(var)->event_init_soil_vol > 0.0)) {
        var->output->richards_mass_error = 0.0;
        if (summary_stream()) std::fputs(output_msg::kNoUnsaturatedCells, summary_stream());
    } else {
        // The event's own ledger, and the columns' error in the dry hours before it, which no
        // event's ledger spans.
        var->output->richards_mass_error =
            (var->output->final_soil_vol - soil_view(var)->event_init_soil_vol -
             var->output->event_net_infil_vol + var->output->event_recharge_vol -
             soil_view(var)->event_gw_to_unsat_vol + soil_view(var)->event_rich_error_before) /
            soil_view(var)->event_init_soil_vol * 100.0;
    }
}

// Steps 6 to 8: lakes, snow and melt water left at the event's end.
void lake_and_snow(const main_var_struct* var, double A) {
    // The lake total is rewritten only when lakes and their volume array exist; otherwise
    // final_lake_vol keeps its earlier value, which water_balance still adds.
    if (chan_view(var)->lakes_present && chan_view(var)->lake_volume != nullptr) {
        var->output->final_lake_vol = 0.0;
        for (int l = 1; l <= chan_view(var)->num_lakes; ++l)
            var->output->final_lake_vol += chan_view(var)->lake_volume[l];
    }
    var->output->final_snow_vol = 0.0;
    if (snow_view(var)->snow_present && snow_view(var)->snowdepth != nullptr)
        for (int i = 1; i <= var->num_cells; ++i) {
            // Snow on channel-lake cells is skipped; elsewhere the canopy's intercepted snow and
            // the ground snow depth are added, with the canopy term taken as 0 when its array is
            // absent.
            if (in_channel_lake(var, i)) continue;
            const double canopy = snow_view(var)->Intercepted_Snow != nullptr
                                      ? snow_view(var)->Intercepted_Snow[i]
                                      : 0.0;
            var->output->final_snow_vol += (canopy + snow_view(var)->snowdepth[i]) * A;
        }
    var->output->final_melt_vol = 0.0;
    // Melt water still bound for the overland plane is counted only in long-term runs.
    if (var->long_term && snow_view(var)->snow_melt_to_ov != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            if (!in_channel_lake(var, i))
                var->output->final_melt_vol += snow_view(var)->snow_melt_to_ov[i] * A;
}

// Step 9. A figure whose process is off is a difference of two zeros.
void event_figures(const main_var_struct* var) {
    // Each event_ figure below is a run total minus its value at the event's start, e.g. 500 at
    // the end with 320 noted gives 180. The snapshots come from mass_balance_event_start or, for
    // the overland boundary figures, from overland's own event_start_ fields.
    var->output->discharge_vol = overland_view(var)->discharge_vol_sum;
    // peak_q is zeroed at the event start, so this copy is the event's own peak, which
    // calibration_event_figures later reads.
    var->output->event_peak_q = var->output->peak_q;
    var->output->event_ov_cleanup_error =
        overland_view(var)->ov_cleanup_error - var->output->event_start_ov_cleanup_error;
    var->output->event_interception_vol =
        forcing_view(var)->tot_interception_vol - var->output->event_start_interception_vol;
    var->output->event_ov_head_bound_out_vol =
        balance_view(var)->tot_ov_head_bound_out_vol -
        overland_view(var)->event_start_ov_head_bound_out_vol;
    var->output->event_ov_head_bound_in_vol = balance_view(var)->tot_ov_head_bound_in_vol -
                                              overland_view(var)->event_start_ov_head_bound_in_vol;
    var->output->event_ov_slope_bound_out_vol =
        overland_view(var)->tot_ov_slope_bound_out_vol -
        overland_view(var)->event_start_ov_slope_bound_out_vol;
    var->output->event_ov_q_bound_in_vol = overland_view(var)->tot_ov_q_bound_in_vol -
                                           overland_view(var)->event_start_ov_q_bound_in_vol;
    var->output->event_ov_q_bound_out_vol = overland_view(var)->tot_ov_q_bound_out_vol -
                                            overland_view(var)->event_start_ov_q_bound_out_vol;
    var->output->event_ov_q_bound_unmet_vol = overland_view(var)->tot_ov_q_bound_unmet_vol -
                                              overland_view(var)->event_start_ov_q_bound_unmet_vol;
    var->output->event_lake_point_source_vol =
        chan_view(var)->tot_lake_point_source_vol - var->output->event_start_lake_point_source_vol;
    var->output->event_lake_point_sink_vol =
        chan_view(var)->tot_lake_point_sink_vol - var->output->event_start_lake_point_sink_vol;
    var->output->event_stream_point_sink_vol =
        chan_view(var)->tot_stream_point_sink_vol - var->output->event_start_stream_point_sink_vol;
    var->output->event_stream_point_source_vol = chan_view(var)->tot_stream_point_source_vol -
                                                 var->output->event_start_stream_point_source_vol;
    var->output->event_lake_evap_vol =
        chan_view(var)->lake_evap_vol - var->output->event_start_lake_evap_vol;
}

// Steps 10 and 11: channel and Sacramento stores.
void channel_and_sacramento(const main_var_struct* var) {
    var->output->final_chan_vol = 0.0;
    // Channel water is summed only for explicit or mesh channels with allocated node arrays: each
    // node k of link l holds chan_dx[l] times its cross-section area[k][l].
    if ((input_view(var)->chan_explic || chan_view(var)->chan_mesh) &&
        chan_view(var)->nx != nullptr && chan_view(var)->area != nullptr)
        for (int l = 1; l <= chan_view(var)->links; ++l) {
            // Links for which is_structure_lake_or_flooded holds add no channel volume.
            if (is_structure_lake_or_flooded(chan_view(var)->ltype[l])) continue;
            for (int k = 1; k <= chan_view(var)->nx[l]; ++k)
                var->output->final_chan_vol +=
                    chan_view(var)->chan_dx[l] * chan_view(var)->area[k][l];
        }
    var->output->final_sac_storage_vol = 0.0;
    if (var->soil_opts->sacramento) {
        var->output->final_sac_storage_vol = sac_storage_vol(var);
        // This overwrites the direct evaporation that soil_water set, which is why this step must
        // run after it.
        var->output->event_direct_evap_vol = soil_view(var)->sac_et_vol;
    }
}

// Step 12.
void water_balance(const main_var_struct* var) {
    // The BMP terms join the ledger only when overland BMPs are switched on.
    const BMP_struct* b = var->overland_opts->ov_bmp ? overland_view(var)->BMP.get() : nullptr;
    // Inflows are precipitation (rain and on lakes), exfiltration, the starting stores (channel,
    // overland, lake, snow, Sacramento), melt, groundwater, superlink and drain water coming to
    // the surface, and boundary and point inflows.
    double in =
        forcing_view(var)->event_lake_precip_vol + forcing_view(var)->rain_vol +
        var->output->exfil_vol + chan_view(var)->init_chan_vol + overland_view(var)->init_ov_vol +
        chan_view(var)->event_gw_to_chan_vol + chan_view(var)->gw_to_lake_vol +
        chan_view(var)->init_lake_vol + snow_view(var)->event_init_snow_vol +
        snow_view(var)->event_melt_vol + var->output->ov_point_vol +
        var->output->event_ov_head_bound_in_vol + var->output->event_lake_point_source_vol +
        var->output->event_stream_point_source_vol + var->output->event_ov_q_bound_in_vol +
        subsurface_view(var)->superlink_to_chan_vol + subsurface_view(var)->superlink_to_ov_vol +
        drain_record(var).drain_to_chan_vol + drain_record(var).drain_to_ov_vol +
        soil_view(var)->event_start_sac_storage_vol + soil_view(var)->event_sac_infil_vol;
    // Outflows and end stores are infiltration, every final volume, outlet discharge, direct and
    // lake evaporation, losses to groundwater, superlinks and drains, boundary and point outflows,
    // and the event's canopy sublimation (the run total less its start snapshot).
    double out =
        var->output->infil_vol + var->output->final_surface_vol + var->output->final_chan_vol +
        var->output->discharge_vol + var->output->event_direct_evap_vol +
        var->output->final_snow_vol + var->output->final_melt_vol + var->output->final_lake_vol +
        chan_view(var)->event_chan_to_gw_vol + chan_view(var)->lake_to_gw_vol +
        var->output->event_ov_head_bound_out_vol + var->output->event_ov_slope_bound_out_vol +
        var->output->event_lake_point_sink_vol + var->output->event_stream_point_sink_vol +
        var->output->event_lake_evap_vol + var->output->event_ov_q_bound_out_vol +
        subsurface_view(var)->ov_to_superlink_vol + drain_record(var).ov_to_drain_vol +
        var->output->final_sac_storage_vol +
        (snow_view(var)->tot_canopy_sublimation_vol -
         var->output->event_start_canopy_sublimation_vol);
    // The BMP's outflow is added to the inflow side, and its precipitation and inflow to the
    // outflow side.
    if (b != nullptr) {
        in += b->event_vol_out;
        out += b->event_precip_vol + b->event_vol_in;
    }
    var->output->event_mass_in = in;
    var->output->event_mass_out = out;
    // The error is a fraction of the inflow, not a percentage: in 1000 and out 990 give 0.01. An
    // inflow at or below 1e-16 leaves the ratio undefined, and −1 marks that case.
    var->output->mass_balance_error = in > 1e-16 ? (in - out) / in : -1.0;
}

// Step 15: a cell counts unless it lies in a lake or is a boundary cell of type 2-5 or 9.
bool counts_for_moisture(const main_var_struct* var, int i) {
    if (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_mask != nullptr &&
        overland_view(var)->oland_lake_mask[i] >= 1)
        return false;
    if (in_channel_lake(var, i)) return false;
    if (overland_view(var)->sw.ov_boundary && overland_view(var)->boundary_type != nullptr) {
        const int t = overland_view(var)->boundary_type[i];
        if ((t >= 2 && t <= 5) || t == 9) return false;
    }
    return true;
}

// Averages one relative-saturation figure per cell under whichever infiltration scheme is found
// first in this order. The sum is divided by all num_cells, although lake and boundary cells add
// nothing to it.
void final_soil_moisture(const main_var_struct* var) {
    const int n = var->num_cells;
    double sum = 0.0;
    if (input_view(var)->inf_redist) {
        for (int i = 1; i <= n; ++i) {
            if (!counts_for_moisture(var, i)) continue;
            sum += soil_view(var)->teta_n[i] / soil_view(var)->phi_map[i];
            // Once the sum turns NaN it stays NaN, so the message prints for this cell and for
            // every counted cell after it; toolbox mode 1 silences it.
            if (std::isnan(sum) && var->toolbox_mode != 1)
                std::printf(output_msg::kBadSoilMoisture, i);
        }
    } else if (input_view(var)->inf_layered_soil) {
        for (int i = 1; i <= n; ++i) {
            if (!counts_for_moisture(var, i)) continue;
            const int type = soil_view(var)->soiltype[i];
            // A soil type outside 0..99999 falls back to the layer set at index 0.
            const layered& s = soil_view(var)->soil_layers[type >= 0 && type < 100000 ? type : 0];
            const double p = ly(s, LY_POROSITY, 1), d1 = ly(s, LY_THICKNESS, 1);
            const double depth =
                soil_view(var)->soil_depth != nullptr ? soil_view(var)->soil_depth[i] : 0.0;
            // With no soil depth, the top layer's porosity is added. A depth within the top layer
            // divides the stored water by that depth; a deeper soil divides it by the top
            // thickness d1, e.g. Ws1_L1 0.12, d1 0.3 and p 0.4 give 0.12 / 0.3 / 0.4 = 1.0.
            if (depth <= 1e-16)
                sum += p;
            else if (depth <= d1)
                sum += soil_view(var)->Ws1_L1[i] / depth / p;
            else
                sum += soil_view(var)->Ws1_L1[i] / d1 / p;
        }
    } else if (input_view(var)->inf_richards && var->long_term && soil_view(var)->DZ != nullptr) {
        for (int i = 1; i <= n; ++i) {
            // A column thinner than the averaging depth ends at its last soil node.
            double depth = 0.0, s = 0.0;
            // The node that crosses soil_moist_depth is taken whole: with DZ 0.1 per node and a
            // depth of 0.25, nodes 1 to 3 are averaged over 0.3.
            for (int k = 1;
                 k <= soil_view(var)->numcells[i] - 1 && depth < soil_view(var)->soil_moist_depth;
                 ++k) {
                depth += soil_view(var)->DZ[i][k];
                s += soil_view(var)->THETA[i][k] / soil_view(var)->THETAS[i][k] *
                     soil_view(var)->DZ[i][k];
            }
            // A column with no nodes adds nothing to the sum but still counts in the divisor n.
            if (depth > 0.0) sum += s / depth;
        }
    }
    // With no cells the average is 0 rather than a division by zero.
    var->output->event_final_soil_moisture = n > 0 ? sum / n : 0.0;
}

// Step 17: the calibration line of the event (the records of step 18 are calibration's,
// written from the same figures).
void calibration_line(const main_var_struct* var, FILE* fp) {
    // The line is written only in calibration runs and only when the caller passes an open file.
    if (!var->optimize) return;
    if (fp == nullptr) return;
    const calib_event_figures e = calibration_event_figures(var);
    const bool sediment = var->optimize_sed != 0;
    const bool cfs = !sediment && var->output->qout_cfs;
    // Sediment figures take six decimals, discharge in cubic feet per second two and five, and
    // other discharge three and four; each location's peak and volume follow on the same line.
    const char* head = sediment ? "%d %9.6lf %16.6lf"
                       : cfs    ? "%d %8.2lf %16.5lf"
                                : "%d %9.3lf %16.4lf";
    const char* each = sediment ? "%9.6lf %16.6lf" : cfs ? "%8.2lf %16.5lf" : "%9.3lf %16.4lf";
    std::fprintf(fp, head, var->event_num, e.peak, e.volume);
    for (int i = 1; i <= e.locations; ++i)
        std::fprintf(fp, each, chan_view(var)->qp_loc[i] * e.factor,
                     chan_view(var)->vol_loc[i] * e.factor);
    std::fputc('\n', fp);
    // Flushed so that each event's line reaches the file before the next event runs.
    std::fflush(fp);
}

} // namespace

calib_event_figures calibration_event_figures(const main_var_struct* var) {
    const bool sediment = var->optimize_sed != 0;
    calib_event_figures e;
    // Only discharge calibration with QOUT_CFS converts: a peak of 2.0 becomes 2.0 × 35.32 =
    // 70.64.
    e.factor = !sediment && var->output->qout_cfs ? kCalibrationCfs : 1.0;
    e.peak =
        (sediment ? quality_view(var)->event_max_wash_rate : var->output->event_peak_q) * e.factor;
    e.volume =
        (sediment ? quality_view(var)->event_wash_out : var->output->discharge_vol) * e.factor;
    // Locations count only when the relevant switch is exactly 1 and both location arrays exist;
    // otherwise locations stays 0 and calibration_line writes no per-location pairs.
    const bool locations =
        sediment ? input_view(var)->in_sed_loc == 1 : var->output_opts->in_hyd_location == 1;
    if (locations && chan_view(var)->qp_loc != nullptr && chan_view(var)->vol_loc != nullptr)
        e.locations =
            sediment ? input_view(var)->num_sed_locations : input_view(var)->num_hyd_locations;
    return e;
}

// Must run before the event's steps: event_figures and the exfiltration line in
// mainloop_EoEv_Mass_Balance subtract the snapshots taken here.
void mass_balance_event_start(const main_var_struct* var) {
    output_state& o = *var->output;
    o.peak_q = 0.0;
    o.discharge_vol = o.event_peak_q = 0.0;
    o.exfil_vol = 0.0;
    o.infil_vol = 0.0;
    o.event_ov_slope_bound_out_vol = o.event_ov_head_bound_out_vol = 0.0;
    o.event_ov_head_bound_in_vol = o.event_ov_q_bound_in_vol = 0.0;
    o.event_ov_q_bound_out_vol = o.event_ov_q_bound_unmet_vol = 0.0;
    // At the event's end, exfil_vol becomes total_exfil_vol minus this snapshot, e.g. 40 now and
    // 55 at the end give 15.
    o.event_start_exfil_vol = soil_view(var)->total_exfil_vol;
    o.event_start_lake_evap_vol = chan_view(var)->lake_evap_vol;
    o.event_start_lake_point_source_vol = chan_view(var)->tot_lake_point_source_vol;
    o.event_start_lake_point_sink_vol = chan_view(var)->tot_lake_point_sink_vol;
    o.event_start_stream_point_source_vol = chan_view(var)->tot_stream_point_source_vol;
    o.event_start_stream_point_sink_vol = chan_view(var)->tot_stream_point_sink_vol;
    o.event_start_interception_vol = forcing_view(var)->tot_interception_vol;
    o.event_start_canopy_sublimation_vol = snow_view(var)->tot_canopy_sublimation_vol;
    o.event_start_ov_cleanup_error = overland_view(var)->ov_cleanup_error;
}

void mass_balance_run_start(const main_var_struct* var) {
    // With the snapshot at zero, a balance written before any event start books the whole
    // total_exfil_vol as the event's exfiltration.
    var->output->exfil_vol = var->output->event_start_exfil_vol = 0.0;
}

void mainloop_EoEv_Mass_Balance(const main_var_struct* var, FILE* calibration) {
    // A is one square cell's area, the factor by which every per-cell depth becomes a volume: a
    // gridsize of 30 gives 900.
    const double A = var->gridsize * var->gridsize;
    infiltrated_volume(var, A);
    surface_volume(var, A);
    soil_water(var, A);
    // water_balance adds exfil_vol to the inflows, so it must be set before that step.
    var->output->exfil_vol = soil_view(var)->total_exfil_vol - var->output->event_start_exfil_vol;
    lake_and_snow(var, A);
    event_figures(var);
    channel_and_sacramento(var);
    // water_balance reads every figure set above, so it must follow all of them.
    water_balance(var);
    final_soil_moisture(var);
    // run_report gets the finished figures; the calibration line comes last and reads event_peak_q
    // and discharge_vol from event_figures.
    run_report(var);
    // The finish message is left out in quiet runs, super-quiet runs and toolbox mode 1.
    if (!errptr.quiet && !var->super_quiet && var->toolbox_mode != 1)
        std::printf("%s\n", output_msg::kFinishedEvent);
    if (summary_stream()) std::fflush(summary_stream());
    calibration_line(var, calibration);
}

void output_event_figures_start(const main_var_struct* var) {
    // soil_water overwrites these two only when soil accounting or Richards infiltration is on,
    // and the Sacramento step overwrites direct evaporation; otherwise the event reports zeros.
    var->output->event_direct_evap_vol = var->output->event_net_infil_vol = 0.0;
    var->output->ov_point_vol = 0.0;
}

void output_take_time_cards(const main_var_struct* var, double gmt, int qout_cfs) {
    // Stored for later output; qout_cfs also selects the 35.32 factor in
    // calibration_event_figures.
    var->output->gmt = gmt;
    var->output->qout_cfs = qout_cfs;
}
