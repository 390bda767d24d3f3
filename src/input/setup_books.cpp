#include "input/setup_books.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

// A file name of the option record into a field of the same size.
template <std::size_t N> void copy_file_name(char (&dst)[N], const char (&src)[N]) {
    std::snprintf(dst, N, "%s", src);
}

} // namespace

void input_sed_constituents_switched_on(main_var_struct* var) {
    input_state& in = *var->input;
    in.ov_con_trans = in.ov_contaminants = in.con_trans = 1;
    if (in.chan_explic) in.chan_con_trans = 1;
}

void input_sed_options_taken(main_var_struct* var, double kin_viscosity) {
    ov_sed_flags& f = var->input->sed_flags;
    const dunveloptions& o = *var->options;
    f.tc_method = o.soil_erosion < 10 ? o.soil_erosion : o.soil_erosion - 10;
    var->input->in_sed_loc = o.in_sed_loc;
    copy_file_name(var->input->in_sed_loc_file, o.in_sed_loc_file);
    f.net_sed_volume = o.net_sed_volume_given;
    f.max_sed_flux = o.max_sed_flux_given;
    f.vol_sed_susp = o.vol_sed_susp_given;
    copy_file_name(f.vol_sed_susp_file, o.vol_sed_susp);
    copy_file_name(f.max_sed_flux_file, o.max_sed_flux);
    copy_file_name(f.net_sed_volume_file, o.net_sed_volume);
    copy_file_name(f.outlet_sed_flux_file, o.outlet_sed_flux_file);
    copy_file_name(f.outlet_sed_tss_file, o.outlet_sed_tss_file);
    copy_file_name(f.out_tss_loc_file, o.out_tss_loc_file);
    f.water_temp = std::max(o.water_temp, 0.0);
    f.kin_viscosity = kin_viscosity;
}

void input_sed_classes_set(main_var_struct* var, int n) { var->input->sed_flags.num_sed_classes = n; }

void input_set_chan_sed_routing(main_var_struct* var, int on) {
    var->input->chan_sed_routing = on;
}

void input_set_chan_con_trans(main_var_struct* var, int on) {
    var->input->chan_con_trans = on;
}
