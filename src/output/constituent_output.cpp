#include "output/constituent_output.h"

#include <cstdio>
#include <string>

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "output/grid_dataset.h"
#include "output/linknode_dataset.h"
#include "output/output_state.h"
#include "quality/quality_state.h"

void Mapwrite_OpenTheNutrientFiles(const nutr_options*, main_var_struct*) {}

void ntr_WriteNutrients(main_var_struct*) {}

void OpenOvContamOutput(main_var_struct* var) {
    quality_state& q = *var->quality;
    output_state& out = *var->output;
    int N = 0;
    for (int c = 1; c <= q.num_constituents; ++c)
        if (q.constituent_type[c] == CON_CONTAMINANT) ++N;
    out.num_contam_datasets = N;
    const int type = get_filetype(var);
    if (N == 0) return;
    out.num_ov_contam_datasets = N;
    out.ov_contam_datasets.add_arrays(N, 2);
    for (int c = 1; c <= N; ++c) {
        output_2dg_dataset* row = out.ov_contam_datasets[c];
        const int objid = (c - 1) * q.num_constituents + 5000;
        const char* name = q.contamoutputfilenames[c];
        char label[16];
        double* values[2] = {var->chan->ov_conc[c], q.ov_mass[c]};
        const char* ending[2] = {".conc", ".mass"};
        const char* kind[2] = {"conc", "mass"};
        for (int k = 0; k < 2; ++k) {
            std::snprintf(label, sizeof label, "%s_%02d", kind[k], c);
            row[k + 1].init_data(values[k], var->mask, var->north, var->east, var->south, var->west,
                                 var->grid_rows, var->grid_cols, var->gridsize);
            row[k + 1].init_file(type, name, ending[k], ".asc", objid + k, label, var);
        }
    }
}

void OpenStContamOutput(main_var_struct* var) {
    quality_state& q = *var->quality;
    output_state& out = *var->output;
    channel_state& ch = *var->chan;
    const int N = out.num_contam_datasets;
    if (N <= 0 || !var->input->chan_con_trans || ch.chan_node_mass == nullptr) return;
    out.st_contam_datasets.add_arrays(N, 2);
    // The records follow the hydrograph step: their header gives its interval.
    const ln_header_times times = ln_header_times_for(var, var->hyd_interval);
    for (int c = 1; c <= N; ++c) {
        output_ln_dataset* row = out.st_contam_datasets[c];
        const std::string name = q.contamoutputfilenames[c];
        row[1].init_1D_data(LN_CONCENTRATION, ch.chan_conc.rows[c], ch.nx1, ch.og_nx1, ch.ltype,
                            ch.links, ch.node_dim, 0, 0);
        row[1].init_file(name, ".chan", ".conc", 1.0, times);
        row[2].init_1D_data(LN_MASS, ch.chan_node_mass[c], ch.nx1, ch.og_nx1, ch.ltype, ch.links,
                            ch.node_dim, 0, 0);
        row[2].init_file(name, ".chan", ".mass", 1.0, times);
    }
}
