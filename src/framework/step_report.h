// What a step of the time loop tells the run about its pass: a dry period found, water arrived
// on a dry surface, pipes that delivered to resting cells or channels, infiltration gone to
// sleep, point sources due, the rain started or stopped, an event read, the data or the event
// ended. A step returns it and changes no clock but its own and no run-wide field; the run
// (run/scheduler) acts on it as soon as the step has returned, before the next step, so the next
// step sees what the step used to set itself. Small enough to come back in registers: a pass in
// which nothing happens costs the run one test per step.
#pragma once

struct step_report {
    // What happened, one bit each.
    enum : unsigned {
        event_over = 1u << 0,  // overland: an event run is over (rain stopped, cells and channels
                               // drained)
        data_ended = 1u << 1,  // forcing: the weather data ended, the run stops
        rain_started = 1u << 2,  // forcing: the rain started
        rain_stopped = 1u << 3,  // forcing: the rain stopped
        event_read = 1u << 4,    // forcing: the event counter becomes `event_num`
        dry_period = 1u << 5,    // overland, long-term runs: nothing on the move, a next event
        water_arrived = 1u << 6, // snow, subsurface: water on a dry surface, a wet period starts
        pipes_to_cells = 1u << 7,    // subsurface: a pipe network handed resting cells water
        bmp_follows = 1u << 8,       // with the two above: the BMP clock follows too
        pipes_to_channels = 1u << 9, // subsurface: a pipe network handed resting channels water
        channels_start = 1u << 10,   // subsurface: a gaining stream starts the resting channels
                                     // on a step of `channels_step` seconds
        infiltration_asleep = 1u << 11, // soil: asleep until one overland step after the next
                                        // event
        point_sources_due = 1u << 12,   // quality: overland point sources due, the base step holds
    };
    unsigned what = 0;
    int event_num = 0;          // with event_read
    double channels_step = 0.0; // with channels_start, s

    // Notes `e` when `on`.
    void note(unsigned e, bool on = true) {
        if (on) what |= e;
    }
    bool has(unsigned e) const { return (what & e) != 0; }
    // The rain started (`on`) or stopped; the last word of a step stands.
    void rain(bool on) {
        what = (what & ~(rain_started | rain_stopped)) | (on ? rain_started : rain_stopped);
    }
};
