/*
 * Writes link-node dataset text. Each file has a header (keyword, link count, record interval,
 * record count, start stamp), then one "TS" record per output time with a line per link of
 * flag-value pairs, lake and structure slots, and filler for nodes without a value. The free
 * writers read the run's arrays directly. The dataset object binds a borrowed flattened or
 * [node][link] array, copies each record into its own staging array through a scale factor, and
 * hands that array to the same channel record writer. Dataset objects write their headers in
 * init_file, then call write_ts once per record and end_file last.
 */
#include "output/linknode_dataset.h"

#include <algorithm>
#include <cstdio>

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Printed in place of a node that has no value: a lake or structure slot, or a node beyond
// the link's valid nodes.
constexpr const char* kFiller = "0  -999.999   ";

// Header keyword lines by dataset type.
constexpr const char* kKeywords[] = {
    "KORVE_LINKNODE_STREAM_DEPTH\n",
    "KORVE_LINKNODE_STREAM_FLOW\n",
    "KORVE_LINKNODE_STREAM_STAGE\n",
    "KORVE_LINKNODE_STREAM_VELOCITY\n",
    "KORVE_LINKNODE_FLOOD_STREAM_DEPTH\n",
    "KORVE_LINKNODE_SUPERLINK_FLOW\n",
    "KORVE_LINKNODE_SUPERLINK_HEAD\n",
    "KORVE_LINKNODE_SUPERLINK_TILE_FLOW\n",
    "KORVE_LINKNODE_NO2_MASS\n",
    "KORVE_LINKNODE_NO3_MASS\n",
    "KORVE_LINKNODE_NH4_MASS\n",
    "KORVE_LINKNODE_ON_MASS\n",
    "KORVE_LINKNODE_OP_MASS\n",
    "KORVE_LINKNODE_DP_MASS\n",
    "KORVE_LINKNODE_ALG_MASS\n",
    "KORVE_LINKNODE_CBOD_MASS\n",
    "KORVE_LINKNODE_DO_MASS\n",
    "KORVE_LINKNODE_NO2_CONC\n",
    "KORVE_LINKNODE_NO3_CONC\n",
    "KORVE_LINKNODE_NH4_CONC\n",
    "KORVE_LINKNODE_ON_CONC\n",
    "KORVE_LINKNODE_OP_CONC\n",
    "KORVE_LINKNODE_DP_CONC\n",
    "KORVE_LINKNODE_ALG_CONC\n",
    "KORVE_LINKNODE_CBOD_CONC\n",
    "KORVE_LINKNODE_DO_CONC\n",
    "KORVE_LINKNODE_MASS\n",
    "KORVE_LINKNODE_CONCENTRATION\n",
    "KORVE_LINKNODE_TOTAL_NITROGEN\n",
    "KORVE_LINKNODE_TOTAL_KJELDAHL_NITROGEN\n",
    "KORVE_LINKNODE_TOTAL_PHOSPHORUS\n",
    "KORVE_LINKNODE_STREAM_SED_FLUX\n",
};
// There are 32 keyword lines, so LN_STREAM_SED_FLUX (31) is the last type with a keyword;
// WriteLNHeader prints none for a type outside 0 to kNumTypes - 1.
constexpr int kNumTypes = static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]);

// Link-type bits of the channel network: stream cross-section kinds, lake, structure.
constexpr int kStreamBits = 4 | 8 | 16;
constexpr int kLakeBit = 32;
constexpr int kStructureBit = 64;
// A link may carry several bits, and WriteLNTimeStep prints a slot for each lake, structure and
// stream test it passes, in that order; for example ltype 8 is a stream only, while 40 (32 | 8)
// gets a lake slot followed by stream nodes.
bool link_is_stream(int ltype) {
    return (ltype & kStreamBits) != 0;
}
bool link_is_lake(int ltype) {
    return (ltype & kLakeBit) != 0;
}
bool link_is_structure(int ltype) {
    return (ltype & kStructureBit) != 0;
}

// Value of node j of link i by record kind (kinds 1 and 2 need the second array).
double node_value(const double* const* values, const double* const* second, int kind, int j,
                  int i) {
    // Kind 1 is a difference; kind 2 is a ratio, so values 3.0 over second 1.5 give 2.0, while
    // second 1e-8 gives 0 rather than a huge quotient; any other kind returns the value unchanged.
    switch (kind) {
    case 1:
        return values[j][i] - second[j][i];
    case 2:
        return second[j][i] > 1e-7 ? values[j][i] / second[j][i] : 0.0;
    default:
        return values[j][i];
    }
}

void write_header(gFILE& file, int type, int num_links, const ln_header_times& t) {
    WriteLNHeader(file, type, num_links, t.time_step, t.num_ts, t.d1, t.d2, t.d3, t.d4, t.d5, t.d6);
}

} // namespace

ln_header_times ln_header_times_for(const main_var_struct* var, int interval) {
    ln_header_times t;
    // The interval is truncated to whole minutes: interval 6 with dt 10 gives 60 / 60 = 1, while
    // interval 3 with dt 15 gives 45 / 60, truncated to 0.
    t.time_step = static_cast<int>(interval * var->dt / 60.0);
    // A record interval below one minute has no whole-minute step to divide the run by.
    t.num_ts = t.time_step > 0 ? var->tot_time / t.time_step : 0;
    t.d1 = var->day;
    t.d2 = var->month;
    t.d3 = var->year;
    t.d4 = var->hour;
    t.d5 = var->minute;
    // Seconds are always stamped 0; the other stamp fields are the run's current calendar fields.
    t.d6 = 0;
    return t;
}

void WriteLNHeader(gFILE& file, int type, int num_links, int time_step, int num_ts, int d1, int d2,
                   int d3, int d4, int d5, int d6) {
    FILE* fp = file.get_fp();
    // A file that failed to open or was closed receives nothing, so callers write without checking
    // it first.
    if (fp == nullptr) return;
    if (type >= 0 && type < kNumTypes) std::fputs(kKeywords[type], fp);
    std::fprintf(fp, "NUM_LINKS     %d\n", num_links);
    std::fprintf(fp, "TIME_STEP     %d\n", time_step);
    std::fprintf(fp, "NUM_TS        %d\n", num_ts);
    std::fprintf(fp, "START_TIME    %2d %2d %4d %2d %2d %2d\n", d1, d2, d3, d4, d5, d6);
}

void WriteLNTimeStep(gFILE& file, int num_links, const int* A, const int* B, const int* ltype,
                     int ts, const double* const* values, const double* const* second, int kind,
                     const int* lake2link, const double* lake_values) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    // The record index is whatever the caller passes; link arrays are read 1-based from 1 to
    // num_links, and a blank line ends the record.
    std::fprintf(fp, "TS    %d\n", ts);
    for (int i = 1; i <= num_links; ++i) {
        const int lt = ltype[i];
        // The lake slot prints the lake's value with flag -1 only for difference and ratio records
        // (kinds 1 and 2), read through lake2link[i]; any other kind prints filler so the line
        // keeps its shape.
        if (link_is_lake(lt)) {
            if (kind == 1 || kind == 2)
                std::fprintf(fp, "-1 %6.5lf   ", lake_values[lake2link[i]]);
            else
                std::fputs(kFiller, fp);
        }
        // The structure slot prints only for kind 0, with flag -2 and the value of node 1 of the
        // link.
        if (link_is_structure(lt)) {
            if (kind == 0)
                std::fprintf(fp, "-2  %6.5lf   ", values[1][i]);
            else
                std::fputs(kFiller, fp);
        }
        if (link_is_stream(lt)) {
            // With B, the line announces B[i] nodes and pads those beyond A[i] with filler; for
            // example A[i] 3 and B[i] 5 give three valued nodes, then two fillers.
            if (B != nullptr) {
                std::fprintf(fp, "%d   ", B[i]);
                for (int j = 1; j <= B[i]; ++j) {
                    if (j > A[i])
                        std::fputs(kFiller, fp);
                    else
                        std::fprintf(fp, "1  %6.5lf   ", node_value(values, second, kind, j, i));
                }
            } else {
                // Without B the line announces and prints exactly A[i] nodes, with no padding.
                std::fprintf(fp, "%d   ", A[i]);
                // Without the printed-node counts every kind but 0 is a difference.
                const int k = kind == 0 ? 0 : 1;
                for (int j = 1; j <= A[i]; ++j)
                    std::fprintf(fp, "1  %6.5lf   ", node_value(values, second, k, j, i));
            }
        }
        // A link with none of the three bits still ends its own line, so a record always holds
        // num_links lines.
        std::fputc('\n', fp);
    }
    std::fputc('\n', fp);
}

void WriteSuperlinkLNTimeStep(gFILE& file, int num_links, const int* count, int ts,
                              const double* const* values, const double* const* second,
                              int add_second, int exact_count) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    std::fprintf(fp, "TS    %d\n", ts);
    for (int i = 1; i <= num_links; ++i) {
        // Each line announces exactly the number of values it holds.
        const int n = exact_count != 0 ? count[i] : count[i] + 1;
        std::fprintf(fp, "%d   ", n);
        // Values are read from node rows 1 to n, so when exact_count is 0 the arrays need a row
        // count[i] + 1; for example count 4 prints 5 values.
        for (int j = 1; j <= n; ++j) {
            double v = values[j][i];
            if (add_second != 0) v += second[j][i];
            std::fprintf(fp, "1  %6.5lf   ", v);
        }
        std::fputc('\n', fp);
    }
    std::fputc('\n', fp);
}

void WriteLNFooter(gFILE& file, int n) {
    // The count line is written only while the file is open.
    if (file) std::fprintf(file, "NUM_TS        %d\n", n);
}

void main_write_openlinknodedatasets(const main_var_struct* var, const date& start) {
    // Interval and record count come from the hydrograph interval; the stamp is then replaced by
    // the run's start, and seconds stay 0.
    ln_header_times t = ln_header_times_for(var, var->hyd_interval);
    t.d1 = start.day;
    t.d2 = start.month;
    t.d3 = start.year;
    t.d4 = start.hour;
    t.d5 = start.minute;
    // Channel outputs need explicit channel routing, except the flood stream depth; all of them
    // announce the channel network's link count.
    if (var->output_opts->chan_depth != 0 && input_view(var)->chan_explic != 0)
        write_header(var->output->chan_depth_fp, LN_STREAM_DEPTH, chan_view(var)->links, t);
    if (input_view(var)->chan_explic != 0 && var->output_opts->chan_sed_flux != 0)
        write_header(var->output->chan_sed_flux_fp, LN_STREAM_SED_FLUX, chan_view(var)->links, t);
    if (var->output_opts->chan_discharge != 0 && input_view(var)->chan_explic != 0)
        write_header(var->output->chan_discharge_fp, LN_STREAM_FLOW, chan_view(var)->links, t);
    if (var->output_opts->chan_stage != 0 && input_view(var)->chan_explic != 0)
        write_header(var->output->chan_stage_fp, LN_STREAM_STAGE, chan_view(var)->links, t);
    if (var->output_opts->chan_velocity != 0 && input_view(var)->chan_explic != 0)
        write_header(var->output->chan_velocity_fp, LN_STREAM_VELOCITY, chan_view(var)->links, t);
    if (var->output_opts->flood_stream != 0)
        write_header(var->output->flood_stream_fp, LN_FLOOD_STREAM_DEPTH, chan_view(var)->links, t);
    // Storm-sewer headers are written only under storm_sewer, each under its own flag, and
    // announce the sewer network's link count instead of the channel's.
    if (var->subsurface_opts->storm_sewer != 0) {
        const int links = subsurface_view(var)->sewer.links;
        if (var->subsurface_opts->pipe_flow != 0)
            write_header(var->output->pipe_flow_fp, LN_SUPERLINK_FLOW, links, t);
        if (var->subsurface_opts->pipe_head != 0)
            write_header(var->output->pipe_head_fp, LN_SUPERLINK_HEAD, links, t);
        if (var->subsurface_opts->pipe_tile != 0)
            write_header(var->output->pipe_tile_fp, LN_SUPERLINK_TILE_FLOW, links, t);
    }
}

void Mapwrite_OpenAStreamFile(gFILE& file, const std::string& name, int type,
                              const main_var_struct* var) {
    // The header is written only when the open succeeds, and its stamp is the run's current time
    // rather than its start.
    if (file.open(name, "w"))
        write_header(file, type, chan_view(var)->links,
                     ln_header_times_for(var, var->hyd_interval));
}

// ---- Dataset object --------------------------------------------------------------------

void output_ln_dataset::bind(int t, const int* a, const int* b, const int* lt, int links, int dim,
                             int mass, int t2) {
    type = t;
    A = a;
    B = b;
    ltype = lt;
    num_links = links;
    node_dim = dim;
    mass_option = mass;
    second_type = t2;
    // Enough node rows for every node a record reads, even where a link's counts exceed the
    // node stride.
    int node_rows = std::max(dim, 1);
    // For example, dim 10 with A[2] = 8 and B[2] = 12 gives 12 node rows.
    for (int i = 1; i <= links; ++i) {
        if (A != nullptr) node_rows = std::max(node_rows, A[i]);
        if (B != nullptr) node_rows = std::max(node_rows, B[i]);
    }
    // At least one link column is requested, so an empty network still gets a staging array.
    staging.add_arrays(node_rows, 0.0, std::max(links, 1));
}

void output_ln_dataset::init_1D_data(int t, const double* values, const int* a, const int* b,
                                     const int* lt, int links, int dim, int mass, int t2) {
    // Layout 1 has link stride node_dim: node j of link i sits at i * node_dim + j.
    values_1d = values;
    data_layout = 1;
    bind(t, a, b, lt, links, dim, mass, t2);
}

void output_ln_dataset::init_2D_data(int t, const double* const* values, const int* a, const int* b,
                                     const int* lt, int links, int dim, int mass, int t2) {
    values_2d = values;
    data_layout = 2;
    bind(t, a, b, lt, links, dim, mass, t2);
}

void output_ln_dataset::init_file(const std::string& folder, const std::string& part1,
                                  const std::string& part2, double f,
                                  const ln_header_times& times) {
    factor = f;
    const std::string base = folder + part1 + part2;
    // Under the mass option the first file gets ".mas" and the header of `type`; the second gets
    // ".con" and second_type. Without the option the name is used as is and no second file is
    // opened.
    const std::string first_name = mass_option != 0 ? base + ".mas" : base;
    if (!file.open(first_name, "w")) {
        std::printf(output_msg::kLinkNodeCantOpen, first_name.c_str());
        // When the first file cannot be opened, the ".con" file is not attempted either.
        return;
    }
    write_header(file, type, num_links, times);
    if (mass_option == 0) return;
    const std::string second_name = base + ".con";
    if (!second_file.open(second_name, "w")) {
        std::printf(output_msg::kLinkNodeCantOpen, second_name.c_str());
        return;
    }
    write_header(second_file, second_type, num_links, times);
}

void output_ln_dataset::write_ts() {
    for (int i = 1; i <= num_links; ++i) {
        // Only stream links are staged; lake and structure slots in staging keep whatever the
        // array already holds.
        if (!link_is_stream(ltype[i])) continue;
        const int printed = B != nullptr ? B[i] : A[i];
        for (int j = 1; j <= printed; ++j) {
            double v = 0.0;
            // Only nodes j below A[i] take a value, and every other printed node is staged as 0;
            // for example, in layout 1 with node_dim 10 and factor 1000, link 2 node 3 reads
            // values_1d[23] / 1000.
            if (j < A[i]) {
                if (data_layout == 1 && j <= node_dim)
                    v = values_1d[i * node_dim + j] / factor;
                else if (data_layout == 2)
                    v = factor * values_2d[j][i];
            }
            staging[j][i] = v;
        }
    }
    if (!file)
        std::fputs(output_msg::kLinkNodeCantWrite, stdout);
    else
        WriteLNTimeStep(file, num_links, A, B, ltype, count, staging, nullptr, 0, nullptr, nullptr);
    // The count advances even when the file could not be written, so record indices stay in step
    // with the output times.
    ++count;
}

void output_ln_dataset::end_file() {
    // The closing line is written only while the file is open.
    if (file) std::fputs("ENDDS\n", file);
}
