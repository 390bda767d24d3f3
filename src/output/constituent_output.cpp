/*
 * Opens, writes and closes the water quality output datasets: the overland N and P total maps, the
 * channel N, Kjeldahl N and P total records, the nutrient species' mass and concentration maps and
 * link-node records, and each contaminant's concentration and mass maps and channel records. The
 * open functions bind each dataset to the model arrays it reads and to its file. The write
 * function then writes one time step from those arrays, and the finish functions end the files.
 * The datasets sit in rows of output_state indexed from 1, with slots 1 and 2 for the two
 * quantities. The counts and flags set when opening decide what the later calls touch, so opening
 * has to come before writing and finishing.
 */
#include "output/constituent_output.h"

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/nutrient_options.h"
#include "output/grid_dataset.h"
#include "output/linknode_dataset.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"

namespace {

// Map OBJIDs and names of the species' mass and concentration datasets, by species.
constexpr int kOvMassIds[9] = {1025, 1028, 1031, 1034, 1037, 1040, 1046, 1049, 1052};
constexpr int kOvConcIds[9] = {1026, 1029, 1032, 1035, 1038, 1041, 1047, 1050, 1053};
const char* const kOvMassNames[9] = {"OV_no2_mass", "OV_no3_mass",  "OV_nh4_mass",
                                     "OV_on_mass",  "OV_op_mass",   "OV_dp_mass",
                                     "OV_alg_mass", "OV_cbod_mass", "OV_do_mass"};
const char* const kOvConcNames[9] = {"OV_no2_conc", "OV_no3_conc",  "OV_nh4_conc",
                                     "OV_on_conc",  "OV_op_conc",   "OV_dp_conc",
                                     "OV_alg_conc", "OV_cbod_conc", "OV_do_conc"};
// The card of each species' overland maps.
const char* const kOvOutputCards[9] = {"OUT_OV_NO2", "OUT_OV_NO3",  "OUT_OV_NH4",
                                       "OUT_OV_ON",  "OUT_OV_OP",   "OUT_OV_DP",
                                       "OUT_OV_ALG", "OUT_OV_CBOD", "OUT_OV_DO"};

// A map dataset of the nutrient model bound to the cell values `values`.
void open_map(output_2dg_dataset& d, const double* values, const std::string& folder,
              const char* part1, int objid, const char* name, const main_var_struct* var,
              const char* card) {
    // The cell values and grid bounds are bound before the file is set up, and the file type comes
    // from get_filetype for every map.
    d.init_data(values, var->mask, var->north, var->east, var->south, var->west, var->grid_rows,
                var->grid_cols, var->gridsize);
    d.init_file(get_filetype(var), folder, part1, ".asc", objid, name, var, card);
}

} // namespace

void Mapwrite_OpenTheNutrientFiles(const nutr_options* nutr, const main_var_struct* var) {
    const nutr_main* model = quality_view(var)->nutr.get();
    // Nothing is opened without both the nutrient model and its options, and ntr_WriteNutrients
    // returns under the same test.
    if (model == nullptr || nutr == nullptr) return;
    const quality_options& o = *var->quality_opts;
    output_state& out = *var->output;
    const channel_state& ch = *chan_view(var);
    if (o.total_ov_n)
        open_map(out.total_ov_n_dataset, model->ov.total_n.data(), o.total_ov_n_file, "", 1055,
                 "Total_ov_N", var, "TOTAL_OV_N");
    if (o.total_ov_p)
        open_map(out.total_ov_p_dataset, model->ov.total_p.data(), o.total_ov_p_file, "", 1056,
                 "Total_ov_P", var, "TOTAL_OV_P");
    // The nutrient link-node records follow the map step: their header gives its interval.
    const ln_header_times times = ln_header_times_for(var, var->map_interval);
    // Channel records need both the channel node array and nutrient stream nodes; when either is
    // missing, the channel totals and the per-species channel records stay unopened.
    const bool network = ch.nx != nullptr && model->st.node_dim > 0;
    // Bundles the switch, dataset, record type, file and value rows of each channel total, so that
    // the loop below opens all three the same way.
    struct total {
        int on;
        output_ln_dataset& d;
        int type;
        const char* file;
        const double* const* rows;
    };
    const total totals[] = {{o.total_chan_n, out.total_chan_n_dataset, LN_TOTAL_NITROGEN,
                             o.total_chan_n_file.c_str(), model->st.total_n.data()},
                            {o.total_chan_kn, out.total_chan_kn_dataset, LN_TOTAL_KJELDAHL_NITROGEN,
                             o.total_chan_kn_file.c_str(), model->st.total_kn.data()},
                            {o.total_chan_p, out.total_chan_p_dataset, LN_TOTAL_PHOSPHORUS,
                             o.total_chan_p_file.c_str(), model->st.total_p.data()}};
    for (const total& t : totals) {
        if (!t.on || !network) continue;
        t.d.init_2D_data(t.type, t.rows, ch.nx1, ch.og_nx1, ch.ltype, ch.link_dim - 1, ch.node_dim,
                         0, 0);
        t.d.init_file(t.file, "", "", 1000.0, times);
    }
    // Rows are allocated for every species even when none is flagged; finish_nutrient_datasets
    // tests row_count before it indexes them. Rows are addressed as k + 1 with slots 1 and 2, so
    // both are 1-based.
    out.nutr_grid_datasets.add_arrays(kNumKvlSpecies, 2);
    out.nutr_ln_datasets.add_arrays(kNumKvlSpecies, 2);
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        // Only a flag of exactly 1 opens the maps: mass in slot 1 and concentration in slot 2,
        // both under the species' card. For k = 0 these are ids 1025 and 1026, named OV_no2_mass
        // and OV_no2_conc.
        if (nutr->ov_output.flag[k] == 1) {
            output_2dg_dataset* row = out.nutr_grid_datasets[k + 1];
            const KORVE_KVL_AQUATIC_SPECIES& s = model->ov.species[k];
            open_map(row[1], s.mass.data(), nutr->ov_output.file[k], ".mass", kOvMassIds[k],
                     kOvMassNames[k], var, kOvOutputCards[k]);
            open_map(row[2], s.conc.data(), nutr->ov_output.file[k], ".conc", kOvConcIds[k],
                     kOvConcNames[k], var, kOvOutputCards[k]);
        }
        // The record type is offset from LN_NO2_MASS or LN_NO2_CONC by the species index k. Mass
        // and concentration files are given different factors, 1000.0 and 1.0.
        if (nutr->st_output.flag[k] == 1 && network) {
            output_ln_dataset* row = out.nutr_ln_datasets[k + 1];
            const KORVE_KVL_AQUATIC_SPECIES& s = model->st.species[k];
            row[1].init_1D_data(LN_NO2_MASS + k, s.mass.data(), ch.nx1, ch.og_nx1, ch.ltype,
                                ch.link_dim - 1, ch.node_dim, 0, 0);
            row[1].init_file(nutr->st_output.file[k], ".mass", "", 1000.0, times);
            row[2].init_1D_data(LN_NO2_CONC + k, s.conc.data(), ch.nx1, ch.og_nx1, ch.ltype,
                                ch.link_dim - 1, ch.node_dim, 0, 0);
            row[2].init_file(nutr->st_output.file[k], ".conc", "", 1.0, times);
        }
    }
}

void ntr_WriteNutrients(const main_var_struct* var) {
    const nutr_main* model = quality_view(var)->nutr.get();
    const nutr_options* nutr = var->quality_opts->nutr.get();
    if (model == nullptr || nutr == nullptr) return;
    const quality_options& o = *var->quality_opts;
    output_state& out = *var->output;
    const double t = var->elapsed_min;
    // Map writes are stamped with the elapsed minutes, while link-node writes take no time
    // argument.
    const bool network = model->st.node_dim > 0;
    if (o.total_ov_n) out.total_ov_n_dataset.write_ts(t);
    if (o.total_ov_p) out.total_ov_p_dataset.write_ts(t);
    if (network && o.total_chan_n) out.total_chan_n_dataset.write_ts();
    if (network && o.total_chan_kn) out.total_chan_kn_dataset.write_ts();
    if (network && o.total_chan_p) out.total_chan_p_dataset.write_ts();
    // The flags tested here must match those tested at open time, because the same row slots are
    // written.
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        if (nutr->ov_output.flag[k] == 1) {
            output_2dg_dataset* row = out.nutr_grid_datasets[k + 1];
            row[1].write_ts(t);
            row[2].write_ts(t);
        }
        if (nutr->st_output.flag[k] == 1 && network) {
            output_ln_dataset* row = out.nutr_ln_datasets[k + 1];
            row[1].write_ts();
            row[2].write_ts();
        }
    }
}

void OpenOvContamOutput(const main_var_struct* var) {
    const quality_state& q = *quality_view(var);
    output_state& out = *var->output;
    // Counts the constituents, over indices 1 to num_constituents, whose type is CON_CONTAMINANT.
    int N = 0;
    for (int c = 1; c <= q.num_constituents; ++c)
        if (q.constituent_type[c] == CON_CONTAMINANT) ++N;
    // Set before the early return, so a count of zero is recorded too. OpenStContamOutput reads
    // this count, so overland opening must run first.
    out.num_contam_datasets = N;
    const int type = get_filetype(var);
    if (N == 0) return;
    out.num_ov_contam_datasets = N;
    out.ov_contam_datasets.add_arrays(N, 2);
    for (int c = 1; c <= N; ++c) {
        output_2dg_dataset* row = out.ov_contam_datasets[c];
        // Ids step by num_constituents per row. With 3 constituents, row 1 gets 5000 for conc and
        // 5001 for mass, and row 2 gets 5003 and 5004.
        const int objid = (c - 1) * q.num_constituents + 5000;
        const char* name = q.contamoutputfilenames[c];
        char label[16];
        const double* values[2] = {q.ov_conc[c], q.ov_mass[c]};
        const char* ending[2] = {".conc", ".mass"};
        const char* kind[2] = {"conc", "mass"};
        for (int k = 0; k < 2; ++k) {
            // Gives labels such as conc_01 and mass_01. snprintf keeps them within the 16-byte
            // buffer.
            std::snprintf(label, sizeof label, "%s_%02d", kind[k], c);
            row[k + 1].init_data(values[k], var->mask, var->north, var->east, var->south, var->west,
                                 var->grid_rows, var->grid_cols, var->gridsize);
            row[k + 1].init_file(type, name, ending[k], ".asc", objid + k, label, var,
                                 "ALL_CONTAM_OUTPUT");
        }
    }
}

void OpenStContamOutput(const main_var_struct* var) {
    const quality_state& q = *quality_view(var);
    output_state& out = *var->output;
    const channel_state& ch = *chan_view(var);
    const int N = out.num_contam_datasets;
    // Opens nothing when no contaminants were counted, channel transport is off, or the channel
    // node masses are absent.
    if (N <= 0 || !quality_view(var)->chan_con_trans || ch.chan_node_mass == nullptr) return;
    out.st_contam_datasets.add_arrays(N, 2);
    // The records follow the hydrograph step: their header gives its interval.
    const ln_header_times times = ln_header_times_for(var, var->hyd_interval);
    for (int c = 1; c <= N; ++c) {
        output_ln_dataset* row = out.st_contam_datasets[c];
        const std::string name = q.contamoutputfilenames[c];
        // As on land, concentration goes in slot 1 and mass in slot 2. The files are named from
        // the contaminant's name, with .chan and then .conc or .mass.
        row[1].init_1D_data(LN_CONCENTRATION, ch.chan_conc.data()[c], ch.nx1, ch.og_nx1, ch.ltype,
                            ch.links, ch.node_dim, 0, 0);
        row[1].init_file(name, ".chan", ".conc", 1.0, times);
        row[2].init_1D_data(LN_MASS, ch.chan_node_mass[c], ch.nx1, ch.og_nx1, ch.ltype, ch.links,
                            ch.node_dim, 0, 0);
        row[2].init_file(name, ".chan", ".mass", 1.0, times);
    }
}

void finish_nutrient_datasets(const main_var_struct* var) {
    const nutr_options* nutr = var->quality_opts->nutr.get();
    output_state& out = *var->output;
    // A row_count of 0 means the nutrient rows were never allocated, so nothing is ended.
    if (nutr == nullptr || out.nutr_grid_datasets.row_count == 0) return;
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        if (nutr->ov_output.flag[k] == 1) {
            out.nutr_grid_datasets[k + 1][1].end_file();
            out.nutr_grid_datasets[k + 1][2].end_file();
        }
        // Channel records are ended only if data_layout shows they were initialized, since opening
        // skips them without a network.
        if (nutr->st_output.flag[k] == 1 && out.nutr_ln_datasets[k + 1][1].data_layout > 0) {
            out.nutr_ln_datasets[k + 1][1].end_file();
            out.nutr_ln_datasets[k + 1][2].end_file();
        }
    }
}

void finish_contaminant_datasets(const main_var_struct* var) {
    output_state& out = *var->output;
    // Both loops stop at the first missing row. num_ov_contam_datasets is only set when some
    // contaminant was counted.
    for (int c = 1; c <= out.num_ov_contam_datasets; ++c) {
        output_2dg_dataset* row = out.ov_contam_datasets[c];
        if (row == nullptr) break;
        row[1].end_file();
        row[2].end_file();
    }
    for (int c = 1; c <= out.st_contam_datasets.row_count; ++c) {
        output_ln_dataset* row = out.st_contam_datasets[c];
        if (row == nullptr) break;
        row[1].end_file();
        row[2].end_file();
    }
}

void Write_Headers(const main_var_struct* var) {
    const input_state& in = *input_view(var);
    // Writes only with explicit channels, the mass location option on, and its file open.
    if (!in.chan_explic || !var->quality_opts->out_mass_location ||
        !var->output->out_mass_location_fp)
        return;
    FILE* fp = var->output->out_mass_location_fp;
    std::fputs(output_msg::kMassLocationHead, fp);
    // For each location it writes a label, then for each constituent a dissolved column and, with
    // sediment_contam, a sorbed column. For example, 2 locations, 3 constituents and sediment on
    // give 12 column headers, and the line then ends with a newline.
    for (int l = 1; l <= in.num_hyd_locations; ++l) {
        std::fprintf(fp, output_msg::kMassLocationLoc, l);
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            std::fprintf(fp, output_msg::kMassLocationCon, c);
            std::fputs(output_msg::kMassLocationDiss, fp);
            if (var->quality_opts->sediment_contam) std::fputs(output_msg::kMassLocationSorbed, fp);
        }
    }
    std::fputs("\n", fp);
}

void main_write_open_constituentdatasets(const main_var_struct* var) {
    if (!var->quality_opts->all_contam_output) return;
    // Overland must come before channel, because OpenStContamOutput uses the contaminant count
    // that OpenOvContamOutput sets. Both are skipped unless all_contam_output is on.
    if (quality_view(var)->ov_con_trans) OpenOvContamOutput(var);
    if (quality_view(var)->chan_con_trans) OpenStContamOutput(var);
}
