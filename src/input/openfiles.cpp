#include "input/openfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

// Leaves a failed open in the error record: `code` with the two texts its message prints.
bool fail(int code, const std::string& name, const std::string& file) {
    errptr.name = name;
    errptr.file = file;
    raise_error(code);
    return false;
}

// Opens one file of the table; a failure stops the run with code 4 naming `role`, unless
// `tolerated` (the mapping table provides the parameter; the stream stays closed). Returns
// false when the step must end.
template <class Name>
bool open_row(gFILE& f, Name& name, const char* mode, const char* role, bool tolerated = false) {
    if (f.open(name, mode) || tolerated) return true;
    return fail(ERR_OPEN_FILE, role, std::string(name));
}

} // namespace

bool open_option_file(gFILE& f, std::string& name, const char* mode, const char* role,
                      bool tolerated) {
    return open_row(f, name, mode, role, tolerated);
}

bool open_option_file(gFILE& f, char* name, const char* mode, const char* role, bool tolerated) {
    return open_row(f, name, mode, role, tolerated);
}

bool input_open_grid_and_summary(main_var_struct* var) {
    if (!open_row(var->input->watershed_mask_fp, var->options->watershed_mask_file, "r",
                  "watershed mask"))
        return false;
    if (!open_row(var->input->elevation_fp, var->options->elevation_file, "r", "elevation data"))
        return false;
    if (!open_row(var->input->summary_fp, var->options->summary_file, "w", "output summary"))
        return false;
    errptr.out = &var->input->summary_fp;
    return true;
}

bool input_open_hyd_locations(main_var_struct* var) {
    return var->input->in_hyd_location != 1 ||
           open_row(var->input->in_hyd_location_fp, var->input->in_hyd_location_file, "r",
                    "hydrograph location");
}

bool input_open_cell_locations(main_var_struct* var) {
    return var->input->in_celldepdis_location != 1 ||
           open_row(var->input->in_celldepdis_location_fp,
                    var->input->in_celldepdis_location_file, "r", "dep dis cell location");
}

bool input_open_theta_locations(main_var_struct* var) {
    return var->input->in_theta_location != 1 ||
           open_row(var->input->in_theta_location_fp, var->input->in_theta_location_file, "r",
                    "in_theta location");
}
