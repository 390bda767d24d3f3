/*
 * Compares the run's files before any is opened: every file the run will write, resolved as its
 * opening would resolve it, against every file it reads and against every other file it writes.
 * written_files lists the outputs under the settings that enable them, keeping a grid-map output
 * as a folder plus a name stem. read_files resolves the names from run_input_files, which walks
 * the card catalogue and leaves out the cards in kWriteCards. same_target matches two plain paths
 * by equality and matches a plain path against a grid output by folder and name pattern.
 * main_check_file_clashes prints one line for each clash and raises a stop once at the end if any
 * were found.
 */
#include "run/file_clashes.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

#include "calibration/analyzers.h"
#include "calibration/calibration_options.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/readprj.h"
#include "output/map_output.h"
#include "output/output_options.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "run/run_messages.h"
#include "run/tpx_options.h"
#include "snow/snow_options.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

namespace fs = std::filesystem;

// Cards whose file the run writes (or a folder it writes into): every other card that names a
// file names one the run reads. The folder cards name no file.
const std::set<std::string_view> kWriteCards = {"summary",
                                                "outlet_hydro",
                                                "overland_depths",
                                                "overland_wse",
                                                "out_hyd_location",
                                                "out_gwflux_location",
                                                "out_celldepdis_location",
                                                "out_theta_location",
                                                "runoff_mmph",
                                                "rainfall_mmph",
                                                "sig_outlet_hydro",
                                                "superlink_junc_flow",
                                                "superlink_node_flow",
                                                "lake_output",
                                                "out_dep_location",
                                                "out_con_location",
                                                "out_mass_location",
                                                "write_chan_hotstart",
                                                "explic_backwater",
                                                "chan_depth",
                                                "chan_discharge",
                                                "chan_stage",
                                                "chan_velocity",
                                                "flood_stream",
                                                "chan_sed_flux",
                                                "pipe_head",
                                                "pipe_tile",
                                                "pipe_flow",
                                                "gw_well_level",
                                                "out_gipl_temp",
                                                "depth",
                                                "inf_depth",
                                                "surf_moist",
                                                "rate_of_infil",
                                                "dis_rain",
                                                "gw_recharge_cum",
                                                "gw_recharge_inc",
                                                "discharge",
                                                "gw_output",
                                                "max_sed_flux",
                                                "net_sed_volume",
                                                "vol_sed_susp",
                                                "ov_con_map",
                                                "flood_grid",
                                                "snow_swe_file",
                                                "snow_sd_file",
                                                "snow_temp",
                                                "write_ov_hotstart",
                                                "write_sm_hotstart",
                                                "qrz_hydro",
                                                "fyssi",
                                                "adjust_elev",
                                                "outlet_sed_flux",
                                                "out_sed_loc",
                                                "outlet_sed_tss",
                                                "out_tss_loc",
                                                "drain_output",
                                                "total_ov_n",
                                                "total_ov_p",
                                                "total_chan_n",
                                                "total_chan_kn",
                                                "total_chan_p",
                                                "q8_input",
                                                "q8_segment_fluxes",
                                                "daily_output",
                                                "cell_hydro",
                                                "dis_profile_out",
                                                "wat_surf_profile_out",
                                                "optimize",
                                                "project_folder",
                                                "project_path"};

// An input that its output of the same name replaces only after the run has read and closed
// it: the hot starts a run continues from and leaves for the next, and the land-management
// maps, each read before the run writes it for the co-model or after (its reading back).
constexpr std::pair<const char*, const char*> kReadThenWritten[] = {
    {"OV_INIT_DEPTH", "WRITE_OV_HOTSTART"},    {"READ_OV_HOTSTART", "WRITE_OV_HOTSTART"},
    {"READ_SM_HOTSTART", "WRITE_SM_HOTSTART"}, {"WATER_TABLE", "hotstart_file"},
    {"MOIST_FROM_BRUK", "MOIST_TO_BRUK"},      {"ROUGH_FROM_BRUK", "ROUGH_TO_BRUK"},
    {"KSAT_FROM_BRUK", "KSAT_TO_BRUK"}};

// A file of the run, resolved.
struct file_use {
    // The card word as the messages give it. Written files carry one upper-case card or a
    // lower-case fixed name. An input named by several cards carries them all, joined by '/'.
    std::string card;
    std::string name;
    fs::path path;         // the file; for grid files, their folder
    // Empty for a plain file; same_target uses this emptiness to tell grids from plain files.
    std::string grid_stem; // grid files: what each name begins with
};

// Catalogue words are raised to upper case so they match kReadThenWritten and read as card names
// in messages. The cast to unsigned char keeps std::toupper defined for bytes above 127.
std::string upper(std::string word) {
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// std::filesystem::weakly_canonical resolves '.', '..' and links for the part of the path that
// exists, so a file that does not yet exist still resolves. If absolute fails, the name comes back
// unchanged; if weakly_canonical fails, the lexically normalised absolute path comes back. So
// "out/../a.txt" and "a.txt" in one working folder compare equal.
fs::path canonical_path(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) return fs::path(path);
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

// True when `card`, one card word or several joined by '/', holds `word`.
bool names_card(const std::string& card, const char* word) {
    // Each '/'-separated segment must equal `word` in full. For "READ_OV_HOTSTART/OV_INIT_DEPTH"
    // and "OV_INIT_DEPTH", the first segment fails, `at` moves to 17, the last segment matches and
    // the function returns true. "OV_INIT" would not match either segment.
    size_t at = 0;
    while (at <= card.size()) {
        const size_t end = card.find('/', at);
        const size_t stop = end == std::string::npos ? card.size() : end;
        if (card.compare(at, stop - at, word) == 0) return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// The read card may be a joined card, so names_card checks it segment by segment; written cards
// are single words and are compared whole.
bool read_then_written(const std::string& read_card, const std::string& written_card) {
    for (const auto& [read, written] : kReadThenWritten)
        if (names_card(read_card, read) && written_card == written) return true;
    return false;
}

// True when grid file `file` of the folder and stem of `grid` could be one of its files: the
// stem, four or more digits and ".asc".
bool grid_file_of(const file_use& grid, const fs::path& file) {
    // Both sides are canonical paths, so the file must sit directly in the grid's folder, not in a
    // subfolder.
    if (file.parent_path() != grid.path) return false;
    const std::string name = file.filename().string();
    const std::string& stem = grid.grid_stem;
    // The size test also ensures the tail has at least 8 characters, so the ".asc" comparison
    // below cannot start before the tail. For stem "depth", "depth0012.asc" gives tail "0012.asc"
    // and passes, while "depth12.asc" is refused here.
    if (name.compare(0, stem.size(), stem) != 0 || name.size() < stem.size() + 8) return false;
    const std::string tail = name.substr(stem.size());
    if (tail.compare(tail.size() - 4, 4, ".asc") != 0) return false;
    // Every character of the tail before ".asc" must be a digit.
    for (size_t i = 0; i + 4 < tail.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(tail[i]))) return false;
    return tail.size() >= 8;
}

// Two plain files match by path, and two grids match when folder and stem are equal. In a mixed
// pair, the plain file is tested against the grid's naming pattern, so one input
// "maps/depth0003.asc" clashes with a grid output of stem "depth" in "maps".
bool same_target(const file_use& a, const file_use& b) {
    if (a.grid_stem.empty() && b.grid_stem.empty()) return a.path == b.path;
    if (!a.grid_stem.empty() && !b.grid_stem.empty())
        return a.path == b.path && a.grid_stem == b.grid_stem;
    return a.grid_stem.empty() ? grid_file_of(b, a.path) : grid_file_of(a, b.path);
}

// The files the run writes, in the order it opens them.
std::vector<file_use> written_files(main_var_struct* var) {
    // add drops empty names, so an unset option adds nothing. It resolves with ResolvedFileName's
    // flag set to true, where read_files passes false.
    std::vector<file_use> files;
    auto add = [&files](const char* card, const std::string& name) {
        if (name.empty()) return;
        files.push_back({card, name, canonical_path(ResolvedFileName(name, true)), ""});
    };
    const dunveloptions& opt = *var->options;
    const input_state& in = *var->input;
    const output_options& o = *var->output_opts;
    const subsurface_options& so = *var->subsurface_opts;
    const quality_options& qo = *var->quality_opts;
    const channel_state& ch = *var->chan;
    const snow_options& sn = *var->snow_opts;

    // Lower-case fixed card names such as "maskmap" make who() report the file as one the run
    // names itself.
    add("maskmap", "maskmap");
    add("SUMMARY", opt.summary_file);
    add("OUTLET_HYDRO", o.outlet_hydro_file);
    if (o.overland_depths) add("OVERLAND_DEPTHS", o.overland_depths_file);
    if (o.overland_wse) add("OVERLAND_WSE", o.overland_wse_file);
    // evap_out is written only when one of layered soil, Richards or redistribution is on, and
    // Richards or soil moisture accounting is also on.
    if ((in.inf_layered_soil == 1 || in.inf_richards == 1 || in.inf_redist == 1) &&
        (in.inf_richards || in.sm_accounting))
        add("evap_out", "evap_out");
    if (sn.permafrost_gipl == 1 || sn.multi_layer_infil_gipl == 1)
        add("OUT_GIPL_TEMP", sn.out_gipl_temp_file);
    if (var->subsurface->gw_simulation == 1 && var->subsurface->gw_well_level)
        add("GW_WELL_LEVEL", var->subsurface->gw_well_level_file);
    // Both hot-start files share one card, so the output-pair check never compares them with each
    // other.
    if (ch.write_chan_hotstart) {
        add("WRITE_CHAN_HOTSTART", ch.write_chan_hotstart_depth_file);
        add("WRITE_CHAN_HOTSTART", ch.write_chan_hotstart_discharge_file);
    }
    if (in.in_hyd_location == 1) add("OUT_HYD_LOCATION", o.out_hyd_location_file);
    if (so.in_gwflux_location == 1) add("OUT_GWFLUX_LOCATION", o.out_gwflux_location_file);
    if (in.in_celldepdis_location == 1)
        add("OUT_CELLDEPDIS_LOCATION", o.out_celldepdis_location_file);
    if (o.runoff_mmph == 1) add("RUNOFF_MMPH", o.runoff_mmph_file);
    if (var->forcing_opts->rainfall_mmph == 1)
        add("RAINFALL_MMPH", var->forcing_opts->rainfall_mmph_file);
    if (o.sig_outlet_hydro == 1) add("SIG_OUTLET_HYDRO", o.sig_outlet_hydro_file);
    if (so.superlink_junc_flow == 1) add("SUPERLINK_JUNC_FLOW", so.superlink_junc_flow_file);
    if (so.superlink_node_flow == 1) add("SUPERLINK_NODE_FLOW", so.superlink_node_flow_file);
    if (var->channel_opts->lake_output == 1)
        add("LAKE_OUTPUT", var->channel_opts->lake_output_file);
    if (qo.out_dep_location == 1) add("OUT_DEP_LOCATION", qo.out_dep_location_file);
    if (var->quality->out_con_location == 1) add("OUT_CON_LOCATION", qo.out_con_location_file);
    if (var->quality->out_mass_location == 1) add("OUT_MASS_LOCATION", qo.out_mass_location_file);
    if (o.in_theta_location == 1) add("OUT_THETA_LOCATION", o.out_theta_location_file);
    if (o.chan_depth) add("CHAN_DEPTH", o.chan_depth_file);
    if (o.chan_discharge) add("CHAN_DISCHARGE", o.chan_discharge_file);
    if (o.chan_stage) add("CHAN_STAGE", o.chan_stage_file);
    if (o.chan_velocity) add("CHAN_VELOCITY", o.chan_velocity_file);
    if (o.flood_stream) add("FLOOD_STREAM", o.flood_stream_file);
    if (o.chan_sed_flux) add("CHAN_SED_FLUX", o.chan_sed_flux_file);
    if (so.storm_sewer) {
        if (so.pipe_head) add("PIPE_HEAD", so.pipe_head_file);
        if (so.pipe_tile) add("PIPE_TILE", so.pipe_tile_file);
        if (so.pipe_flow) add("PIPE_FLOW", so.pipe_flow_file);
    }
    // Sediment outputs need erosion on; the location series also need location input and channel
    // sediment routing.
    if (var->input->sed_flags.soil_erosion != 0) {
        add("OUTLET_SED_FLUX", qo.outlet_sed_flux_file);
        if (qo.outlet_sed_tss == 1) add("OUTLET_SED_TSS", qo.outlet_sed_tss_file);
        if (in.in_sed_loc == 1 && in.chan_sed_routing == 1) {
            add("OUT_SED_LOC", qo.out_sed_loc_file);
            if (qo.out_tss_loc == 1) add("OUT_TSS_LOC", qo.out_tss_loc_file);
        }
    }
    if (so.storm_drain != 0 && so.drain_output == 1) add("DRAIN_OUTPUT", so.drain_output_file);
    // These are added unconditionally; add drops them when their names are empty.
    add("XYBDYOUTPUT_OVDEP", opt.xy_out.ov_output_file);
    add("XYBDYOUTPUT_GWHEAD", opt.xy_out.gw_output_file);
    add("XYBDYOUTPUT_STFLOW", opt.xy_out.st_output_file);
    for (const map_output_file& m : map_output_files(var)) {
        if (m.grid_stem.empty()) {
            add(m.card, m.name);
            continue;
        }
        // Grid files go where a file named into the folder goes.
        std::string folder = m.name;
        // The slash makes the stem a file name inside the folder. An empty folder stays empty, so
        // the first file resolves wherever a bare name would.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        // A first file, "<folder>/<stem>0001.asc", is resolved so the folder goes where an opened
        // grid file would go; for "maps" and "depth" the entry keeps the canonical "maps" folder
        // and the stem "depth".
        const fs::path one =
            canonical_path(ResolvedFileName(folder + m.grid_stem + "0001.asc", true));
        files.push_back({m.card, m.name, one.parent_path(), m.grid_stem});
    }
    // The report file names come from the analyzers file itself.
    if (var->calibration_opts->analyzers)
        for (const std::string& name :
             analyzer_report_files(var->calibration_opts->analyzers_file.c_str()))
            add("ANALYZERS", name);
    if (opt.tpx && var->tpx_opts->bruk) {
        const tpx_options& t = *var->tpx_opts;
        add("BRUK", var->bruk_share_file);
        if (t.moist_to_bruk == 1) add("MOIST_TO_BRUK", var->moist_to_bruk_file);
        if (t.rough_to_bruk == 1) add("ROUGH_TO_BRUK", var->rough_to_bruk_file);
        if (t.ksat_to_bruk == 1) add("KSAT_TO_BRUK", var->ksat_to_bruk_file);
        if (t.poros_to_bruk == 1) add("POROS_TO_BRUK", var->poros_to_bruk_file);
    }
    // The files of the run's end.
    if (var->subsurface->gw_simulation) {
        // Fixed lower-case names; "hotstart_file" is paired with WATER_TABLE in kReadThenWritten,
        // so reading the water table from it is allowed.
        add("hotstart_file", "hotstart_file");
        add("satsource_file", "satsource_file");
    }
    if (var->quality->adjust_elev == 1) add("ADJUST_ELEV", qo.adjust_elev_file);
    if (o.qrz_hydro) add("QRZ_HYDRO", o.qrz_hydro_file);
    if (o.write_ov_hotstart) add("WRITE_OV_HOTSTART", o.write_ov_hotstart_file);
    if (o.write_sm_hotstart) add("WRITE_SM_HOTSTART", o.write_sm_hotstart_file);
    if (o.fyssi) add("FYSSI", o.fyssi_file);
    add("out_time.out", "out_time.out");
    return files;
}

// Inputs carry no grid stem, so each is compared as a plain path; the other names are resolved
// with ResolvedFileName's flag set to false.
std::vector<file_use> read_files(main_var_struct* var) {
    std::vector<file_use> files;
    for (const run_input_file& f : run_input_files(var)) {
        // The project file is read as it was named, before any folder was known.
        const std::string path =
            f.card == "project file" ? f.name : ResolvedFileName(f.name, false);
        files.push_back({f.card, f.name, canonical_path(path), ""});
    }
    return files;
}

// Who names a file, as the messages say it: its card, the project file, or the run itself for
// the files it names (maskmap, hotstart_file, ...).
std::string who(const std::string& card) {
    // "OUTLET_HYDRO" gives "card OUTLET_HYDRO", "maskmap" gives "a file the run names itself", and
    // a joined card is named whole, slashes included.
    if (card == "project file") return "the project file";
    if (!card.empty() && std::islower(static_cast<unsigned char>(card[0])))
        return "a file the run names itself";
    std::string text = "card ";
    text.append(card);
    return text;
}

bool refuse_output_folder() {
    // A non-empty result is the folder that cannot be used; it is printed and the caller stops.
    const std::string folder = OutputFolderMissing();
    if (folder.empty()) return false;
    std::printf(run_msg::kOutputFolderUnusable, folder.c_str());
    return true;
}

} // namespace

// Both names resolve from the working folder as given, without ResolvedFileName, unlike the names
// in the clash check.
bool same_file_path(const std::string& a, const std::string& b) {
    return canonical_path(a) == canonical_path(b);
}

std::vector<run_input_file> run_input_files(main_var_struct* var) {
    std::vector<run_input_file> files;
    // The card text "project file" is what read_files and who() test for.
    files.push_back({"project file", var->project_file});
    dq_records rec = project_records(var);
    // Cards that share one field (READ_OV_HOTSTART and OV_INIT_DEPTH) are named together.
    std::map<const void*, size_t> seen;
    for (const dq_card& c : dq_catalogue()) {
        // Cards are skipped when they are inert or flags, when their first field is not text, or
        // when they belong to the tpx group, whose read-back maps are added below from the tpx
        // options.
        if (c.shape == dq_shape::inert || c.shape == dq_shape::flag) continue;
        const dq_field& f = c.fields[0];
        if (f.kind != dq_kind::text_string || c.group == dq_group_tpx) continue;
        // Cards of a group whose record this project lacks are skipped, so their fields are never
        // read.
        if (c.group != dq_group_count && rec.group[c.group] == nullptr) continue;
        // kWriteCards holds lower-case words and is checked against the catalogue word before
        // upper() is applied.
        if (kWriteCards.count(c.word) != 0) continue;
        const void* at = f.at(rec);
        const std::string& name = *static_cast<const std::string*>(at);
        // An empty name means the card was not given; no entry is made.
        if (name.empty()) continue;
        const auto [it, fresh] = seen.emplace(at, files.size());
        if (fresh)
            files.push_back({upper(c.word), name});
        else
            files[it->second].card.append("/").append(upper(c.word));
    }
    const channel_state& ch = *var->chan;
    // The channel hot starts and the land-management maps read back are taken from the channel
    // state and the tpx options, not from the catalogue walk.
    if (ch.read_chan_hotstart) {
        files.push_back({"READ_CHAN_HOTSTART", ch.read_chan_hotstart_depth_file});
        files.push_back({"READ_CHAN_HOTSTART", ch.read_chan_hotstart_discharge_file});
    }
    if (var->options->tpx && var->tpx_opts->bruk) {
        const tpx_options& t = *var->tpx_opts;
        if (t.moist_from_bruk == 1) files.push_back({"MOIST_FROM_BRUK", var->moist_from_bruk_file});
        if (t.rough_from_bruk == 1) files.push_back({"ROUGH_FROM_BRUK", var->rough_from_bruk_file});
        if (t.ksat_from_bruk == 1) files.push_back({"KSAT_FROM_BRUK", var->ksat_from_bruk_file});
    }
    return files;
}

// With an unusable folder, the run stops and returns 1 before any comparison. Otherwise every
// clash is printed first and the stop is raised once, so a single run reports them all.
int main_check_file_clashes(main_var_struct* var) {
    // A folder that cannot be made would make every name below resolve to nowhere.
    if (refuse_output_folder()) {
        raise_error(ERR_STOP);
        return 1;
    }
    const std::vector<file_use> written = written_files(var);
    const std::vector<file_use> read = read_files(var);
    int refused = 0;
    // Each output is compared with each input.
    for (const file_use& w : written)
        for (const file_use& r : read)
            if (same_target(w, r) && !read_then_written(r.card, w.card)) {
                std::printf(run_msg::kOutputOverInput, w.name.c_str(), who(w.card).c_str(),
                            r.name.c_str(), who(r.card).c_str());
                ++refused;
            }
    // Starting b at a + 1 compares each pair of outputs once and never an entry with itself.
    for (size_t a = 0; a < written.size(); ++a)
        for (size_t b = a + 1; b < written.size(); ++b) {
            // A card's own files never clash: it reopens what it wrote.
            if (written[a].card == written[b].card) continue;
            if (!same_target(written[a], written[b])) continue;
            std::printf(run_msg::kOutputsOnOneFile, written[a].name.c_str(),
                        who(written[a].card).c_str(), written[b].name.c_str(),
                        who(written[b].card).c_str());
            ++refused;
        }
    // A stop is raised only when at least one refusal was printed; the count is returned either
    // way.
    if (refused > 0) raise_error(ERR_STOP);
    return refused;
}
