/*
 * Writes the end-of-event run summary. run_report calls the section writers in a fixed order, and
 * each one prints through a report_out bound to summary_stream(), so a null stream silences every
 * section at once. Sections read the run's values through var and its per-module views, and each
 * prints its lines only when the matching option or flag is set. The constituent and sediment
 * summaries are separate calls placed between the groundwater block and the warnings. fprintline
 * is a separate helper that aligns a labelled number on its decimal point.
 */
#include "output/run_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "channel/channel_view.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_view.h"
#include "framework/balance_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/con_summary.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/sed_summary.h"
#include "overland/bmp.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/snow_view.h"
#include "soil/soil_options.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Separates one long-term event's summary from the previous one in the same file.
constexpr const char* kRule =
    "------------------------------------------------------------------------------\n";

// The leading run of capital letters of a station name.
std::string station_name(const char* name) {
    // Stops at the first character outside A-Z: "ABC12" gives "ABC", and a name starting with any
    // other character gives an empty string.
    std::string out;
    for (const char* p = name; *p >= 'A' && *p <= 'Z'; ++p)
        out += *p;
    return out;
}

void event_header(const main_var_struct* var, const report_out& out) {
    // The rule and blank lines appear only from the second long-term event on, so the first
    // summary starts without them.
    if (var->long_term && var->event_num > 1) {
        out("\n\n");
        out("%s", kRule);
    }
    // A run that is not long-term gets only the title and start date; every later line of this
    // header is written for long-term runs only.
    if (!var->long_term) {
        out("         KORVE EVENT RUNOFF SIMULATION SUMMARY\n");
        out("            Event began on %2.2d/%2.2d/%4.4d at %2.2d:%2.2d\n",
            input_view(var)->event_month, input_view(var)->event_day, input_view(var)->event_year,
            input_view(var)->event_hour, input_view(var)->event_minute);
        return;
    }
    out("       KORVE LONG-TERM RUNOFF SIMULATION SUMMARY- EVENT %ld\n",
        static_cast<long>(var->event_num));
    out("Event began on strict Julian date:                    %16.8lf\n",
        forcing_view(var)->event_begin_time);
    out("Event ended on strict Julian date:                    %16.8lf\n", var->now);
    // The date fields are cast to long to match %ld, while the event-run line above passes them as
    // int with %d.
    out("Event began on %2.2ld/%2.2ld/%4.4ld at %2.2ld:%2.2ld  GMT %3.1f hours.\n\n",
        static_cast<long>(input_view(var)->event_month),
        static_cast<long>(input_view(var)->event_day),
        static_cast<long>(input_view(var)->event_year),
        static_cast<long>(input_view(var)->event_hour),
        static_cast<long>(input_view(var)->event_minute), var->output->gmt);
    if (forcing_view(var)->hmet_samson)
        out("KORVE used NCDC/SAMSON hydrometeorological data from the %s station\n",
            station_name(forcing_view(var)->hmet_station_name).c_str());
    if (forcing_view(var)->hmet_surfaways)
        out("KORVE used NCDC/Surface Airways hydrometeorological data.\n");
    // The hydrometeorology date range and repair count are printed for every long-term event,
    // whichever data source flags are set.
    out("Hydrometeorology data began on: %2.2d/%2.2d/%4d at %2d:00\n",
        forcing_view(var)->hmet_first_month, forcing_view(var)->hmet_first_day,
        forcing_view(var)->hmet_first_year, forcing_view(var)->hmet_first_hour);
    out("and ended on:                   %2.2d/%2.2d/%4d at %2d:00\n",
        forcing_view(var)->hmet_end_month, forcing_view(var)->hmet_end_day,
        forcing_view(var)->hmet_end_year, forcing_view(var)->hmet_end_hour);
    out("The following number of hydromet. data points were repaired:%d\n",
        forcing_view(var)->hmet_repaired);
    if (forcing_view(var)->et_calc_penman)
        out("Penman-Montieth evapotranspiration was calculated.\n");
    if (forcing_view(var)->et_calc_deardorff)
        out("Deardorff bare-soil evaporation was calculated.\n");
    if (var->soil_opts->sacramento) out("Sacramento soil moisture accounting was used.\n");
    out("\n");
}

void rain_and_peak(const main_var_struct* var, const report_out& out) {
    // Each rainfall phrase is printed on its own flag. The gage or radar opening is completed by
    // an interpolation phrase only when one of those flags is also set, so the lines read as one
    // sentence only for matching combinations.
    if (forcing_view(var)->precip_unif)
        out("   With uniform rainfall of %6.1lf mm/h for %6.1lf minutes.\n\n",
            forcing_view(var)->rain_intensity, forcing_view(var)->rain_duration);
    if (forcing_view(var)->precip_file_given) out("With raingage data ");
    if (input_view(var)->precip_radar) out("With radar-rainfall estimates ");
    if (forcing_view(var)->rain_inv_distance)
        out("using inverse-distance squared interpolation.\n\n");
    if (forcing_view(var)->rain_thiessen) out("using Thiessen polygon interpolation.\n\n");
    if (var->job->units == 0)
        out("elevation and gridsize are in meters\n");
    else
        out("elevation and gridsize were converted from feet to meters\n");
    // dt is in seconds here, and is divided by 60 below to match minutes.
    out("timestep                                   %5.1lf seconds\n", var->dt);
    if (var->long_term)
        out("initial basin-averaged soil water content: %5.2lf percent\n",
            soil_view(var)->init_soil_water_content * 100.0);
    out("number of timesteps with rain:             %d\n", forcing_view(var)->rain_steps);
    // The rain start is printed one step earlier, in minutes: with dt 30 s and rain_start_min 10.0
    // it prints 9.50.
    out("elapsed time when rain began:              %5.2lf\n \n",
        forcing_view(var)->rain_start_min - var->dt / 60.0);
    // The peak time and date lines need a positive peak, but the peak discharge line below is
    // always printed and shows 0 when there was none.
    if (var->output->event_peak_q > 0.0) {
        const date& d = var->output->peak_date;
        out("peak occured on strict Julian date:       %16.8lf\n", var->output->peak_time);
        out("date/time of peak discharge:              %d/%d/%d  %d:%2.2d:%2.2d\n", d.month, d.day,
            d.year, d.hour, d.minute, d.second);
    }
    out("Event peak discharge (cubic meters per second):  %12.4lf\n\n", var->output->event_peak_q);
}

// The drain network's volumes of the event.
void drain_report_lines(const main_var_struct* var, const report_out& out) {
    const drain_var_struct& d = drain_record(var);
    const bool sewer = var->subsurface_opts->storm_sewer != 0,
               drains = var->subsurface_opts->storm_drain != 0;
    // With both sewer and drains set, drain_to_superlink_vol is printed here and again as the last
    // line of this block.
    if (sewer && drains)
        out("volume from non superlink drains:    %16.1lf\n", d.drain_to_superlink_vol);
    // All lines after this one need the drain option.
    if (!drains) return;
    out("overland inputs to non superlink drains:        %16.1lf\n", d.ov_to_drain_vol);
    out("volume of non superlink drains to overland:     %16.1lf\n", d.drain_to_ov_vol);
    if (input_view(var)->chan_explic)
        out("volume of non superlink drains to channels:     %16.1lf\n", d.drain_to_chan_vol);
    if (d.leaky)
        out("volume of gw to non superlink tile drains:      %16.1lf\n", d.gw_to_drain_vol);
    if (sewer)
        out("volume of non superlink drains to superlink:    %16.1lf\n", d.drain_to_superlink_vol);
}

void water_volumes(const main_var_struct* var, const report_out& out) {
    // Channel lines need chan_explic to equal exactly 1, whereas other sections test it only for
    // non-zero.
    const bool chan = input_view(var)->chan_explic == 1;
    out("Note: all volumes in cubic meters.\n");
    if (chan_view(var)->lakes_present)
        out("initial volume in lakes               %16.1lf\n", chan_view(var)->init_lake_vol);
    out("initial volume of overland flow:      %16.1lf\n", overland_view(var)->init_ov_vol);
    if (chan) out("initial volume in channels:           %16.1lf\n", chan_view(var)->init_chan_vol);
    if (var->subsurface_opts->storm_sewer == 1)
        out("initial volume in sub-surface drains: %16.1lf\n \n",
            subsurface_view(var)->init_drain_vol);
    out("initial liquid-equiv. volume of snow: %16.1lf\n \n", snow_view(var)->event_init_snow_vol);
    out("volume of melt water:                 %16.1lf\n \n", snow_view(var)->event_melt_vol);
    // Rainfall to overland is printed as rain_vol plus the interception volume, so the
    // interception line below is part of this total.
    out("volume of rainfall to overland:      %16.1lf\n",
        var->output->event_interception_vol + forcing_view(var)->rain_vol);
    out("volume of interception:              %16.1lf\n", var->output->event_interception_vol);
    if (var->soil_opts->sacramento) {
        out("volume of base flow from Sacramento:   %16.1lf\n",
            soil_view(var)->event_sac_baseflow_vol);
        out("volume of subsurface at event start:   %16.1lf\n",
            soil_view(var)->event_start_sac_storage_vol);
        out("volume of subsurface at event end:     %16.1lf\n", var->output->final_sac_storage_vol);
        out("volume of et removed water:            %16.1lf\n", var->output->event_direct_evap_vol);
        out("volume of infil water SAC recieves:    %16.1lf\n",
            soil_view(var)->event_sac_infil_vol);
    }
    out("volume of direct evaporation:        %16.1lf\n", var->output->event_direct_evap_vol);
    out("volume of infiltrated water:         %16.1lf\n", var->output->infil_vol);
    out("volume of water exfiltrated:         %16.1lf\n", var->output->exfil_vol);
    out("volume of discharge:                 %16.1lf\n", var->output->discharge_vol);
    if (input_view(var)->sm_accounting)
        out("volume of groundwater recharge:      %16.1lf\n", var->output->event_recharge_vol);
    if (chan) {
        // Lateral volumes are event amounts: the running total minus its value at event start. The
        // outflow line subtracts the other way, start value minus current value.
        out("net volume of lateral inflow:        %16.1lf\n",
            chan_view(var)->chan_lat_net_vol - chan_view(var)->event_start_chan_lat_net_vol);
        out("lateral flow into channel            %16.1lf\n",
            chan_view(var)->chan_lat_in_vol - chan_view(var)->event_start_chan_lat_in_vol);
        out("lateral flow out of channel          %16.1lf\n",
            chan_view(var)->event_start_chan_lat_out_vol - chan_view(var)->chan_lat_out_vol);
        // The groundwater/channel exchange lines are left out under Sacramento even when stream
        // loss is on.
        if (chan_view(var)->stream_loss && !var->soil_opts->sacramento) {
            out("volume of gw to chan:                %16.1lf\n",
                chan_view(var)->event_gw_to_chan_vol);
            out("volume of water from chan to gw:     %16.1lf\n",
                chan_view(var)->event_chan_to_gw_vol);
        }
        if (chan_view(var)->lakes_present) {
            out("volume precip to lake:               %16.1lf\n",
                forcing_view(var)->event_lake_precip_vol);
            out("volume overland to lake:             %16.1lf\n", chan_view(var)->ov_to_lake_vol);
            out("volume overland from lake:           %16.1lf\n", chan_view(var)->ov_from_lake_vol);
            if (chan_view(var)->lake_gw_exchange) {
                out("volume of gw to lakes:               %16.1lf\n",
                    chan_view(var)->gw_to_lake_vol);
                out("volume of water from lakes to gw:    %16.1lf\n",
                    chan_view(var)->lake_to_gw_vol);
            }
        }
        out("volume of stream point sources:      %16.1lf\n",
            var->output->event_stream_point_source_vol);
        out("volume of stream point sinks:        %16.1lf\n",
            var->output->event_stream_point_sink_vol);
        out("volume of lake point sources:        %16.1lf\n",
            var->output->event_lake_point_source_vol);
        out("volume of lake point sinks:          %16.1lf\n",
            var->output->event_lake_point_sink_vol);
        out("volume of lake evaporation:          %16.1lf\n", var->output->event_lake_evap_vol);
    }
    // Total evaporation is reported only for long-term runs that use Richards infiltration.
    if (var->long_term && input_view(var)->inf_richards)
        out("volume of total evaporation:         %16.1lf\n", soil_view(var)->event_evap_vol);
    out("volume from overland point sources:  %16.1lf\n", var->output->ov_point_vol);
    // heads is true with overland boundaries or with XY overland input. Blank lines bracket the
    // boundary volumes only in that case, while the slope and discharge lines need ov_boundary
    // itself.
    const bool heads = overland_view(var)->sw.ov_boundary || var->options->xy_ov_input;
    if (heads) {
        out("\n");
        out("Volume to specified head (out):      %16.1lf\n",
            var->output->event_ov_head_bound_out_vol);
        out("Volume from specified head (in):     %16.1lf\n",
            var->output->event_ov_head_bound_in_vol);
    }
    if (overland_view(var)->sw.ov_boundary) {
        out("Volume to specified slope (out):     %16.1lf\n",
            var->output->event_ov_slope_bound_out_vol);
        out("Volume from specified discharge (in):%16.1lf\n", var->output->event_ov_q_bound_in_vol);
        out("Volume to specified discharge (out): %16.1lf\n",
            var->output->event_ov_q_bound_out_vol);
        out("Volume of specified discharge unmet: %16.1lf\n",
            var->output->event_ov_q_bound_unmet_vol);
    }
    if (heads) out("\n");
    // BMP lines need both the option and an allocated BMP structure; the option alone prints
    // nothing.
    if (var->overland_opts->ov_bmp && overland_view(var)->BMP != nullptr) {
        const BMP_struct& b = *overland_view(var)->BMP;
        out("\n");
        out("Volume of precip to the BMPs:        %16.1lf\n", b.event_precip_vol);
        out("Volume to BMPs from overland:        %16.1lf\n", b.event_vol_in);
        out("Volume from BMPs to overland:        %16.1lf\n", b.event_vol_out);
        out("Volume from BMPs to groundwater:     %16.1lf\n", b.event_drain_vol);
    }
    if (var->subsurface_opts->storm_sewer) {
        out("overland inputs to superlink:        %16.1lf\n",
            subsurface_view(var)->ov_to_superlink_vol);
        out("volume of superlink to overland:     %16.1lf\n",
            subsurface_view(var)->superlink_to_ov_vol);
        if (input_view(var)->chan_explic)
            out("volume of superlink to channels:     %16.1lf\n",
                subsurface_view(var)->superlink_to_chan_vol);
        if (subsurface_view(var)->sewer.leaky)
            out("volume of gw to tile drains:         %16.1lf\n",
                subsurface_view(var)->gw_to_tile_vol);
    }
    drain_report_lines(var, out);
    out("\n");
    if (chan_view(var)->lakes_present)
        out("volume remaining in lakes            %16.1lf\n", var->output->final_lake_vol);
    out("volume remaining on surface:         %16.1lf\n", var->output->final_surface_vol);
    if (chan) out("final volume in channels (cu. m):    %16.1lf\n", var->output->final_chan_vol);
    if (var->subsurface_opts->storm_sewer)
        out("volume remaining in drains:          %16.1lf\n",
            subsurface_view(var)->final_drain_vol);
    out("final volume of snow (cu. m):        %16.1lf\n \n", var->output->final_snow_vol);
    out("final volume of melt water (cu. m):  %16.1lf\n \n", var->output->final_melt_vol);
    // Any positive final snow volume, however small, triggers the banner.
    if (var->output->final_snow_vol > 0.0)
        out("********WARNING - YOU HAVE SNOW ACCUMULATION !!!!!!!!!!!!!!!!\n");
}

void mass_balance(const main_var_struct* var, const report_out& out) {
    const double e = var->output->mass_balance_error;
    // The error is stored as a fraction: 0.0123 prints 1.230000 percent.
    out("mass conservation error:                         %9.6lf percent\n", e * 100.0);
    // Negative errors other than exactly -1 get the negative note. Zero, positive errors and -1
    // get the positive note, and -1 is the value this section reads as no rainfall input.
    out("%s",
        e < 0.0 && e != -1.0 ? output_msg::kNegativeErrorNote : output_msg::kPositiveErrorNote);
    out("Mass input + original mass:           %9.6lf m3\n", var->output->event_mass_in);
    out("Mass output + final mass:             %9.6lf m3\n", var->output->event_mass_out);
    out("mass cleanup error from overland:     %9.6lf m3\n", var->output->event_ov_cleanup_error);
    out("\n");
    if (var->long_term)
        out("final basin-averaged soil water content: %5.2lf percent\n",
            var->output->event_final_soil_moisture * 100.0);
    if (e == -1.0) out("Note: no rainfall was input.\n");
}

void richards_block(const main_var_struct* var, const report_out& out) {
    if (!input_view(var)->inf_richards) return;
    out("\n \n Richard's EQ. Computations \n \n");
    out("volume lost due to dir. evap (cu. m):  %9.1lf\n", var->output->event_direct_evap_vol);
    out("net vol infiltrated to soil (cu. m.):  %9.1lf\n", var->output->event_net_infil_vol);
    out("vol groundwater recharge (cu. m):      %9.1lf\n", var->output->event_recharge_vol);
    out("Initial volume in soils (cu. m.):      %9.1lf\n", soil_view(var)->event_init_soil_vol);
    out("Final volume in soils (cu. m.):        %9.1lf\n", var->output->final_soil_vol);
    // The Richards error is printed as stored, without the factor of 100 the mass-balance line
    // applies.
    out("Richard equation mass balance error         %5.4lf percent\n",
        var->output->richards_mass_error);
    out("Number of cells at start of event   %12d\n", soil_view(var)->event_start_num_cells);
    out("Number of cells at end of event     %12d\n", var->output->event_end_num_cells);
    out("net volume of infiltration is infiltration minus evaporation\n");
}

void groundwater_block(const main_var_struct* var, const report_out& out) {
    // The whole block depends on the groundwater simulation flag.
    if (!subsurface_view(var)->gw_simulation) return;
    out("\n \n GROUNDWATER CALCULATION SUMMARIES FOR EVENT \n \n");
    out("volume of water directly to surface from groundwater (cu. m): %9.1lf\n",
        var->output->exfil_vol);
    out("beginning vol of water exfiltrated this event (cu. m):        %9.1lf\n",
        var->output->event_start_exfil_vol);
    out("total vol of water exfiltrated this run (cu. m):              %9.1lf\n",
        soil_view(var)->total_exfil_vol);
    out("vol from gw to unsat this event, w/o recharge (cu. m):        %9.1lf\n",
        soil_view(var)->event_gw_to_unsat_vol);
    out("vol groundwater recharge (cu. m):                             %9.1lf\n",
        var->output->event_recharge_vol);
    if (input_view(var)->chan_explic) {
        out("vol from gw to chan  this event (cu. m):                      %9.1lf\n",
            chan_view(var)->event_gw_to_chan_vol);
        out("vol from chan to gw  this event (cu. m):                      %9.1lf\n",
            chan_view(var)->event_chan_to_gw_vol);
        if (chan_view(var)->lakes_present) {
            out("vol from gw to lakes this event (cu. m):                      %9.1lf\n",
                chan_view(var)->gw_to_lake_vol);
            out("vol from lakes to gw this event (cu. m):                      %9.1lf\n",
                chan_view(var)->lake_to_gw_vol);
        }
    }
    if (var->subsurface_opts->storm_sewer)
        out("vol gw to tile dtrains (cu. m):                               %9.1lf\n",
            subsurface_view(var)->gw_to_tile_vol);
    // The XY boundary gain and loss are reported only when the XY input includes groundwater.
    if (var->options->xy_input.do_gw()) {
        out("vol gain for gw from XY boundaries:                           %9.1lf\n",
            subsurface_view(var)->event_gw_xy_bound_gain);
        out("vol loss for gw from XY boundaries:                           %9.1lf\n",
            subsurface_view(var)->event_gw_xy_bound_loss);
    }
}

void warnings(const main_var_struct* var, const report_out& out) {
    const bool table_depth = chan_view(var)->xsec_table_exceeded != 0;
    // True when more than 5 percent of the rain volume is left on the surface: rain of 1000 m3
    // with 60 m3 left gives true. It prints no line of its own and only suppresses "No Warnings.".
    const bool surface_left = var->output->final_surface_vol > 0.05 * forcing_view(var)->rain_vol;
    const double percent = var->output->mass_balance_error * 100.0;
    // An error beyond 1 percent either way, such as 0.015 (1.5 percent), warns in the file and on
    // stdout with the percent. The -1 no-rain value gives -100 and so counts too.
    const bool high_error = std::fabs(percent) > 1.0;
    out("THE FOLLOWING WARNINGS ARE GIVEN:\n");
    if (high_error) {
        out("%s", output_msg::kEventFileWarning);
        std::fputs(output_msg::kEventScreenWarning, stdout);
        std::printf(output_msg::kEventScreenError, percent);
        std::fputs(output_msg::kCheckSummaryFile, stdout);
    }
    if (table_depth) {
        out("-Depths exceeded the range of look-up table X-section data.\n");
        out(" This is usually a source of error, particularly near hydrograph peaks.\n");
    }
    // The project lines the reading passed over: a misspelt card leaves no other trace.
    const std::string& ignored = var->job->ignored_cards;
    if (!ignored.empty()) out("%s", ignored.c_str());
    // "No Warnings." is printed only when none of the four conditions holds.
    if (!table_depth && !surface_left && !high_error && ignored.empty()) out("No Warnings.\n");
}

void inputs_and_outputs(const main_var_struct* var, const report_out& out) {
    // The erosion flag is shared by the process list and the output file list.
    const bool erosion = input_view(var)->sed_flags.soil_erosion != 0;
    out("\n THE FOLLOWING INPUTS WERE READ:\n");
    out("A QRZ Project File was used.\n");
    out("Floating point GRASS maps were read.\n");
    if (var->output_opts->in_hyd_location)
        out("Locations where discharge hydrographs are to be written.\n");
    if (var->subsurface_opts->in_gwflux_location)
        out("Point stream/groundwater fluxes were written.\n");
    if (var->output_opts->in_celldepdis_location) out("cell depth, discharge were written.\n");
    out("\n THE FOLLOWING PROCESSES WERE SIMULATED:\n");
    // Each table pairs a flag with its line, and lines print in array order, so reordering entries
    // reorders the report.
    struct flagged_line {
        bool on;
        const char* text;
    };
    const flagged_line processes[] = {
        {input_view(var)->chan_explic != 0, "Explicit diffusive-wave channel routing.\n"},
        {chan_view(var)->chan_drain != 0,
         "This was a channel initialation run using the DRAIN method.\n"},
        {var->output->chan_trap_preissmann != 0,
         "Trapezoidal cross-sections with Preissmann slots were simulated.\n"},
        {var->output->chan_table_preissmann != 0,
         "Look-up table cross-sections with Preissmann slots were simulated.\n"},
        {var->output->chan_tables_read != 0, "Look-up table data were read.\n"},
        {var->forcing_opts->interception != 0, "Interception losses.\n"},
        {overland_view(var)->sw.roughness != 0, "Distributed overland roughness.\n"},
        {var->overland_opts->manning_n_given != 0, "Uniform overland roughness.\n"},
        {soil_view(var)->moisture != 0, "Distributed initial soil moisture.\n"},
        {chan_view(var)->lakes_present != 0, "Lakes were simulated.\n"},
        {var->overland_opts->reten_depth != 0, "Spatially varied retention.\n"},
        {var->overland_opts->retention_given != 0, "Uniform retention depth.\n"},
        {input_view(var)->inf_redist != 0, "Infiltration with redistribution.\n"},
        {input_view(var)->green_ampt != 0, "Green & Ampt infiltration.\n"},
        {input_view(var)->inf_richards != 0, "Infiltration by Richards Eq.\n"},
        {input_view(var)->inf_layered_soil != 0, "G&A Infiltration through layered soils.\n"},
        {erosion, "Overland soil erosion.\n"},
        {input_view(var)->chan_sed_routing != 0,
         "Sediment transport in channels using Yang's eqn. for sand.\n"},
        {var->soil_opts->sacramento != 0,
         "Base flow using the Sacramento Soil Moisture Accounting Model.\n"},
    };
    for (const flagged_line& l : processes)
        if (l.on) out("%s", l.text);
    // The map header uses map_interval, whereas the file list below uses hyd_interval.
    out("\n THE FOLLOWING OUTPUT MAPS WERE WRITTEN EVERY %d TIMESTEP(S):\n", var->map_interval);
    const flagged_line maps[] = {
        {input_view(var)->map_type != 0, "Floating point GRASS output maps were written.\n"},
        {var->output_opts->surf_moist != 0, "Soil surface moisture maps were output.\n"},
        {var->output->rate_of_infil != 0, "Infiltration rate maps were output.\n"},
        {input_view(var)->qrz_maps != 0, "ASCII QRZ maps of:\n"},
        {input_view(var)->qrz_binary_maps != 0, "BINARY QRZ maps of:\n"},
        {var->output_opts->depth != 0, "     overland flow depth.\n"},
        {var->output_opts->discharge != 0, "     discharge.\n"},
        {var->output->chan_discharge != 0, "     discharge in channels.\n"},
        {var->output_opts->dis_rain != 0, "     distributed rainfall rate.\n"},
        {var->output_opts->inf_depth != 0, "     distributed infiltration depth.\n"},
        {var->output->rate_of_infil != 0, "     distributed infiltration rate.\n"},
        {var->output_opts->surf_moist != 0, "     distributed surface moisture.\n"},
        {var->output_opts->gw_recharge_cum != 0, "     groundwater recharge cumulative.\n"},
        {var->output_opts->gw_recharge_inc != 0, "     groundwater recharge incremental.\n"},
        {var->output_opts->chan_depth != 0, "     channel depth.\n"},
        {var->output->chan_discharge != 0, "     channel discharge.\n"},
        {input_view(var)->sed_flags.net_sed_volume != 0,
         "     net volume of erosion/deposition.\n"},
        {input_view(var)->sed_flags.vol_sed_susp != 0, "     suspended sediment volume.\n"},
        {input_view(var)->sed_flags.max_sed_flux != 0, "     sediment flux.\n"},
        {var->output_opts->chan_sed_flux != 0, "      channel sediment flux.\n"},
    };
    for (const flagged_line& l : maps)
        if (l.on) out("%s", l.text);
    out("\n THE FOLLOWING ASCII OUTPUT FILES WERE WRITTEN TO EVERY %d TIMESTEP(S):\n",
        var->hyd_interval);
    // The outlet hydrograph entry is always listed, because its flag is fixed true.
    const flagged_line files[] = {
        {true, "     hydrograph at the catchment outlet.\n"},
        {var->output_opts->in_hyd_location != 0, "     hydrographs at selected locations.\n"},
        {erosion, "     sediment outflow at the catchment outlet.\n"},
        {input_view(var)->in_sed_loc != 0, "     sediment hydrographs at selected locations.\n"},
        {var->subsurface_opts->superlink_junc_flow != 0,
         "Flows to/from selected superjunctions.\n"},
        {var->subsurface_opts->superlink_node_flow != 0,
         "Flows to/from selected superlink nodes.\n"},
        {var->subsurface_opts->in_gwflux_location != 0, "Stream/groundwater exchange fluxes.\n"},
    };
    for (const flagged_line& l : files)
        if (l.on) out("%s", l.text);
}

} // namespace

// Forwards the variable arguments to vfprintf. A null fp makes every call a no-op, which is how a
// missing summary stream silences the report.
void report_out::operator()(const char* format, ...) const {
    if (fp == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(fp, format, args);
    va_end(args);
}

// Writes the label and a space, fill characters out to column, then enough spaces that the value's
// decimal point lands at position column+width+1, then the value and 1+extra_newlines newlines.
// For example, label "abc", column 10, width 6 and "%.2f" of 3.14159 give text "3.14" with p=1 and
// pad=5, so the output is "abc " plus 6 fills, 6 spaces, then "3.14", placing the point at
// position 17.
void fprintline(FILE* fp, const char* label, double value, int column, const char* format,
                char fill, int width, int extra_newlines) {
    if (fp == nullptr) return;
    char text[512];
    // snprintf cuts text longer than 511 characters, so a very long result is truncated rather
    // than overflowing.
    std::snprintf(text, sizeof text, format, value);
    const char* point = std::strchr(text, '.');
    // A value without a point (not a finite number) is aligned as if its point ended it.
    const int p =
        point != nullptr ? static_cast<int>(point - text) : static_cast<int>(std::strlen(text));
    int pad = width - p;
    // When the integer part is wider than width, pad is clamped to 0 and the value is pushed right
    // instead of aligned.
    if (pad < 0) pad = 0;
    std::fprintf(fp, "%s ", label);
    // A label of column characters or more gives zero or fewer fills, so none are written.
    const int fills = column - static_cast<int>(std::strlen(label)) - 1;
    for (int i = 0; i < fills; ++i)
        std::fputc(fill, fp);
    for (int i = 0; i < pad + 1; ++i)
        std::fputc(' ', fp);
    std::fputs(text, fp);
    // extra_newlines of 0 or below gives one newline, and 2 gives three.
    const int ends = extra_newlines > 0 ? extra_newlines + 1 : 1;
    for (int i = 0; i < ends; ++i)
        std::fputc('\n', fp);
}

void run_report(const main_var_struct* var) {
    // Every section shares this one report_out, so all of them write to the same stream in call
    // order.
    const report_out out{summary_stream()};
    event_header(var, out);
    rain_and_peak(var, out);
    water_volumes(var, out);
    mass_balance(var, out);
    richards_block(var, out);
    groundwater_block(var, out);
    out("\n");
    // The constituent and sediment summaries take only var and run between the groundwater block
    // and the warnings.
    report_constituent_summaries(var);
    report_sediment_summaries(var);
    warnings(var, out);
    inputs_and_outputs(var, out);
}
