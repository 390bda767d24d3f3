/*
 * Finishes the end-of-run output: it sums the final water stores into the output state, computes
 * the mass-balance errors and writes the global balance block to the summary stream.
 * main_finish_output fixes the order. The lake, surface and soil, channel, snow and boundary
 * totals are filled in before finish_global_balance reads them. finish_global_balance stores the
 * overall and surface errors in the output state and returns the simple soil-moisture error, which
 * finish_global_block prints. The sediment and constituent summaries, the calibration line and the
 * final maps follow. A failed sediment summary ends the output before the later steps.
 */
#include "output/finish_output.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "forcing/forcing_view.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/con_summary.h"
#include "output/sed_summary.h"
#include "output/subsurface_summary.h"
#include "output/final_maps.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "overland/bmp.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/quality_view.h"
#include "snow/snow_view.h"
#include "soil/layered.h"
#include "soil/soil_options.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Cubic feet per cubic metre of the calibration result line.
constexpr double kCalibrationCfs = 35.32;

// Step 1 (water part).
void perennial_lake_volume(const main_var_struct* var) {
    // Reset first, so the total holds only this sum even when no lakes are present.
    var->output->final_perennial_lake_vol = 0.0;
    // Lake volumes are read from index 1 to num_lakes.
    if (!chan_view(var)->lakes_present || chan_view(var)->lake_volume == nullptr) return;
    for (int l = 1; l <= chan_view(var)->num_lakes; ++l)
        var->output->final_perennial_lake_vol += chan_view(var)->lake_volume[l];
}

// Step 4.
void surface_and_soil(const main_var_struct* var, double A) {
    // All three totals start from zero. final_simple_soil_vol gets only the simple store, while
    // final_soil_vol also gets the soil below the moisture depth.
    var->output->final_surface_vol = var->output->final_soil_vol =
        var->output->final_simple_soil_vol = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        // Cells flagged in lake_mask are left out of the surface volume, so their water is not
        // counted a second time beside the perennial lake volume that the totals add.
        if (!chan_view(var)->lakes_present || chan_view(var)->lake_mask == nullptr ||
            chan_view(var)->lake_mask[i] == 0)
            var->output->final_surface_vol += overland_view(var)->h[i] * A;
        // Richards soils add, for layers 1 to numcells[i]-1, the thickness times THETA/100 times
        // the cell area. Example: DZ 0.5 and THETA 30 add 0.15*A. The loop then continues to the
        // next cell, so the simple-store branch below is never reached for these soils.
        if (input_view(var)->inf_richards) {
            if (soil_view(var)->DZ == nullptr || soil_view(var)->THETA == nullptr ||
                soil_view(var)->numcells == nullptr)
                continue;
            for (int k = 1; k <= soil_view(var)->numcells[i] - 1; ++k)
                var->output->final_soil_vol +=
                    soil_view(var)->DZ[i][k] * soil_view(var)->THETA[i][k] / 100.0 * A;
            continue;
        }
        // The simple store is Ws1 divided by 100 times the cell area, and it is added to both soil
        // totals.
        if (!input_view(var)->sm_accounting || soil_view(var)->Ws1 == nullptr) continue;
        const double held = soil_view(var)->Ws1[i] / 100.0 * A;
        var->output->final_simple_soil_vol += held;
        var->output->final_soil_vol += held;
        // The soil between the moisture depth and the water table counts only when a water table
        // is simulated and its arrays exist.
        if (!var->subsurface_opts->water_table || subsurface_view(var)->elevgw == nullptr ||
            soil_view(var)->gw_inf_redist_theta == nullptr)
            continue;
        double D = soil_view(var)->soil_moist_depth; // cm
        if (input_view(var)->inf_layered_soil) {
            const int type = soil_view(var)->soiltype[i];
            // Layered soils use twice the first layer's thickness as D. A soiltype outside 0 to
            // 99999 falls back to layer set 0.
            D = 2.0 * ly(soil_view(var)->soil_layers[type >= 0 && type < 100000 ? type : 0],
                         LY_THICKNESS, 1);
        }
        // D is in cm, hence the division by 100. Example: elev 100, elevgw 97 and D 50 give below
        // = 2.5, which adds 2.5*gw_inf_redist_theta*A. A table above that depth (below <= 0) adds
        // nothing.
        const double below = var->elev[i] - subsurface_view(var)->elevgw[i] - D / 100.0;
        if (below > 0.0)
            var->output->final_soil_vol += below * soil_view(var)->gw_inf_redist_theta[i] * A;
    }
}

// Step 5 (water part).
void channel_volume(const main_var_struct* var) {
    var->output->final_chan_vol = 0.0;
    // Only the explicit channel solution is summed, and only when nx and area exist; otherwise the
    // channel volume stays 0.
    if (!input_view(var)->chan_explic || chan_view(var)->nx == nullptr ||
        chan_view(var)->area == nullptr)
        return;
    for (int l = 1; l <= chan_view(var)->links; ++l) {
        // Structures, lakes and flooded streams hold no channel volume here.
        if (is_structure_lake_or_flooded(chan_view(var)->ltype[l])) continue;
        int last = chan_view(var)->nx[l];
        // With lakes, a link is summed only up to the smaller of nx and og_nx1. Example: nx 8 and
        // og_nx1 6 sum nodes 1 to 6.
        if (chan_view(var)->lakes_present && chan_view(var)->og_nx1 != nullptr &&
            chan_view(var)->og_nx1[l] < last)
            last = chan_view(var)->og_nx1[l];
        for (int n = 1; n <= last; ++n)
            var->output->final_chan_vol += chan_view(var)->chan_dx[l] * chan_view(var)->area[n][l];
    }
}

// Step 6.
void snow_and_melt(const main_var_struct* var, double A) {
    // These three totals are added to, not reset. Each store counts only when its array exists,
    // and snow depth also needs snow_present.
    for (int i = 1; i <= var->num_cells; ++i) {
        if (snow_view(var)->snow_present && snow_view(var)->snowdepth != nullptr)
            var->output->run_final_snow_vol += snow_view(var)->snowdepth[i] * A;
        if (snow_view(var)->Intercepted_Snow != nullptr)
            var->output->run_final_canopy_vol += snow_view(var)->Intercepted_Snow[i] * A;
        if (snow_view(var)->melt_water_left && snow_view(var)->snow_melt_to_ov != nullptr)
            var->output->run_final_melt_vol += snow_view(var)->snow_melt_to_ov[i] * A;
    }
}

// Step 7.
void boundary_totals(const main_var_struct* var) {
    // Both totals are left untouched unless overland boundaries or XY overland input are on.
    if (!(overland_view(var)->sw.ov_boundary || var->options->xy_ov_input)) return;
    var->output->tot_ov_bound_in_vol =
        overland_view(var)->tot_ov_q_bound_in_vol + balance_view(var)->tot_ov_head_bound_in_vol;
    var->output->tot_ov_bound_out_vol = balance_view(var)->tot_ov_head_bound_out_vol +
                                        overland_view(var)->tot_ov_slope_bound_out_vol +
                                        overland_view(var)->tot_ov_q_bound_out_vol;
}

// Step 14.
void calibration_result(const main_var_struct* var, FILE* fp) {
    if (!var->optimize) return;
    // A sediment calibration reports total wash-out. Otherwise the discharge volume is reported,
    // multiplied by 35.32 when qout_cfs is set.
    double value =
        var->optimize_sed ? quality_view(var)->tot_wash_out : overland_view(var)->tot_discharge_vol;
    if (!var->optimize_sed && var->output->qout_cfs) value *= kCalibrationCfs;
    if (fp != nullptr) {
        // The line is event_num+1 and the value, flushed at once so it reaches the file before the
        // final maps run.
        std::fprintf(fp, "%d %13lf\n", var->event_num + 1, value);
        std::fflush(fp);
    }
}

// The run's start volumes and evaporation as the global block states them: a Sacramento run
// gives them in its model's terms.
struct stated_soil {
    double init_soil, init_gw, evap;
};
stated_soil soil_as_stated(const main_var_struct* var) {
    const soil_state& s = *soil_view(var);
    // The Sacramento figures are used only for what the block prints; finish_global_balance reads
    // the plain run_init and tot_evap values in every case.
    if (var->soil_opts->sacramento)
        return {s.sac_run_init_soil_vol, s.sac_run_init_gw_vol, s.sac_tot_evap_vol};
    return {s.run_init_soil_vol, s.run_init_gw_vol, s.tot_evap_vol};
}

// The channel sinks that found less water in their node than they asked for: what they asked
// and what they took (m3), node by node. Nothing when every sink took its rate.
void sink_shortfall_lines(const main_var_struct* var, const report_out& out) {
    const channel_state& ch = *chan_view(var);
    // The volumes are stored negative, as the negated printout shows, so a larger taken value
    // means less water was taken. Example: asked -10 and taken -6 print as 10 and 6.
    if (ch.sink_asked_vol == nullptr || ch.nx == nullptr) return;
    for (int l = 1; l <= ch.links; ++l)
        for (int n = 1; n <= ch.nx[l]; ++n)
            if (ch.sink_taken_vol[n][l] > ch.sink_asked_vol[n][l])
                out("Channel sink at link %d, node %d asked for %.2lf and took %.2lf: the node "
                    "held no more\n\n",
                    l, n, -ch.sink_asked_vol[n][l], -ch.sink_taken_vol[n][l]);
}

} // namespace

double finish_global_balance(const main_var_struct* var) {
    // b stays null unless BMPs are on, and every BMP term below depends on it.
    const BMP_struct* b = var->overland_opts->ov_bmp ? overland_view(var)->BMP.get() : nullptr;
    // Overland lakes hold their water in their own records, not in the depths of their cells:
    // the lakes are stores of the surface, at the start and at the end.
    const double olake_init =
        var->overland_opts->overland_lake_map ? soil_view(var)->run_init_oland_lake_vol : 0.0;
    const double olake_final =
        var->overland_opts->overland_lake_map ? var->output->final_oland_lake_vol : 0.0;
    // The initial total is channel, surface, soil, groundwater, perennial lake, overland lake and
    // snow. The final total also includes melt water, drains and canopy snow.
    var->output->run_init_total_vol =
        chan_view(var)->run_init_chan_vol + overland_view(var)->run_init_surface_vol +
        soil_view(var)->run_init_soil_vol + soil_view(var)->run_init_gw_vol +
        chan_view(var)->init_perennial_lake_vol + olake_init +
        overland_view(var)->run_init_snow_vol;
    var->output->final_total_vol =
        var->output->final_chan_vol + var->output->final_surface_vol + var->output->final_soil_vol +
        var->output->final_gw_vol + var->output->run_final_snow_vol +
        var->output->run_final_melt_vol + var->output->final_perennial_lake_vol +
        subsurface_view(var)->final_drain_vol + olake_final + var->output->run_final_canopy_vol;
    // Inflows are groundwater head-boundary flux, precipitation, point sources and overland
    // boundary inflow.
    double in = subsurface_view(var)->tot_gw_head_bound_flux + forcing_view(var)->tot_precip_vol +
                var->output->total_ov_point_vol + chan_view(var)->tot_stream_point_source_vol +
                var->output->tot_ov_bound_in_vol;
    // What passed the storm sewer's boundary superjunctions left the watershed.
    double out = overland_view(var)->tot_discharge_vol + soil_view(var)->tot_evap_vol +
                 var->output->tot_ov_bound_out_vol + chan_view(var)->lake_evap_vol +
                 snow_view(var)->tot_canopy_sublimation_vol +
                 subsurface_view(var)->superlink.boundary_out_vol;
    // The BMPs are handled as a store outside the surface. What they return to the surface counts
    // as inflow, and what they received from precipitation and overland counts as outflow, less
    // what they drained.
    if (b != nullptr) {
        in += b->tot_vol_out;
        out += b->tot_precip_vol + b->tot_vol_in - b->tot_drain_vol;
    }
    const drain_var_struct& dr = drain_record(var);
    // Without groundwater simulation, the water passing into or out of the soil bottom and the
    // river and lake exchanges with groundwater cross the balance boundary.
    if (!subsurface_view(var)->gw_simulation) {
        // Green-Ampt books infiltration as the loss; other soils book their downward flux.
        out += input_view(var)->green_ampt ? soil_view(var)->tot_infil_vol
                                           : soil_view(var)->tot_unsat_downward_flux;
        out += chan_view(var)->tot_river_to_gw_flux + chan_view(var)->tot_lake_to_gw_flux;
        in += chan_view(var)->tot_gw_to_river_flux + chan_view(var)->tot_gw_to_lake_flux;
        // Without an aquifer the BMPs' drainage leaves the watershed; only a soil whose
        // downward flux books it (a bottom flux booked as such, not Green-Ampt's infiltration)
        // has it among the outflows already.
        if (b != nullptr && (input_view(var)->green_ampt || soil_view(var)->bottomfav == nullptr))
            out += b->tot_drain_vol;
        // A water table that no groundwater step lowers gives the leaky pipes their water.
        in += dr.total_gw_to_drain_vol + subsurface_view(var)->total_gw_to_tile_vol;
        // It gives the water that seeps out through a redistribution or layered soil too (that
        // soil keeps its own water); a Richards column passes it through its bottom, which the
        // downward flux books.
        if (!input_view(var)->inf_richards) in += soil_view(var)->total_exfil_vol;
    } else {
        // The aquifer is one of the stores: its exchange with lakes moves water inside the
        // balance, while its XY head cells take water from outside or give it away.
        out += soil_view(var)->tot_unsat_downward_flux - subsurface_view(var)->tot_gw_recharge;
        if (b != nullptr) out -= b->tot_drain_vol;
        out += subsurface_view(var)->tot_gw_pumping + subsurface_view(var)->tot_gw_leakage;
        in += subsurface_view(var)->tot_gw_xy_bound_gain;
        out += subsurface_view(var)->tot_gw_xy_bound_loss;
    }
    // The overall error is a percent of initial storage plus inflow. Example: start 1000 with
    // final plus out 990 gives 1.0. When start is not positive, the error is 0.
    const double start = var->output->run_init_total_vol + in;
    var->output->overall_mb_error =
        start > 0.0 ? (start - (var->output->final_total_vol + out)) * 100.0 / start : 0.0;

    // The surface balance counts the inflows to the surface, including exfiltration and the
    // drains' and superlinks' flows to the channel and overland.
    double in_s = chan_view(var)->tot_gw_to_river_flux + forcing_view(var)->tot_precip_vol +
                  chan_view(var)->tot_gw_to_lake_flux + soil_view(var)->total_exfil_vol +
                  var->output->total_ov_point_vol + chan_view(var)->tot_stream_point_source_vol +
                  subsurface_view(var)->total_superlink_to_chan_vol +
                  subsurface_view(var)->total_superlink_to_ov_vol +
                  var->output->tot_ov_bound_in_vol;
    if (b != nullptr) in_s += b->tot_vol_out;
    // start_s also includes the drains' deliveries to channel and overland, which in_s leaves out.
    const double start_s = chan_view(var)->run_init_chan_vol +
                           overland_view(var)->run_init_surface_vol +
                           chan_view(var)->init_perennial_lake_vol + olake_init +
                           overland_view(var)->run_init_snow_vol + dr.total_drain_to_chan_vol +
                           dr.total_drain_to_ov_vol;
    // With no surface inflow, the surface error is set to 0 instead of being computed.
    if (!(in_s > 0.0)) {
        var->output->surface_mb_error = 0.0;
    } else {
        const double out_s =
            chan_view(var)->tot_lake_to_gw_flux + chan_view(var)->tot_river_to_gw_flux +
            soil_view(var)->tot_direct_evap_vol + overland_view(var)->tot_discharge_vol +
            soil_view(var)->tot_infil_vol + var->output->tot_ov_bound_out_vol +
            chan_view(var)->lake_evap_vol + subsurface_view(var)->total_ov_to_superlink_vol +
            dr.total_ov_to_drain_vol + snow_view(var)->tot_canopy_sublimation_vol;
        double end_s = var->output->run_final_canopy_vol + var->output->run_final_snow_vol +
                       var->output->final_chan_vol + var->output->run_final_melt_vol +
                       var->output->final_surface_vol + var->output->final_perennial_lake_vol +
                       olake_final;
        if (b != nullptr) end_s += b->tot_precip_vol + b->tot_vol_in;
        // The divisor is inflow plus final storage, not the initial storage. Example: in_s 100,
        // start_s 50, out_s 60 and end_s 88 give (150-148)*100/188, about 1.06 percent.
        var->output->surface_mb_error =
            ((in_s + start_s) - (out_s + end_s)) * 100.0 / (in_s + end_s);
    }

    // Returns 0 unless simple soil-moisture accounting is on and the initial soil volume is
    // positive.
    if (!input_view(var)->sm_accounting || !(soil_view(var)->run_init_soil_vol > 0.0)) return 0.0;
    // The simple-store error is infiltration plus initial soil water, less final store, soil
    // evaporation (total less direct and subsoil) and downward flux. BMP drainage is then added
    // back.
    double e = (soil_view(var)->tot_infil_vol + soil_view(var)->run_init_soil_water_vol -
                var->output->final_simple_soil_vol) -
               ((soil_view(var)->tot_evap_vol - soil_view(var)->tot_direct_evap_vol) -
                soil_view(var)->tot_subsoil_evap_vol) -
               soil_view(var)->tot_unsat_downward_flux;
    if (b != nullptr) e += b->tot_drain_vol;
    // The divisor is infiltration plus the initial soil volume.
    return e * 100.0 / (soil_view(var)->tot_infil_vol + soil_view(var)->run_init_soil_vol);
}

void finish_global_block(const main_var_struct* var, double simple_soil_error) {
    // Every line of the block goes through out to the summary stream.
    const report_out out{summary_stream()};
    // The soil lines are labelled as whole soils unless only the simple soil store is accounted
    // without groundwater.
    const bool soils_in = !input_view(var)->sm_accounting || subsurface_view(var)->gw_simulation;
    const bool bounds = overland_view(var)->sw.ov_boundary || var->options->xy_ov_input;
    const stated_soil soil = soil_as_stated(var);
    out("\n \n");
    out("SIMULATION TOTALS\n");
    out("GLOBAL MASS BALANCE CALCULATIONS \n");
    out("All volumes are in cubic meters \n \n");
    out("Initial volume on surface=                      %14.2lf \n",
        overland_view(var)->run_init_surface_vol);
    out("Initial volume in channels=                     %14.2lf \n",
        chan_view(var)->run_init_chan_vol);
    if (soils_in)
        out("Initial volume in soils=                        %14.2lf \n", soil.init_soil);
    else
        out("Initial volume in soil over simple soil depth   %14.2lf \n", soil.init_soil);
    out("Initial volume in groundwater=                  %14.2lf \n", soil.init_gw);
    if (chan_view(var)->lakes_present)
        out("Initial volume in perennial lakes               %14.2lf \n",
            chan_view(var)->init_perennial_lake_vol);
    out("\n");
    out("Final volume on surface=                        %14.2lf\n",
        var->output->final_surface_vol);
    if (var->overland_opts->overland_lake_map)
        out("Final volume in overland lakes=                 %14.2lf\n",
            var->output->final_oland_lake_vol);
    out("Final volume in channels=                       %14.2lf\n", var->output->final_chan_vol);
    if (var->subsurface_opts->storm_sewer)
        out("Final volume in drains=                         %14.2lf\n",
            subsurface_view(var)->final_drain_vol);
    if (soils_in)
        out("Final volume in soils=                          %14.2lf\n",
            var->output->final_soil_vol);
    else
        out("Final volume in soil over simple soil depth     %14.2lf\n",
            var->output->final_soil_vol);
    out("Final volume in groundwater=                    %14.2lf\n", var->output->final_gw_vol);
    out("Final volume of snow=                           %14.2lf\n",
        var->output->run_final_snow_vol);
    out("Final volume of melt water =                    %14.2lf\n",
        var->output->run_final_melt_vol);
    if (chan_view(var)->lakes_present)
        out("Final volume in perennial lakes                 %14.2lf\n",
            var->output->final_perennial_lake_vol);
    out("\n");
    out("Total amount of precip=                         %14.2lf\n",
        forcing_view(var)->tot_precip_vol);
    out("Total amount of interception=                   %14.2lf\n",
        forcing_view(var)->tot_interception_vol);
    out("Total amount of canopy sublimation=             %14.2lf\n",
        snow_view(var)->tot_canopy_sublimation_vol);
    out("Total amount of infiltration=                   %14.2lf\n", soil_view(var)->tot_infil_vol);
    out("Total amount of evaporation=                    %14.2lf\n", soil.evap);
    out("Total direct evaporation=                       %14.2lf\n",
        soil_view(var)->tot_direct_evap_vol);
    // Sacramento runs print no exfiltration line, and print deep recharge instead of the downward
    // and boundary fluxes.
    if (!var->soil_opts->sacramento)
        out("Total amount of exfiltration=                   %14.2lf\n",
            soil_view(var)->total_exfil_vol);
    out("\n");
    if (!var->soil_opts->sacramento && subsurface_view(var)->gw_simulation) {
        out("Total recharge inputs to groundwater=           %14.2lf\n",
            subsurface_view(var)->tot_gw_recharge);
        out("Total pumping from groundwater=                 %14.2lf\n",
            subsurface_view(var)->tot_gw_pumping);
    }
    if (!var->soil_opts->sacramento) {
        out("Total downward flux from unsaturated zone=      %14.2lf\n",
            soil_view(var)->tot_unsat_downward_flux);
        out("Total flux of gw across bounds=                 %14.2lf\n",
            subsurface_view(var)->tot_gw_head_bound_flux);
    } else {
        out("Total recharge to deep g.w.=                    %14.2lf\n",
            var->output->sac_deep_recharge_mm);
    }
    out("Total overland point sources=                   %14.2lf\n",
        var->output->total_ov_point_vol);
    out("Total channel point sources=                    %14.2lf\n\n",
        chan_view(var)->tot_stream_point_source_vol);
    // Printed after the point sources; prints nothing when no sink fell short.
    sink_shortfall_lines(var, out);
    // The head-boundary lines need overland boundaries or XY overland input. The slope and
    // discharge lines need overland boundaries only.
    if (bounds) {
        out("Volume overland lost to specified head boundary:         %14.2lf\n",
            balance_view(var)->tot_ov_head_bound_out_vol);
        out("Volume overland gained from specified head boundary:     %14.2lf\n",
            balance_view(var)->tot_ov_head_bound_in_vol);
    }
    if (overland_view(var)->sw.ov_boundary) {
        out("Volume overland lost to specified slope boundary:        %14.2lf\n",
            overland_view(var)->tot_ov_slope_bound_out_vol);
        out("Volume overland gained from specified discharge boundary:%14.2lf\n",
            overland_view(var)->tot_ov_q_bound_in_vol);
        out("Volume overland lost from specified discharge boundary:  %14.2lf\n",
            overland_view(var)->tot_ov_q_bound_out_vol);
        out("Volume of overland specified discharge boundary unmet:   %14.2lf\n",
            overland_view(var)->tot_ov_q_bound_unmet_vol);
    }
    if (var->overland_opts->ov_bmp && overland_view(var)->BMP != nullptr) {
        const BMP_struct& b = *overland_view(var)->BMP;
        out("Volume of precipitation to BMPs:                %14.2lf\n", b.tot_precip_vol);
        out("Volume from overland to BMPs:                   %14.2lf\n", b.tot_vol_in);
        out("Volume from BMPS to overland:                   %14.2lf\n", b.tot_vol_out);
        out("Volume from BMPS to groundwater:                %14.2lf\n", b.tot_drain_vol);
    }
    out("\n");
    out("Total lateral inflow into channels=             %14.2lf\n",
        chan_view(var)->chan_lat_net_vol);
    out("Total amount of discharge=                      %14.2lf\n",
        overland_view(var)->tot_discharge_vol);
    if (chan_view(var)->stream_loss)
        out("Total flux from river to gw=                    %14.2lf\n",
            chan_view(var)->tot_river_to_gw_flux);
    if (chan_view(var)->stream_loss && var->subsurface_opts->water_table)
        out("Total flux from gw to river=                    %14.2lf\n",
            chan_view(var)->tot_gw_to_river_flux);
    if (chan_view(var)->lakes_present) {
        out("\n");
        out("Volume precip to lakes=                         %14.2lf\n",
            forcing_view(var)->total_lake_precip_vol);
        out("Volume of flow into lakes=                      %14.2lf\n",
            chan_view(var)->lake_inflow_vol);
        out("Volume of flow from lakes=                      %14.2lf\n",
            chan_view(var)->lake_outflow_vol);
        out("Volume of lake evap=                            %14.2lf\n",
            chan_view(var)->lake_evap_vol);
        if (chan_view(var)->lake_gw_exchange) {
            out("Total flux from lakes to gw=                    %14.2lf\n",
                chan_view(var)->tot_lake_to_gw_flux);
            out("Total flux from gw to lakes=                    %14.2lf\n",
                chan_view(var)->tot_gw_to_lake_flux);
        }
    }
    const drain_var_struct& dr = drain_record(var);
    // Each drain line adds the superlink figure and the non-superlink drain figure for the same
    // path.
    if (var->subsurface_opts->storm_sewer || var->subsurface_opts->storm_drain) {
        out("\n");
        out("Volume of overland to subsurface drains         %14.2lf\n",
            subsurface_view(var)->total_ov_to_superlink_vol + dr.total_ov_to_drain_vol);
        out("Volume of subsurface drains to overland         %14.2lf\n",
            subsurface_view(var)->total_superlink_to_ov_vol + dr.total_drain_to_ov_vol);
        out("Volume of subsurface drains to channels         %14.2lf\n",
            subsurface_view(var)->total_superlink_to_chan_vol + dr.total_drain_to_chan_vol);
        out("Volume of groundwater to tile drains            %14.2lf\n",
            subsurface_view(var)->total_gw_to_tile_vol + dr.total_gw_to_drain_vol);
        out("Volume of non superlink drain to superlink      %14.2lf\n",
            dr.total_drain_to_superlink_vol);
        // The storm sewer's fixed-head boundary superjunctions (the codes of 11 and above that
        // hand their water to no channel, cell or other network) pass it out of the watershed.
        const sewer_network& net = subsurface_view(var)->sewer;
        bool boundary = false;
        // The scan is skipped when bound is null. A junction counts as a boundary when its bound
        // entry is nonzero and row 0 of inlet_type names none of the three outlet codes.
        for (int j = 1; net.bound != nullptr && j <= net.junctions; ++j) {
            const int code = net.inlet_type[0][j];
            boundary = boundary || (net.bound[j] != 0 && code != OUTLET_TO_SUPERLINK &&
                                    code != OUTLET_TO_OVERLAND && code != OUTLET_TO_CHANNEL);
        }
        // The line needs both the storm sewer option and at least one such junction.
        if (var->subsurface_opts->storm_sewer && boundary)
            out("Volume of subsurface drains to head boundaries  %14.2lf\n",
                subsurface_view(var)->superlink.boundary_out_vol);
    }
    if (var->options->xy_input.do_gw()) {
        out("\n");
        out("Volume groundwater gained from XY boundaries                %14.2lf\n",
            subsurface_view(var)->tot_gw_xy_bound_gain);
        out("Volume groundwater lost to XY boundaries                    %14.2lf\n",
            subsurface_view(var)->tot_gw_xy_bound_loss);
    }
    out("\n");
    out("Mass balance error of surface components =              %10.6lf percent\n\n",
        var->output->surface_mb_error);
    if (!var->soil_opts->sacramento) {
        out("Overall mass balance error =                        %14.6lf percent\n \n",
            var->output->overall_mb_error);
    } else {
        out("Overall mass balance error =                    %10.6lf percent\n \n",
            var->output->overall_mb_error);
        out("%s", output_msg::kSacramentoNote);
    }
    // Water created is as wrong as water lost: the warning looks at the error's size.
    if (var->output->overall_mb_error > 1.0 || var->output->overall_mb_error < -1.0) {
        out("%s", output_msg::kRunFileWarning);
        std::printf(output_msg::kRunScreenWarning, var->output->overall_mb_error);
        std::fputs(output_msg::kCheckSummaryFile, stdout);
    }
    if (input_view(var)->sm_accounting)
        out("Simple soil moisture mass balance =             %19.6lf percent \n\n",
            simple_soil_error);
    if (var->overland_opts->overland_lake_map) {
        out("Volume of flow into overland lakes:             %14.2lf\n",
            overland_view(var)->oland_lake_in_vol);
        out("Volume of flow from overland lakes:             %14.2lf\n",
            overland_view(var)->oland_lake_out_vol);
        out("Volume of evaporation from lakes:               %14.2lf\n",
            chan_view(var)->lake_evap_vol);
        // The overland lake error is inflow plus initial volume, less final volume and outflow,
        // and is kept in the output state.
        var->output->oland_lake_mb_error =
            overland_view(var)->oland_lake_in_vol + soil_view(var)->run_init_oland_lake_vol -
            var->output->final_oland_lake_vol - overland_view(var)->oland_lake_out_vol;
        out("Overland lake mass bal error m^3:               %14.2lf\n\n",
            var->output->oland_lake_mb_error);
    }
    if (chan_view(var)->lakes_present) {
        // Example: inflow 500, outflow 300, initial 1000, final 1150 and evaporation 40 give an
        // error of 10 m3.
        var->output->perennial_lake_mb_error =
            chan_view(var)->lake_inflow_vol - chan_view(var)->lake_outflow_vol -
            var->output->final_perennial_lake_vol + chan_view(var)->init_perennial_lake_vol -
            chan_view(var)->lake_evap_vol;
        out("Perennial lake mass bal error m^3=              %14.2lf\n\n",
            var->output->perennial_lake_mb_error);
    }
    if (var->subsurface_opts->storm_sewer) {
        // The drain error is everything into the drains, less everything out of them, less their
        // final volume.
        const double drain_error =
            subsurface_view(var)->total_gw_to_tile_vol +
            subsurface_view(var)->total_ov_to_superlink_vol + dr.total_ov_to_drain_vol +
            dr.total_gw_to_drain_vol - subsurface_view(var)->total_superlink_to_ov_vol -
            subsurface_view(var)->total_superlink_to_chan_vol - dr.total_drain_to_ov_vol -
            dr.total_drain_to_chan_vol - subsurface_view(var)->final_drain_vol -
            subsurface_view(var)->superlink.boundary_out_vol;
        out("Subsurface drain mass bal error m^3=            %14.2lf\n\n", drain_error);
    }
    // Dike overtopping is listed only when both a dike map and a low-spot file were given. A null
    // low_spot_flow_cell prints just the heading.
    if (var->overland_opts->dike_map && var->overland_opts->lowspot_file_given) {
        out("%s", output_msg::kDikeLines);
        if (overland_view(var)->low_spot_flow_cell != nullptr)
            for (int i = 1; i <= var->num_cells; ++i)
                if (overland_view(var)->low_spot_flow_cell[i] == 1)
                    out("Dike Overtopped in cell:  %d \n", i);
        out("\n");
    }
}

// calibration may be null; the result line is then not written.
void main_finish_output(const main_var_struct* var, FILE* calibration) {
    // Cell area, the gridsize squared, used by the per-cell volume sums.
    const double A = var->gridsize * var->gridsize;
    perennial_lake_volume(var);
    // The groundwater summary runs first, before the stores are summed.
    if (subsurface_view(var)->gw_simulation) finish_groundwater_summary(var);
    surface_and_soil(var, A);
    channel_volume(var);
    snow_and_melt(var, A);
    boundary_totals(var);
    // The stores must be summed before this call, and its stored errors must exist before the
    // block prints them.
    const double simple_soil_error = finish_global_balance(var);
    if (var->soil_opts->sacramento) finish_sacramento_summary(var);
    finish_global_block(var, simple_soil_error);
    // A failed sediment summary returns here, skipping the constituent summaries, the calibration
    // line and the final maps.
    if (input_view(var)->sed_flags.soil_erosion && !finish_sediment_summary(var)) return;
    finish_constituent_summaries(var);
    calibration_result(var, calibration);
    main_final_maps(var);
}
