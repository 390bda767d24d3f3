#include "input/connectivity.h"

#include <algorithm>

#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_util.h"

namespace {

// Centred slope of every cell along one axis, positive when the ground falls toward the
// `ahead` neighbour; a cell with neither neighbour takes the previous cell's slope.
void centred_slopes(int n, const int* ahead, const int* behind, const double* e, double g,
                    double* out) {
    for (int i = 1; i <= n; ++i) {
        const int a = ahead[i], b = behind[i];
        if (a != 0 && b != 0)
            out[i] = ((e[i] - e[a]) / g + (e[b] - e[i]) / g) / 2.0;
        else if (a != 0)
            out[i] = (e[i] - e[a]) / g;
        else if (b != 0)
            out[i] = (e[b] - e[i]) / g;
        else
            out[i] = out[i - 1];
    }
}

} // namespace

void o_connect(int rows, int cols, int* right, int* below, int* above, int* left, int** mask) {
    int i = 1;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (mask[r][c] == 0) continue;
            right[i] = (c < cols) ? mask[r][c + 1] : 0;
            left[i] = (c == 1) ? 0 : mask[r][c - 1];
            below[i] = (r < rows) ? mask[r + 1][c] : 0;
            above[i] = (r == 1) ? 0 : mask[r - 1][c];
            ++i;
        }
}

void main_BuildCheckConnectivity(main_var_struct* var) {
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1)
        input_util::print(input_msg::kBuildingConnectivity);
    // The mask holds the project grid; a map of another size has stopped the run before here.
    o_connect(std::min(var->map_rows, var->rows), std::min(var->map_cols, var->cols), var->rightcon,
              var->belowcon, var->abovecon, var->leftcon, var->mask);
}

void main_calc_slopes(main_var_struct* var) {
    const double g = var->gridsize;
    const double* e = var->elev.get();
    double* sox = var->sox.get();
    double* soy = var->soy.get();
    sox[0] = 0.0;
    soy[0] = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int r = var->rightcon[i];
        // A cell without an east neighbour takes the slope of the cell before it.
        sox[i] = (r != 0) ? (e[i] - e[r]) / g : sox[i - 1];
    }
    for (int i = 1; i <= var->num_cells; ++i) {
        const int b = var->belowcon[i];
        if (b == 0) continue;
        soy[i] = (e[i] - e[b]) / g;
        // The last cell of a column run takes the slope of the cell above it.
        if (var->belowcon[b] == 0) soy[b] = soy[i];
    }
}

void main_calc_slopes_2_Sides(main_var_struct* var) {
    var->sox2[0] = 0.0;
    var->soy2[0] = 0.0;
    centred_slopes(var->num_cells, var->rightcon, var->leftcon, var->elev, var->gridsize,
                   var->sox2);
    centred_slopes(var->num_cells, var->abovecon, var->belowcon, var->elev, var->gridsize,
                   var->soy2);
}
