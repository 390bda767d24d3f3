// End of an event and of the run: the end test decides each pass whether the current event
// (and the run) is over, and between the events of a long-term run moves the overland clock,
// the run's base clock, and the idle process clocks (each through its own folder) to the next
// event's start; the event-over step then does the end-of-event actions (TPX/BRUK exchange
// with its move to the next event, channel beds) and hands the event to the end-of-event
// balance, whose row writes it and gives the event to the calibration results.
// Loop steps of the per-run driver, after the channel step and the progress line.
#pragma once

class main_var_struct;

// Ends the run at END_TIME or after TOT_TIME (event mode), ends long-term and TPX events
// when the outlet has fallen back below EVENT_MIN_Q after the rain; runs analyzer trigger 4.
void mainloop_check_end_of_event(main_var_struct* var);
// Acts once per ended event: BRUK exchange and the TPX next-event clocks, channel beds,
// then `mass_balance_due` = 1; a failed exchange file stops the run.
void mainloop_event_over(main_var_struct* var);
// Loop row of the end-of-event balance (mainloop_EoEv_Mass_Balance): when a balance is due,
// clears `mass_balance_due`, runs each folder's event end (what the balance reads is booked
// there), writes the balance (output/mass_balance), then hands the event to the run's
// calibration results.
void mainloop_balance_row(main_var_struct* var);
// The run's end, before its summary (main_finish_output): each folder's run end books what the
// summary reads.
void main_run_end(main_var_struct* var);
