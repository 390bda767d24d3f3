// Clocks that follow other clocks: the constituent sub-clocks take the overland or channel
// clock whenever those are set or moved. Shared by the overland constituents' clocks
// (quality/con_clocks) and the channel's clock and event start (channel/chan_clock,
// channel/chan_event).
#pragma once

class main_var_struct;
struct process_clock;

// Overland constituent transport, precipitation source and, with the contaminant table, uptake
// and decay take the overland clock `ov`; the infiltration source takes the infiltration clock.
void ov_constituent_clocks_follow(main_var_struct* var, const process_clock& ov);
// Channel constituent transport and outlet and, with the contaminant table, decay and, with
// nutrients, kinetics take the channel clock `chan`; so does the groundwater exchange when
// `gw_exchange` is true.
void chan_constituent_clocks_follow(main_var_struct* var, const process_clock& chan,
                                    bool gw_exchange);
