// Rain events on the model clock: the start-up pass over the rain file (event count and
// start times, radar geometry, the TPX event list), and the loop step that reads each event
// at its start, turns its gage values into period rates (mm/h) and finds each cell's
// nearest gage. Called by the per-run driver (start-up chain and time loop).
#pragma once

#include "framework/calendar.h"
#include "framework/step_report.h"

class main_var_struct;

// Start-up step: first weather scan of a long-term run, optimisation output, one pass over
// the rain file (event starts into `event_start_julian`), radar set-up and TPX requests.
void main_precip_hmet_init(main_var_struct* var);
// True in the pass in which the loop step reads the next event: one left and the time at its
// start, with no event under way or with the rain of the one before still falling and closed
// by the overland step already run; a TPX event run reads its one event on its first pass.
bool rain_event_due(const main_var_struct* var);
// The events `first` to `last` of the rain file, the ones a long-term run reaches (the start-up
// of its clock picks them): each starts after the one before and no earlier than its last
// record, else they could not all be read in turn; false after the printed stop naming the
// file, both events and their dates.
bool rain_events_follow(const main_var_struct* var, int first, int last);
// Loop step: at the next event's start reads the event, converts its values into period
// rates, checks its dates against the weather data and finds the nearest gages. The run's
// row of this step fires the event-start analyzers and writes a balance still owed before
// it (run/event_start). Reports the rain starting and the event counter the read moves.
step_report mainloop_read_rainfall(main_var_struct* var);
// Event start: no step with rain yet, no minute at which the rain began, radar at its first
// record. Called by the event start (run/event_start.cpp).
void rain_event_counters_start(main_var_struct* var);
// 1 when a rain event starting at r may run with weather data from hs to he; 0 (after its
// printed lines) when the run must stop. Day and hour differences only warn.
int check_dates(int hs_year, int hs_month, int hs_day, int hs_hour, int he_year, int he_month,
                int he_day, int he_hour, int r_year, int r_month, int r_day, int r_hour);
// Fills nearest[cell] with the gage nearest to each active cell's centre (ties to the lower
// gage); false after the printed failure when some cell has no gage within 900 km.
bool find_neighbor(int nrgag, int** mask, double* easting, double* northing, double north,
                   double west, int* nearest, double dx, int rows, int cols);
// Hours from record date a to record date b, counted in days (every year divisible by 4 a
// leap year), hours and minutes.
double precip_delta_t_hours(const date& a, const date& b);
// Turns the GAGES, ACCUM and per-gage RADAR values of the current event into the rate of
// each period (mm/h) in place; false after a printed stop (negative rate, period of no
// length), which names `event`.
bool convert_precip_rates(main_var_struct* var, int event);

// What the run's own steps set in the rain's state, at their place in the run:
// - a START_DATE card given (the time-step set-up), so the run starts at the first event after it;
void rain_note_start_date(main_var_struct* var);
// - the run's first rain event from the rain file, starting at `start` (Julian), its rain not
//   begun yet (the time-step set-up);
void rain_start_file_event(main_var_struct* var, double start);
// - the uniform storm, the run's one event, starting at T and cut into periods of the overland
//   step ov_dt (s) (the time-step set-up);
void rain_start_uniform_storm(main_var_struct* var, double T, double ov_dt);
// - the event's first rain still to reach a surface not yet measured (1), or measured with its
//   water already on it (0) (the event start);
void rain_set_first_pending(main_var_struct* var, int pending);
// - the basin's latitude (degrees), from the LATITUDE card (the run's project settings).
void forcing_set_latitude(main_var_struct* var, double latitude);

// End of an event's balance: one more event of the rain file is done.
void rain_event_done(main_var_struct* var);
