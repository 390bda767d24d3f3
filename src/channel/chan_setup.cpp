#include "channel/chan_setup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_lines.h"
#include "channel/chan_input.h"
#include "channel/chan_point_input.h"
#include "channel/channel_messages.h"
#include "channel/hydraulic_structures.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/locations.h"
#include "input/timeseries.h"
#include "input/xy_input.h"

namespace {

// Node spacings (m) below this are no channel.
constexpr double kMinNodeSpacing = 0.0001;
// Depths (m) above this count as water in the channel.
constexpr double kWetDepth = 1e-16;

bool screen_ok(const main_var_struct* v) {
    return !v->super_quiet && !v->toolbox_mode;
}

// Cuts a hot-start line into its node, link, elevation and optional area; the number of
// values read.
int parse_hotstart_line(const std::string& text, int* node, int* link, double* wse, double* area) {
    char tail = 0;
    const int n = std::sscanf(text.c_str(), "%d %d %lf %lf %c", node, link, wse, area, &tail);
    return n > 4 ? 4 : n;
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

void Read_Old_Streams(main_var_struct* v) {
    if (!(v->chan_explic == 1 && v->conceptual_gw)) return;
    chan_alloc::vec(v->con_node, v->num_cells, "con_node");
    chan_alloc::vec(v->con_link, v->num_cells, "con_link");
    if (!v->links_fp.open(v->links_file, "r")) {
        std::printf(channel_msg::kLinkFileOpen, v->links_file);
        raise_stop();
        return;
    }
    std::printf(channel_msg::kReadingLinkMap, v->links_file);
    read_grass_map(v->links_fp, v->links_file, MAPREAD_GRID, &v->north, &v->south, &v->east,
                   &v->west, &v->map_rows, &v->map_cols, v->data, nullptr, nullptr, nullptr,
                   v->rows, v->cols, v->toolbox_mode);
    v->links_fp.close();
    if (errptr.stop) return;
    int k = 0;
    for (int i = 1; i <= v->rows; ++i)
        for (int j = 1; j <= v->cols; ++j) {
            if (v->mask[i][j] == 0) continue;
            ++k;
            const int link = v->data[i][j];
            if (link < 0) {
                std::printf(channel_msg::kConLinkRange, v->links_file, k, link);
                raise_stop();
                return;
            }
            v->con_link[k] = link;
            if (link > 0) std::printf(channel_msg::kConLink, k, link);
        }
}

void Read_Channel_Hotstart(main_var_struct* v) {
    if (!v->read_chan_hotstart) return;
    const std::string file = v->read_chan_hotstart_depth_fp.get_file_name();
    const std::vector<std::string> lines = chan_read_lines(v->read_chan_hotstart_depth_fp);
    size_t next = 0; // index of the next line to read
    int nodes = 0;
    for (int l = 1; l <= v->links; ++l) {
        if (is_lake_or_structure(v->ltype[l])) continue;
        for (int k = 1; k <= v->nx[l]; ++k) {
            ++nodes;
            while (next < lines.size() && blank(lines[next]))
                ++next;
            if (next >= lines.size()) {
                chan_line_error(file.c_str(), static_cast<int>(lines.size()) + 1,
                                channel_msg::kHotstartEnds, k, l);
                return;
            }
            const int line_no = static_cast<int>(next) + 1;
            int node = 0, link = 0;
            double wse = 0.0, area = 0.0;
            const int got = parse_hotstart_line(lines[next++], &node, &link, &wse, &area);
            if (got < 3) {
                chan_line_error(file.c_str(), line_no, "%s", channel_msg::kHotstartShort);
                return;
            }
            if (node != k || link != l) {
                chan_line_error(file.c_str(), line_no, channel_msg::kHotstartNode, node, link, k,
                                l);
                return;
            }
            v->yp[k][l] = wse;
            if (got == 4) v->area[k][l] = area;
            v->chan_depth[k][l] = v->yp[k][l] - v->bel[k][l];
            if (v->chan_depth[k][l] < 0.0) {
                v->yp[k][l] = v->bel[k][l];
                v->chan_depth[k][l] = 0.0;
            }
            if (v->chan_depth[k][l] > kWetDepth) v->chan_active = 1;
        }
    }
    while (next < lines.size() && blank(lines[next]))
        ++next;
    if (next < lines.size())
        chan_line_error(file.c_str(), static_cast<int>(next) + 1, channel_msg::kHotstartLong,
                        nodes);
}

void Setup_GST_Info(main_var_struct* v) {
    if (!v->gst_active) return;
    for (int l = 1; l <= v->links; ++l) {
        if (is_lake_or_structure(v->ltype[l])) continue;
        if (v->chan_dx[l] < kMinNodeSpacing) {
            std::printf(channel_msg::kNodeSpacing, v->chan_dx[l], l);
            raise_stop();
            return;
        }
    }
    const int rows = v->streamcells, cols = v->gst_maxnodes;
    chan_alloc::mat(v->gst_qlat, rows, cols, "gst_qlat");
    if (v->gw_simulation || v->stream_loss || v->chan_con_trans) {
        chan_alloc::mat(v->gst_qriv, rows, cols, "gst_qriv");
        chan_alloc::mat(v->gst_qriv_vol, rows, cols, "gst_qriv_vol");
        chan_alloc::mat(v->gst_Vp, v->node_dim, v->link_dim, "gst_Vp");
    }
    if (v->lakes_present && v->lake_gw_exchange)
        chan_alloc::vec(v->gst_qlake, v->num_cells, "gst_qlake");
}

void check_short_links(int links, const int* nx) {
    gFILE out;
    if (!out.open(channel_msg::kShortLinksFile, "w")) return;
    std::fputs(channel_msg::kShortLinksHead, out);
    for (int l = 1; l <= links; ++l)
        if (nx[l] == 1) std::fprintf(out, channel_msg::kShortLinksRow, l);
    out.close();
}

void check_bad_thalweg(int streamcells, const int* gst_ncellsingrid, int** gst_gnum, int** gst_link,
                       int** gst_node, const double* elev, double** bel) {
    gFILE out;
    if (!out.open(channel_msg::kBadThalwegFile, "w")) return;
    std::fputs(channel_msg::kBadThalwegHead, out);
    for (int i = 1; i <= streamcells; ++i)
        for (int j = 1; j <= gst_ncellsingrid[i]; ++j) {
            const int link = gst_link[i][j], node = gst_node[i][j], cell = gst_gnum[i][j];
            if (bel[node][link] > elev[cell])
                std::fprintf(out, channel_msg::kBadThalwegRow, link, node, bel[node][link], cell,
                             elev[cell]);
        }
    out.close();
}

void Read_New_Streams(main_var_struct* v) {
    if (!v->chan_explic) return;
    if (screen_ok(v)) std::printf(channel_msg::kReadingChannelInput, v->channel_input_file);
    if (v->summary_fp)
        std::fprintf(v->summary_fp, channel_msg::kReadingChannelInput, v->channel_input_file);

    v->sed_flag_saved = v->chan_sed_routing;
    v->lake_gw_exchange = read_chan_input(v->channel_input_fp, v->stream_cell_fp, v);
    if (errptr.code != 0) return;
    // A structure that would lose or invent water at its junction is refused before the run.
    if (!check_structure_links(v)) return;

    const int nd = v->node_dim, ld = v->link_dim;
    chan_alloc::mat(v->yp_max_flood, nd, ld, "yp_max_flood");
    if (v->chan_sed_routing_requested == 1) v->chan_sed_routing = 1;
    if (v->chan_sed_routing == 1 && v->sed_scheme == 2) v->chan_con_trans = 1;

    if (v->lakes_present) {
        for (int l = 1; l <= v->num_lakes; ++l)
            v->init_perennial_lake_vol += v->lake_volume[l];
        if (v->gw_simulation && v->gwbound != nullptr) {
            chan_alloc::vec(v->og_gwbound_type, v->num_cells, "og_gwbound_type");
            for (int c = 1; c <= v->num_cells; ++c)
                v->og_gwbound_type[c] = v->gwbound[c];
        }
    }

    chan_alloc::mat(v->chan_depth, nd, ld, "chan_depth");
    chan_alloc::mat(v->area, nd, ld, "area");
    chan_alloc::mat(v->area_old, nd, ld, "area_old");
    chan_alloc::mat(v->conv, nd, ld, "conv");
    chan_alloc::mat(v->dconv, nd, ld, "dconv");
    chan_alloc::mat(v->stdummy, nd, ld, "stdummy");
    chan_alloc::mat(v->topw, nd, ld, "topw");
    if (errptr.stop) return;
    Read_Channel_Hotstart(v);
    if (errptr.stop) return;

    xy_input& xy = v->options.xy_input;
    if (xy.do_st()) xy.set_st_linknodes(v->links, v->nx1, v->ltype, v->lnx, v->lny);

    if (v->stream_loss || v->chan_con_trans) {
        chan_alloc::mat(v->qriv, nd, ld, "qriv");
        chan_alloc::mat(v->av_qriv, nd, ld, "av_qriv");
    }
    if (v->lakes_present && v->lake_gw_exchange)
        chan_alloc::vec(v->lake_source, v->num_cells, "lake_source");

    if (v->sed_flag_saved == 0) v->chan_sed_routing = 0;
    Read_Hydrograph_Locations(v);
    Read_gwflux_Locations(v);
    Read_celldepdis_Locations(v);
    Read_Sedograph_Locations(v);
    Read_Superlink_Junc_Locations(v);
    Read_Superlink_Node_Locations(v);
    if (errptr.stop || !chan_check_output_locations(v)) return;

    chan_alloc::mat(v->con_vect, nd, ld, "con_vect");
    chan_alloc::mat(v->qlat, nd, ld, "qlat");
    if (!v->toolbox_mode) std::fputs(channel_msg::kSettingUpGst, stdout);
    Setup_GST_Info(v);
    if (errptr.stop) return;
    if (screen_ok(v)) std::fputs(channel_msg::kDone, stdout);

    check_short_links(v->links, v->nx);
    if (v->gst_active)
        check_bad_thalweg(v->streamcells, v->gst_ncellsingrid, v->gst_gnum, v->gst_link,
                          v->gst_node, v->elev, v->bel);
}

int main_update_stream_head_bound(main_var_struct* v) {
    if (v->bound_ts_given == 1) v->bound_depth = tsValFromTime(v->now, v->bound_ts_ptr);
    const int l = v->links, k = v->nx[l];
    v->yp[k][l] = v->bel[k][l] + v->bound_depth;
    v->chan_depth[k][l] = v->bound_depth;
    return 0;
}

void main_channel_init(main_var_struct* v) {
    // Without a network (no channel routing) there is nothing to start.
    const bool network = v->links > 0 && v->yp != nullptr && v->chan_depth != nullptr;
    if (v->head_bound && network) {
        if (v->bound_ts_given) {
            v->bound_ts_ptr = tsPointerFromName(v->bound_ts);
            if (v->bound_ts_ptr == nullptr) {
                errptr.code = ERR_STREAM_HEAD_SERIES;
                errptr.name = v->bound_ts;
                errptr.stop = 1;
                return;
            }
        }
        if (main_update_stream_head_bound(v) < 0) return;
        v->chan_active = 1;
    }
    if (v->chan_explic && network) {
        ex_section_all(v, EX_STAGE_TO_AREA);
        if (errptr.stop) return;
        for (int l = 1; l <= v->links; ++l) {
            if (!is_not_structure_lake_or_flooded(v->ltype[l])) continue;
            for (int k = 1; k <= v->nx[l]; ++k)
                v->run_init_chan_vol += v->chan_dx[l] * v->area[k][l];
        }
    }
    if (v->chan_point_input_file[0] != '\0' && network) {
        chan_point_input_init(v);
        if (errptr.stop) return;
    }
    if (v->gst_active && v->sed_flags.soil_erosion && v->gst_gnum != nullptr) {
        if (v->channel_cells == nullptr)
            chan_alloc::vec(v->channel_cells, v->num_cells, "channel_cells");
        for (int i = 1; i <= v->streamcells; ++i)
            for (int j = 1; j <= v->gst_ncellsingrid[i]; ++j)
                v->channel_cells[v->gst_gnum[i][j]] = 1;
    }
}
