#include "input/connectivity.h"

#include <algorithm>
#include <string>

#include "framework/alloc.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "overland/dikes.h"

using input_util::format;

namespace {

// What the checks need to know of each side of a cell.
struct side_info {
    int code;               // side code of the low-spot file
    const char* name;       // "top", "right", ...
    int facing_bit;         // dike bit the neighbour must carry on the side facing the cell
    const char* along_line; // second line of the "runs along the dike" message
    const char* dike_line;  // closing side line of the elevation messages
};

constexpr side_info kSides[] = {
    {1, "top", 4, input_msg::kSpotAlongTop, input_msg::kDikeTop},
    {2, "right", 8, input_msg::kSpotAlongRight, input_msg::kDikeRight},
    {4, "bottom", 1, input_msg::kSpotAlongBottom, input_msg::kDikeBottom},
    {8, "left", 2, input_msg::kSpotAlongLeft, input_msg::kDikeLeft},
};

const side_info* find_side(int code) {
    for (const side_info& s : kSides)
        if (s.code == code) return &s;
    return nullptr;
}

// Checks one low spot; prints the message and stops the run (code 4000) on the first fault.
bool check_lowspot(main_var_struct* var, ls& spot) {
    spot.flow = 0.0;
    const int R = spot.row, C = spot.col;
    if (R < 1 || R > var->rows || C < 1 || C > var->cols) {
        input_util::stop_run(
            format(input_msg::kSpotOutside, R, C, var->lowspot_file, var->rows, var->cols));
        return false;
    }
    const int n = var->mask[R][C];
    const double f = spot.width;
    // Written so that a fraction that is not a number is refused too.
    if (!(f >= 0.0 && f <= 1.5)) {
        input_util::stop_run(format(input_msg::kSpotFraction, R, C, f));
        return false;
    }
    const side_info* side = find_side(spot.side);
    if (side == nullptr) {
        input_util::stop_run(format(input_msg::kSpotDirection, R, C, var->lowspot_file));
        return false;
    }
    if (n == 0 || var->dike_mask[n] == 0) {
        input_util::stop_run(format(input_msg::kDikeNotAdjacent, R, C));
        return false;
    }
    int m = 0;
    switch (side->code) {
    case 1:
        m = var->abovecon[n];
        break;
    case 2:
        m = var->rightcon[n];
        break;
    case 4:
        m = var->belowcon[n];
        break;
    default:
        m = var->leftcon[n];
        break;
    }
    if (m == 0 || var->dike_mask[m] == 0) {
        input_util::stop_run(format(input_msg::kSpotNotOnDike, side->name, R, C));
        return false;
    }
    const double z = spot.elev;
    const std::string crest = format(input_msg::kSpotBelowCrest, R, C, z);
    if (z < var->elev[n]) {
        input_util::stop_run(crest +
                             format(input_msg::kSpotBelowCell, var->elev[n], side->dike_line));
        return false;
    }
    if (z < var->elev[m]) {
        input_util::stop_run(crest +
                             format(input_msg::kSpotBelowOtherCell, var->elev[m], side->dike_line));
        return false;
    }
    if ((var->dike_mask[m] & side->facing_bit) == 0) {
        input_util::stop_run(format(input_msg::kSpotAlongDike, R, C, side->name, side->along_line));
        return false;
    }
    return true;
}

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
    if (var->super_quiet == 0 && mpidata.GetMyId() == 0 && var->toolbox_mode != 1)
        input_util::print(input_msg::kBuildingConnectivity);
    // The mask holds the project grid; a map of another size has stopped the run before here.
    o_connect(std::min(var->map_rows, var->rows), std::min(var->map_cols, var->cols), var->rightcon,
              var->belowcon, var->abovecon, var->leftcon, var->mask);
    if (!(var->dike_map && var->lowspot_file_given)) return;
    i_free(&var->low_spot_flow_cell);
    l_alloc(&var->low_spot_flow_cell, var->num_cells + 1, "low_spot_flow_cell");
    if (var->lowspots == nullptr) return;
    for (int k = 1; k <= var->num_lowspots; ++k)
        if (!check_lowspot(var, var->lowspots[k])) return;
}

void main_calc_slopes(main_var_struct* var) {
    const double g = var->gridsize;
    const double* e = var->elev;
    double* sox = var->sox;
    double* soy = var->soy;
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
    centred_slopes(var->num_cells, var->rightcon, var->leftcon, var->elev, var->gridsize, var->sox2);
    centred_slopes(var->num_cells, var->abovecon, var->belowcon, var->elev, var->gridsize, var->soy2);
}
