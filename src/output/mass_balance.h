// End-of-event water balance: written once per finished event, when the event's end has
// been flagged. Called by the run's loop rows: the balance row, and the rain row when a
// balance is still owed as the next event begins (run/event_end, run/event_start).
#pragma once

#include <cstdio>

class main_var_struct;

// Writes the balance of the event just ended from what the folders' event ends booked (the
// run's balance row runs them first, once `mass_balance_due` is set); in calibration runs it
// ends with the event's calibration line, into forcing's calibration file `calibration`.
void mainloop_EoEv_Mass_Balance(const main_var_struct* var, FILE* calibration);

// The balance's own figures at the start of an event (called by the run's event-start reset,
// run/event_start): the peak, the outlet volume, the infiltrated and exfiltrated volumes and the
// boundary figures start from zero, and the run totals the event lines are differences of
// (exfiltration, lake evaporation, point sources and sinks, interception, canopy sublimation,
// the overland cleanup error) are noted.
void mass_balance_event_start(const main_var_struct* var);

// The same at the start of the run (called by the run's time-step set-up): no exfiltration yet.
void mass_balance_run_start(const main_var_struct* var);

// The event's figures as calibration takes them: the peak and volume at the outlet (discharge,
// or the wash load in sediment calibration) times `factor` (cubic feet per cubic metre with
// QOUT_CFS in discharge calibration, else 1), and the number of locations whose figures
// `qp_loc` and `vol_loc` follow (0 when the location switch is off or they are not there).
struct calib_event_figures {
    double peak = 0.0;
    double volume = 0.0;
    double factor = 1.0;
    int locations = 0;
};
calib_event_figures calibration_event_figures(const main_var_struct* var);

// What the run's own steps set in output's state, at their place in the run:
// - the event's direct evaporation, net infiltration and overland point-source volumes start
//   from zero (the event start, after the channels' balance reset);
void output_event_figures_start(const main_var_struct* var);
// - the time-zone offset (GMT, hours) and the outlet discharge's unit (QOUT_CFS) from the job
//   cards (the run's project settings).
void output_take_time_cards(const main_var_struct* var, double gmt, int qout_cfs);
