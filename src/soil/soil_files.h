// The files the soil state holds: opened by the soil's openers, which the run installs at their
// places in the run's file opening (input/openfiles), and closed at the end of every run (called
// by output's closing of the run's files).
#pragma once

class main_var_struct;

// Closes every file handle of the soil state (handles never opened or already closed are left
// as they are).
void soil_close_files(main_var_struct* var);

// The openers. A file that cannot be opened stops the run naming its role, unless the mapping
// table holds what it gives (the stream stays closed then).
// With the layered, Richards or redistribution method: the soil type map (by the name of card
// SOIL_TYPE_MAP, else the one the mapping table gives for the retention option; a name longer
// than the soil state holds stops the run) and the layer table; both are required unless the
// mapping table holds the method's own table.
void soil_open_tables(main_var_struct* var);
// With Green-Ampt or redistribution: the initial moisture map and the maps of conductivity,
// capillary head and porosity, and with redistribution those of the pore index and residual
// saturation, each when its card is given.
void soil_open_green_ampt_maps(main_var_struct* var);
// The soil-moisture hot-start map (READ_SM_HOTSTART).
void soil_open_sm_hotstart(main_var_struct* var);
