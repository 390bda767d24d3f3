/*
 * Opens the run's optional output series, each function covering one group of files and opening
 * only those whose switches are set. Within a function the openings run in order, and the first
 * failure returns at once, leaving the rest of that group unopened. Plain outputs go through
 * open_option_file. Location series go through open_coded, which on failure fills errptr's name
 * and file with texts chosen by the caller and raises a code of the caller's choice.
 */
#include "output/open_outputs.h"

#include <string>

#include "channel/channel_options.h"
#include "channel/channel_view.h"
#include "forcing/forcing_options.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "input/options.h"
#include "output/output_options.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "output/output_state.h"
#include "subsurface/subsurface_options.h"

namespace {

// Opens an output whose failure has a code of its own: the message prints `err_name` and
// `err_file`, taken before the name loses its quotes. False when the run must stop.
template <class Name>
bool open_coded(gFILE& f, Name& name, int code, const std::string& err_name,
                const std::string& err_file) {
    // err_name and err_file come from the caller, so the message can name a different file from
    // the one being opened, such as the input location list.
    if (f.open(name, "w")) return true;
    errptr.name = err_name;
    errptr.file = err_file;
    raise_error(code);
    return false;
}
// The same for a name held in an option group (the texts are copies: the name loses its quotes).
bool open_coded(gFILE& f, std::string& name, int code, const std::string err_name,
                const std::string err_file) {
    // Chosen over the template when name is a std::string, since a non-template exact match wins;
    // the copied texts keep the name as it stood before the opening could alter it.
    if (f.open(name, "w")) return true;
    errptr.name = err_name;
    errptr.file = err_file;
    raise_error(code);
    return false;
}

} // namespace

void output_open_hydrographs(const main_var_struct* var) {
    output_options& o = *var->output_opts;
    output_state& out = *var->output;
    // The outlet hydrograph opens first; if it fails, no overland series is attempted.
    if (!open_option_file(out.outlet_hydro_fp, o.outlet_hydro_file, "w", "output hydrograph"))
        return;
    // Overland depths need their location list opened for reading before the depth output is
    // opened; either failure also skips the wse files.
    if (o.overland_depths &&
        (!open_option_file(out.overland_depth_location_fp, o.overland_depth_location_file, "r",
                           "overland depth locations") ||
         !open_option_file(out.overland_depths_fp, o.overland_depths_file, "w",
                           "overland depth output")))
        return;
    if (o.overland_wse) {
        // The wse output is opened only when its location list opened.
        if (open_option_file(out.overland_wse_location_fp, o.overland_wse_location_file, "r",
                             "overland wse locations"))
            open_option_file(out.overland_wse_fp, o.overland_wse_file, "w", "overland wse output");
    }
}

// The messages name a location list as input opened it, without its quotes.
void output_open_hyd_location_series(const main_var_struct* var) {
    // Only a switch of exactly 1 opens the series; the error names the output file and the input
    // location list it serves.
    output_options& out = *var->output_opts;
    // The message's name is taken before the opening takes the quotes off it.
    if (out.in_hyd_location == 1)
        open_coded(var->output->out_hyd_location_fp, out.out_hyd_location_file, ERR_HYD_LOCATION_OUT,
                   std::string(out.out_hyd_location_file), input_view(var)->in_hyd_location_file);
}

void output_open_gwflux_location_series(const main_var_struct* var) {
    const subsurface_options& o = *var->subsurface_opts;
    output_options& out = *var->output_opts;
    // Ground-water flux series share ERR_HYD_LOCATION_OUT and name the subsurface location list as
    // their input.
    if (o.in_gwflux_location == 1)
        open_coded(var->output->out_gwflux_location_fp, out.out_gwflux_location_file,
                   ERR_HYD_LOCATION_OUT, std::string(out.out_gwflux_location_file),
                   o.in_gwflux_location_file);
}

void output_open_cell_and_basin_series(const main_var_struct* var) {
    output_options& oo = *var->output_opts;
    output_state& out = *var->output;
    // The order is cell depth and discharge locations, runoff in mm per hour, basin rainfall, then
    // the six-digit hydrograph; a failure returns before the rest.
    if (oo.in_celldepdis_location == 1 &&
        !open_coded(out.out_celldepdis_location_fp, oo.out_celldepdis_location_file,
                    ERR_HYD_LOCATION_OUT, std::string(oo.out_celldepdis_location_file),
                    input_view(var)->in_celldepdis_location_file))
        return;
    if (oo.runoff_mmph == 1 && !open_option_file(out.runoff_mmph_fp, oo.runoff_mmph_file, "w",
                                                 "optional runoff hydrograph in mm per hour"))
        return;
    const forcing_options& fo = *var->forcing_opts;
    // The file opening takes the quotes off a copy: nothing reads the name again.
    std::string rainfall = fo.rainfall_mmph_file;
    if (fo.rainfall_mmph == 1 &&
        !open_option_file(out.rainfall_mmph_fp, rainfall, "w",
                          "optional basin-average rainfall in mm per hour"))
        return;
    if (oo.sig_outlet_hydro == 1)
        open_option_file(out.sig_outlet_hydro_fp, oo.sig_outlet_hydro_file, "w",
                         "optional 6 digit hydrograph");
}

void output_open_junction_series(const main_var_struct* var) {
    const subsurface_options& so = *var->subsurface_opts;
    // The file opening takes the quotes off a copy: nothing reads the name again.
    std::string flows = so.superlink_junc_flow_file;
    // err_name is the flow file's name as held in the options, and err_file is the junction
    // location list.
    if (so.superlink_junc_flow == 1)
        open_coded(var->output->superlink_junc_flow_fp, flows, ERR_HYD_LOCATION_OUT,
                   so.superlink_junc_flow_file, so.superlink_junc_location_file);
}

void output_open_node_and_location_series(const main_var_struct* var) {
    output_state& out = *var->output;
    const subsurface_options& so = *var->subsurface_opts;
    // The file openings take the quotes off copies: nothing reads these names again.
    std::string node_flows = so.superlink_node_flow_file;
    // The order is node flows, lake output, then the depth, concentration and mass series; all
    // three quality series name the hydrograph location list as their input.
    if (so.superlink_node_flow == 1 &&
        !open_coded(out.superlink_node_flow_fp, node_flows, ERR_HYD_LOCATION_OUT,
                    so.superlink_node_flow_file, so.superlink_node_location_file))
        return;
    std::string lake_output = var->channel_opts->lake_output_file;
    if (var->channel_opts->lake_output == 1 &&
        !open_option_file(out.lake_output_fp, lake_output, "w", "lake output"))
        return;
    const quality_options& qo = *var->quality_opts;
    const std::string& hyd_locations = input_view(var)->in_hyd_location_file;
    std::string depths = qo.out_dep_location_file;
    if (qo.out_dep_location == 1 &&
        !open_coded(out.out_dep_location_fp, depths, ERR_DEP_LOCATION_OUT, qo.out_dep_location_file,
                    hyd_locations))
        return;
    std::string concentrations = qo.out_con_location_file;
    // The concentration and mass switches are read from quality's state, while the depth switch
    // above comes from its options.
    if (quality_view(var)->out_con_location == 1 &&
        !open_coded(out.out_con_location_fp, concentrations, ERR_CON_LOCATION_OUT,
                    qo.out_con_location_file, hyd_locations))
        return;
    std::string masses = qo.out_mass_location_file;
    if (quality_view(var)->out_mass_location == 1)
        open_coded(out.out_mass_location_fp, masses, ERR_CON_LOCATION_OUT,
                   qo.out_mass_location_file, hyd_locations);
}

void output_open_theta_location_series(const main_var_struct* var) {
    output_options& oo = *var->output_opts;
    // Returns when the switch is not 1 or the open succeeds, so only a failed open reaches the
    // error below.
    if (oo.in_theta_location != 1 ||
        var->output->out_theta_location_fp.open(oo.out_theta_location_file, "w"))
        return;
    // The message names the file as the name reads once its quotes are gone.
    errptr.name = input_view(var)->in_theta_location_file;
    // In the message, the output name is followed by the option name in parentheses.
    errptr.file = oo.out_theta_location_file + " (out_theta_location_file)";
    raise_error(ERR_THETA_LOCATION_OUT);
}

void output_open_chan_hotstart(const main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    // Hotstart depth and discharge files are opened only when the channel state asks for them.
    if (!ch.write_chan_hotstart) return;
    // The file opening takes the quotes off a copy: nothing reads these names again.
    std::string depth = ch.write_chan_hotstart_depth_file;
    std::string discharge = ch.write_chan_hotstart_discharge_file;
    // The discharge file is opened only after the depth file opened.
    if (open_option_file(var->output->write_chan_hotstart_depth_fp, depth, "w", "channel depth"))
        open_option_file(var->output->write_chan_hotstart_discharge_fp, discharge, "w",
                         "channel discharge");
}

void output_open_channel_series(const main_var_struct* var) {
    output_options& o = *var->output_opts;
    output_state& out = *var->output;
    // Depth, discharge, stage, velocity, flood stage and sediment flux each open only when their
    // switch is set, and a failure skips the ones after it.
    if (o.chan_depth &&
        !open_option_file(out.chan_depth_fp, o.chan_depth_file, "w", "output channel depth"))
        return;
    if (o.chan_discharge && !open_option_file(out.chan_discharge_fp, o.chan_discharge_file, "w",
                                              "output channel discharge"))
        return;
    if (o.chan_stage &&
        !open_option_file(out.chan_stage_fp, o.chan_stage_file, "w", "output channel stage"))
        return;
    if (o.chan_velocity && !open_option_file(out.chan_velocity_fp, o.chan_velocity_file, "w",
                                             "output channel velocity"))
        return;
    if (o.flood_stream) {
        std::string flood = o.flood_stream_file;
        if (!open_option_file(out.flood_stream_fp, flood, "w", "output flood stream stage")) return;
    }
    if (o.chan_sed_flux)
        open_option_file(out.chan_sed_flux_fp, o.chan_sed_flux_file, "w", "output stream_sed_flux");
}

void output_open_sewer_series(const main_var_struct* var) {
    const subsurface_options& o = *var->subsurface_opts;
    // Nothing opens unless storm sewers are on; head, tile and flow then each follow their own
    // switch, and a failure stops the later ones.
    if (!o.storm_sewer) return;
    output_state& out = *var->output;
    // The file openings take the quotes off copies: nothing reads these names again.
    std::string head = o.pipe_head_file;
    std::string tile = o.pipe_tile_file;
    std::string flow = o.pipe_flow_file;
    if (o.pipe_head && !open_option_file(out.pipe_head_fp, head, "w", "superlink head")) return;
    if (o.pipe_tile && !open_option_file(out.pipe_tile_fp, tile, "w", "superlink tile")) return;
    if (o.pipe_flow) open_option_file(out.pipe_flow_fp, flow, "w", "superlink flow");
}
