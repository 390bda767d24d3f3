// What the process set-ups complete of input's derived switches and of the sediment option
// record (`sed_flags`), which the project reader starts from the cards and many steps read:
// the set-ups hand the values through these, at the point of their start-up where they are
// known, so that input's state keeps one writer.
#pragma once

class main_var_struct;

// The sediment classes travel as constituents: overland transport, its contaminants and the
// constituent transport are on, and the channel transport with explicit channel routing.
void input_sed_constituents_switched_on(main_var_struct* var);
// The sediment start-up: the transport-capacity method, the sedigraph locations, the sediment
// maps and files of the option record, the water temperature (no lower than 0 deg C) and the
// kinematic viscosity `kin_viscosity` (m2/s) the start-up derives from it.
void input_sed_options_taken(main_var_struct* var, double kin_viscosity);
// The sediment table read: it gives n classes.
void input_sed_classes_set(main_var_struct* var, int n);
// The channel's set-up switches the channel sediment routing (on while a request of the cards
// stands, off while the channel file is read and where the file's links take none) and the
// channel constituent transport (on for sediment routed as constituents).
void input_set_chan_sed_routing(main_var_struct* var, int on);
void input_set_chan_con_trans(main_var_struct* var, int on);
