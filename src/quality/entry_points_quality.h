// Entry points of the sediment, contaminant and nutrient readers and steps that the start-up
// chain and the time loop call before their modules exist. Each does nothing; a project that
// switches such a process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Contaminant parameters and arrays.
void Read_Overland_Contaminants(main_var_struct* var);
// Start-up: initial constituent masses.
void init_ov_constituent_mb(main_var_struct* var);
// Start-up: transport modules.
void main_init_TMT(main_var_struct* var);
// Loop: overland point-source water.
void mainloop_ov_contam_pointsource(main_var_struct* var);
// Loop: soil-column constituents.
void mainloop_soil_contaminant(main_var_struct* var);
// Loop: sediment-bound constituents overland.
void mainloop_ov_sediment_contam(main_var_struct* var);
// Loop: overland constituent sources and sinks.
void mainloop_ov_source_term(main_var_struct* var);
// Loop: overland constituent transport.
void mainloop_overland_transport(main_var_struct* var);
// Loop: sediment-bound constituents in channels.
void mainloop_chan_sediment_contam(main_var_struct* var);
// Loop: channel and lake constituent sources.
void mainloop_chan_source_term(main_var_struct* var);
// Loop: channel constituent transport.
void mainloop_chan_transport(main_var_struct* var);
// End of an event with soil erosion: the overland class totals and the channel sand and wash
// load left.
void event_sediment_sums(main_var_struct* var);
// End of an event with constituent transport: the constituent masses left overland, in the
// soil, the channels and the lakes.
void event_constituent_masses(main_var_struct* var);
// Channel step: sand transport of the channel nodes over `step` seconds.
void chan_sedxport(main_var_struct* var, double step);
// Channel step: wash-load transport of the channel nodes over `step` seconds.
void chan_wash_transport(main_var_struct* var, double step);
