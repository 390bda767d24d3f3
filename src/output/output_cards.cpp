#include "output/output_cards.h"

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/map_output.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

template <> inline output_options& dq_record_of<output_options>(dq_records& r) {
    return *static_cast<output_options*>(r.group[dq_group_output]);
}
template <> inline q8_options& dq_record_of<q8_options>(dq_records& r) {
    return dq_record_of<output_options>(r).q8;
}

namespace {

using namespace dq_build;

#define OUT(m) dq_member<&output_options::m>(#m)
#define Q8(m) dq_member<&q8_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, OUT(x##_file), OUT(x))

constexpr dq_card CARDS[] = {
    // hydrographs, location series and flood maxima (SUMMARY and RAINFALL_MMPH are input's
    // cards; OUT_WELL_LOCATION, IN_GWFLUX_LOCATION and the sewer location lists are subsurface's)
    FILE_FLAG("sig_outlet_hydro", sig_outlet_hydro),
    FILE_FLAG("qrz_hydro", qrz_hydro),
    FILE_FLAG("runoff_mmph", runoff_mmph),
    FILE_FLAG("overland_depths", overland_depths),
    FILE_FLAG("overland_wse", overland_wse),
    FILE_FLAG("fyssi", fyssi),
    FILE_FLAG("daily_output", daily_output),
    FILE_FLAG("write_ov_hotstart", write_ov_hotstart),
    FILE_FLAG("write_sm_hotstart", write_sm_hotstart),
    FILE_FLAG("in_hyd_location", in_hyd_location),
    FILE_FLAG("in_celldepdis_location", in_celldepdis_location),
    FILE_FLAG("in_theta_location", in_theta_location),
    FILE_FLAG("flood_grid", flood_grid),
    FILE_FLAG("flood_stream", flood_stream),
    file("outlet_hydro", OUT(outlet_hydro_file)),
    file("cell_hydro", OUT(cell_hydro_file)),
    file("out_hyd_location", OUT(out_hyd_location_file)),
    file("out_gwflux_location", OUT(out_gwflux_location_file)),
    file("out_celldepdis_location", OUT(out_celldepdis_location_file)),
    file("out_theta_location", OUT(out_theta_location_file)),
    file("overland_depth_location", OUT(overland_depth_location_file)),
    file("overland_wse_location", OUT(overland_wse_location_file)),

    // map and link output (MAP_TYPE, MAP_FREQ and HYD_FREQ are the job record's, input's cards)
    FILE_FLAG("depth", depth),
    FILE_FLAG("inf_depth", inf_depth),
    FILE_FLAG("surf_moist", surf_moist),
    FILE_FLAG("rate_of_infil", rate_of_infil),
    FILE_FLAG("dis_rain", dis_rain),
    FILE_FLAG("gw_recharge_cum", gw_recharge_cum),
    FILE_FLAG("gw_recharge_inc", gw_recharge_inc),
    FILE_FLAG("discharge", discharge),
    FILE_FLAG("chan_depth", chan_depth),
    FILE_FLAG("chan_discharge", chan_discharge),
    FILE_FLAG("chan_stage", chan_stage),
    FILE_FLAG("chan_velocity", chan_velocity),
    FILE_FLAG("chan_sed_flux", chan_sed_flux),
    flag("include_channel_depth", OUT(include_channel_depth)),

    // X11 plot window
    flag("xwindows", OUT(xwindows)),
    flag("xrain", OUT(xrain)),
    flag("xgwrecharge", OUT(xgwrecharge)),
    flag("xdepth", OUT(xdepth)),
    flag("xinfdep", OUT(xinfdep)),
    flag("xsurf", OUT(xsurf)),
    flag("xchan", OUT(xchan)),
    flag("xbig", OUT(xbig)),
    number("x_freq", OUT(x_freq)),
    number("xwin_width", OUT(xwin_width)),
    number("xwin_height", OUT(xwin_height)),

    // the channel's extremes on the screen
    flag("stream_info", OUT(stream_info)),

    // reservoir-model flux files
    file("q8_input", Q8(q8_input_file), Q8(q8_input)),
    flag("q8_fluxes", Q8(q8_fluxes)),
    file("q8_nodes_to_segs", Q8(q8_nodes_to_segs_file)),
    file("q8_segment_map", Q8(q8_segment_map_file)),
    file("q8_segment_fluxes", Q8(q8_segment_fluxes_file)),

    // TALF data files
    file("talf_file", OUT(talf_file)),
    file("talf_base_grid", OUT(talf_base_grid_file)),
    file("talf_base_stream", OUT(talf_base_stream_file)),
    file("talf_datasetgroup", OUT(talf_datasetgroup_file)),
    number("talf_compression", OUT(talf_compression)),
};

#undef OUT
#undef Q8
#undef FILE_FLAG

constexpr dq_card_section SECTION{dq_group_output, CARDS, dq_reset_group<output_options>,
                                  [](main_var_struct* var) { output_derive_switches(var); }};

// Processes whose per-cell arrays outputs read.
bool infiltration(const main_var_struct* var) {
    return input_view(var)->green_ampt != 0 || input_view(var)->inf_redist != 0 ||
           input_view(var)->inf_layered_soil != 0 || input_view(var)->inf_richards != 0;
}
bool long_term(const main_var_struct* var) {
    return var->long_term != 0;
}
// Groundwater heads are kept (read and stepped) only under a water table; other runs hold a
// zeroed work array that no inset model should take for heads.
bool water_table(const main_var_struct* var) {
    return var->subsurface_opts->water_table != 0;
}
// The channel discharges exist with explicit channel routing.
bool channel_routing(const main_var_struct* var) {
    return input_view(var)->chan_explic != 0;
}
// The groundwater-head array exists with Richards infiltration, a water table, stream losses
// and channel constituent or sediment transport.
bool groundwater_head(const main_var_struct* var) {
    return input_view(var)->inf_richards != 0 || var->subsurface_opts->water_table != 0 ||
           chan_view(var)->stream_loss != 0 || quality_view(var)->chan_con_trans != 0 ||
           input_view(var)->chan_sed_routing != 0;
}

// Channel constituents exist only in a routed channel network.
bool channel_constituents(const main_var_struct* var) {
    return quality_view(var)->chan_con_trans != 0 && input_view(var)->chan_explic != 0;
}

// Overland constituents: the card, or the sediment scheme that carries its classes as
// constituents (its reader switches the transport on later in the start-up).
bool overland_constituents(const main_var_struct* var) {
    return quality_view(var)->ov_con_trans != 0 ||
           (var->quality_opts->soil_erosion_given != 0 && var->quality_opts->soil_erosion >= 10);
}

// An output card, its switch, and the process that allocates what it reads.
struct output_card_need {
    const char* card;
    bool (*on)(const main_var_struct*);
    bool (*process)(const main_var_struct*);
    const char* process_name;
};

const output_card_need kNeeds[] = {
    {"INF_DEPTH", [](const main_var_struct* var) { return var->output_opts->inf_depth != 0; },
     infiltration, output_msg::kNeedsInfiltration},
    {"RATE_OF_INFIL",
     [](const main_var_struct* var) { return var->output->rate_of_infil != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"SURF_MOIST", [](const main_var_struct* var) { return var->output_opts->surf_moist != 0; },
     infiltration, output_msg::kNeedsInfiltration},
    {"GW_RECHARGE_CUM",
     [](const main_var_struct* var) { return var->output_opts->gw_recharge_cum != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"GW_RECHARGE_INC",
     [](const main_var_struct* var) { return var->output_opts->gw_recharge_inc != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"IN_THETA_LOCATION",
     [](const main_var_struct* var) { return var->output_opts->in_theta_location != 0; },
     infiltration, output_msg::kNeedsInfiltration},
    {"WRITE_SM_HOTSTART",
     [](const main_var_struct* var) { return var->output_opts->write_sm_hotstart != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"GW_OUTPUT", [](const main_var_struct* var) { return subsurface_view(var)->gw_output != 0; },
     groundwater_head, output_msg::kNeedsWaterTable},
    {"SNOW_SWE_FILE",
     [](const main_var_struct* var) { return var->snow_opts->snow_swe_file_given != 0; }, long_term,
     output_msg::kNeedsLongTerm},
    {"SNOW_SD_FILE",
     [](const main_var_struct* var) { return var->snow_opts->snow_sd_file_given != 0; }, long_term,
     output_msg::kNeedsLongTerm},
    {"SNOW_TEMP", [](const main_var_struct* var) { return var->snow_opts->snow_temp != 0; },
     long_term, output_msg::kNeedsLongTerm},
    {"XYBDYOUTPUT_GWHEAD",
     [](const main_var_struct* var) { return var->options->xy_out.gw_output_file[0] != '\0'; },
     water_table, output_msg::kNeedsWaterTable},
    {"XYBDYOUTPUT_STFLOW",
     [](const main_var_struct* var) { return var->options->xy_out.st_output_file[0] != '\0'; },
     channel_routing, output_msg::kNeedsChannel},
    {"OV_CON_MAP", [](const main_var_struct* var) { return var->quality_opts->ov_con_map != 0; },
     overland_constituents, output_msg::kNeedsOvConTrans},
    {"OUT_CON_LOCATION",
     [](const main_var_struct* var) { return quality_view(var)->out_con_location != 0; },
     channel_constituents, output_msg::kNeedsChanConTrans},
    {"OUT_MASS_LOCATION",
     [](const main_var_struct* var) { return quality_view(var)->out_mass_location != 0; },
     channel_constituents, output_msg::kNeedsChanConTrans},
};

} // namespace

const dq_card_section& output_card_section() {
    return SECTION;
}

void output_derive_switches(const main_var_struct* var) {
    const output_options& o = *var->output_opts;
    output_state& out = *var->output;
    // Infiltration rates exist only with an infiltration method.
    out.rate_of_infil = (var->job->infil_method != 0) ? o.rate_of_infil : 0;
    // Channel discharges are routed only by the explicit scheme (CHAN_EXPLIC, DIFFUSIVE_WAVE).
    out.chan_discharge = (var->job->chan_method == 3) ? o.chan_discharge : 0;
    out.x_freq = o.x_freq;
    out.xinfdep = o.xinfdep;
    out.xchan = o.xchan;
    out.xsurf = o.xsurf;
    out.xwin_width = o.xwin_width;
    out.xwin_height = o.xwin_height;
}

bool output_check_plot_window(const main_var_struct* var) {
    const output_options& o = *var->output_opts;
    if (o.xwindows != 1) return 1;
    output_state& out = *var->output;
    const input_state& in = *input_view(var);
    if (!o.xrain && !o.xdepth && !out.xinfdep) return raise_refusal(ERR_XWIN_NOTHING_TO_PLOT);
    if (out.xchan && !in.chan_explic) {
        out.xchan = 0;
        raise_warning(ERR_WARN_XWIN_CHAN_DEPTH);
    }
    // The plot step divides the step index by it; a lone X_FREQ reads 0.
    if (out.x_freq < 1) return raise_refusal(ERR_XWIN_FREQ);
    if (out.xinfdep && !in.green_ampt && !in.inf_redist) {
        out.xinfdep = 0;
        raise_warning(ERR_WARN_XWIN_INFDEP);
    }
    if (out.xsurf && !in.green_ampt && !in.inf_redist && !in.inf_richards) {
        out.xsurf = 0;
        raise_warning(ERR_WARN_XWIN_SURF);
    }
    if (out.xsurf && out.xinfdep) return raise_refusal(ERR_XWIN_INFDEP_AND_SURF);
    if (out.xwin_width < 750 || out.xwin_height < 500) return raise_refusal(ERR_XWIN_SIZE);
    return 1;
}

int main_check_output_cards(const main_var_struct* var) {
    int refused = 0;
    for (const output_card_need& n : kNeeds) {
        if (!n.on(var) || n.process(var)) continue;
        std::printf(output_msg::kCardRefused, n.card, n.process_name);
        ++refused;
    }
    // Maps and the files of the run's end are first written long after the start: a folder
    // that is not there would stop the run at its first map, or lose the file at its end.
    refused += map_check_grid_folders(var);
    const output_options& o = *var->output_opts;
    const quality_options& qo = *var->quality_opts;
    const struct {
        int on;
        const char* card;
        const std::string& file;
    } end_files[] = {{o.write_ov_hotstart, "WRITE_OV_HOTSTART", o.write_ov_hotstart_file},
                     {o.write_sm_hotstart, "WRITE_SM_HOTSTART", o.write_sm_hotstart_file},
                     {o.qrz_hydro, "QRZ_HYDRO", o.qrz_hydro_file},
                     {o.fyssi, "FYSSI", o.fyssi_file},
                     {qo.adjust_elev, "ADJUST_ELEV", qo.adjust_elev_file}};
    for (const auto& f : end_files) {
        if (!f.on) continue;
        const size_t slash = f.file.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : f.file.substr(0, slash);
        if (WriteFolderExists(folder)) continue;
        std::printf(output_msg::kFileFolderMissing, folder.c_str(), f.card, f.file.c_str());
        ++refused;
    }
    // Each refused card wrote its own line.
    if (refused > 0) raise_error(ERR_STOP);
    return refused;
}
