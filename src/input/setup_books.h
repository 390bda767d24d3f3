// What the process set-ups complete of input's derived switches and of the sediment option
// record (`sed_flags`), which the project reader starts from the cards and many steps read:
// the set-ups hand the values through these, at the point of their start-up where they are
// known, so that input's state keeps one writer.
#pragma once

#include <string>

class main_var_struct;

// Quality's derivation of its switches: the sediment switches of the cards (SOIL_EROSION given,
// ADJUST_CHANNEL_BED), which input's checks read.
void input_sed_switches_taken(main_var_struct* var, int soil_erosion, int adjust_channel_bed);
// The sediment cards as the sediment start-up hands them on (quality's option group).
struct input_sed_cards {
    int soil_erosion = 0; // the card's method (1 when the card gives none)
    int in_sed_loc = 0;
    std::string in_sed_loc_file;
    int net_sed_volume_given = 0;
    int max_sed_flux_given = 0;
    int vol_sed_susp_given = 0;
    double water_temp = 0.0;
};
// The sediment start-up: the transport-capacity method, the sedigraph locations, the sediment
// maps of the cards, the water temperature (no lower than 0 deg C) and the
// kinematic viscosity `kin_viscosity` (m2/s) the start-up derives from it.
void input_sed_options_taken(main_var_struct* var, const input_sed_cards& cards,
                             double kin_viscosity);
// The location lists that output's cards name (IN_HYD_LOCATION, IN_CELLDEPDIS_LOCATION,
// IN_THETA_LOCATION), as output's derivation hands them on: input's file opening opens them and
// its location reader reads them.
struct input_location_cards {
    int in_hyd_location = 0;
    std::string in_hyd_location_file;
    int in_celldepdis_location = 0;
    std::string in_celldepdis_location_file;
    int in_theta_location = 0;
    std::string in_theta_location_file;
};
void input_location_lists_taken(main_var_struct* var, const input_location_cards& cards);
// The sediment table read: it gives n classes.
void input_sed_classes_set(main_var_struct* var, int n);
// The channel's set-up switches the channel sediment routing (on while a request of the cards
// stands, off while the channel file is read and where the file's links take none).
void input_set_chan_sed_routing(main_var_struct* var, int on);
