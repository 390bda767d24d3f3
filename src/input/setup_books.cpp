/*
 * Stores the values that the process set-ups hand over into input's state. The sediment switches
 * and options go into `sed_flags` and the location-list settings into their fields. The class
 * count and the channel sediment-routing switch are set by their own calls. Only the sediment
 * options are derived on the way in; every other value is copied as given.
 */
#include "input/setup_books.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

#include "framework/run_state.h"
#include "input/input_state.h"

namespace {

// A file name of a card into a name field; the card table holds no name the field could not.
template <std::size_t N> void copy_file_name(char (&dst)[N], const std::string& src) {
    // snprintf cuts a longer name to N-1 characters and always ends the field with a terminator.
    std::snprintf(dst, N, "%s", src.c_str());
}

} // namespace

void input_sed_switches_taken(main_var_struct* var, int soil_erosion, int adjust_channel_bed) {
    var->input->sed_flags.soil_erosion = soil_erosion;
    var->input->sed_flags.adjust_channel_bed = adjust_channel_bed;
}

void input_sed_options_taken(main_var_struct* var, const input_sed_cards& c, double kin_viscosity) {
    ov_sed_flags& f = var->input->sed_flags;
    // Method codes of 10 and up are taken 10 lower: a card value of 13 gives method 3, and 3 stays
    // 3.
    f.tc_method = c.soil_erosion < 10 ? c.soil_erosion : c.soil_erosion - 10;
    var->input->in_sed_loc = c.in_sed_loc;
    copy_file_name(var->input->in_sed_loc_file, c.in_sed_loc_file);
    f.net_sed_volume = c.net_sed_volume_given;
    f.max_sed_flux = c.max_sed_flux_given;
    f.vol_sed_susp = c.vol_sed_susp_given;
    // A negative temperature is stored as 0.0; the viscosity is stored as handed over and is not
    // recomputed here from the clamped value.
    f.water_temp = std::max(c.water_temp, 0.0);
    f.kin_viscosity = kin_viscosity;
}

void input_location_lists_taken(main_var_struct* var, const input_location_cards& c) {
    var->input->in_hyd_location = c.in_hyd_location;
    var->input->in_hyd_location_file = c.in_hyd_location_file;
    var->input->in_celldepdis_location = c.in_celldepdis_location;
    var->input->in_celldepdis_location_file = c.in_celldepdis_location_file;
    var->input->in_theta_location = c.in_theta_location;
    var->input->in_theta_location_file = c.in_theta_location_file;
}

void input_sed_classes_set(main_var_struct* var, int n) { var->input->sed_flags.num_sed_classes = n; }

void input_set_chan_sed_routing(main_var_struct* var, int on) {
    var->input->chan_sed_routing = on;
}
