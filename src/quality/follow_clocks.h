// Clocks that follow other clocks: the constituent sub-clocks take the overland, infiltration,
// soil-moisture or channel clock handed in whenever those are set or moved. These are the
// verbs of quality's clocks; when each is called is the run's scheduler's rule
// (run/scheduler.cpp), and the overland constituents' own clock module (quality/con_clocks).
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

// The nutrient model's copy of the overland clock `ov` (with the nutrient model made).
void nutr_clock_follow(main_var_struct* var, const process_clock& ov);
// The soil kinetics of the nutrient model take the soil-moisture clock `sm`.
void soil_kinetics_clock_follow(main_var_struct* var, const process_clock& sm);
// The overland-to-channel source takes the overland clock `ov`.
void ov_chan_src_clock_follow(main_var_struct* var, const process_clock& ov);
// The soil constituents' next step at `next` (Julian).
void soil_con_clock_set_next(main_var_struct* var, double next);
// A dry-period jump: transport takes the infiltration clock `inf`'s step, and transport, the
// infiltration source, uptake and decay its next step; the exit to the outlet (without
// channels) or to the channels takes the overland clock `ov`'s next step.
void ov_con_clocks_jump(main_var_struct* var, const process_clock& inf, const process_clock& ov);
// Infiltration sleeps until `next` (Julian): so do transport and the infiltration source and,
// with the contaminant table, uptake and decay.
void ov_con_clocks_sleep_until(main_var_struct* var, double next);
// The pipes wake the resting cells: transport, the infiltration source, the exit and, with the
// contaminant table, decay and uptake take the overland clock `ov`'s last and next steps.
void ov_con_clocks_wake(main_var_struct* var, const process_clock& ov);
// A wet period starts: transport takes the overland clock `ov` whole, the infiltration source
// the infiltration clock `inf`'s times, the exit and, with the contaminant table, decay and
// uptake the overland clock's times.
void ov_con_clocks_wet_start(main_var_struct* var, const process_clock& ov,
                             const process_clock& inf);
