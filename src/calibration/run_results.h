// Calibration results of one model run: event peaks and volumes at every output location.
// Held by the run state as `calib_results`; owned by the caller that handed it to the
// per-run driver, else by the run state. Each event start clears the latest location figures,
// each balanced event enters the record.
#pragma once

#include "framework/deep_ptr.h"

class run_results {
  public:
    run_results() = default;
    // Frees each of the four arrays that exists.
    ~run_results();
    run_results(const run_results&) = delete;
    run_results& operator=(const run_results&) = delete;

    int num_events = 0;        // events of the run
    int num_locations = 0;     // output locations + 1 (location 0 is the outlet)
    deep_ptr<double> peaks;    // event-major: event e, location k at k + num_locations x (e-1) + 1
    deep_ptr<double> volumes;  // same layout as peaks
    deep_ptr<double> qp_loc;   // [1..L] peak of the latest event
    deep_ptr<double> vol_loc;  // [1..L] volume of the latest event
};

class main_var_struct;

// Start-up row of a calibration run (`optimize` set): sizes the run's results record, creating
// one that the run then owns when the caller handed none. Every peak and volume reads -999.99
// until its event is recorded, so a run that ends early leaves missing values, not garbage.
void main_calib_init(main_var_struct* var);
// Slot of event `event` (from 1) at location `location` (0 = outlet) in peaks and volumes;
// -1 for event 0.
int event_location_index(const run_results* results, int event, int location);
// Stores one event's peak and volume at one location; nothing for an event outside
// 1..num_events, a location outside 0..num_locations - 1, or a record without arrays.
void Add_Event_To_Calib(run_results* results, int event, int location, double peak, double volume);

// Event start of a calibration run: every calibration location (hydrograph or, when sediment
// is calibrated, sedigraph locations) starts with no peak and no volume, and the results
// record's latest peaks and volumes read -999.99 until the event is balanced. Called by the
// event start (run/event_start.cpp).
void calib_event_start(main_var_struct* var);
// Hands the event just balanced to the run's results (calibration runs holding a results
// record): the latest location peaks and volumes, and the figures of the outlet and of each
// location to Add_Event_To_Calib, as the event's calibration line gives them.
void calib_record_event(main_var_struct* var);
