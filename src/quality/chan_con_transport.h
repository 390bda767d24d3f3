// Channel constituent transport: once per channel constituent step every dissolved
// constituent is advected with the water channel routing moved through each node since the
// last step and dispersed between wet nodes, in Courant-limited sub-steps, each a predictor
// and corrector passes, and exchanged with the channel lakes; the released sources enter as
// rates and the step's masses are booked into the event and run totals. Called by the time
// loop after channel routing (mainloop_chan_transport) and by the benchmark; runs on the main
// thread.
#pragma once

class main_var_struct;

// What one transport step did: its sub-steps (accepted and rejected) and corrector passes.
struct chan_transport_stats {
    long substeps = 0;
    long rejected = 0;
    long passes = 0;
};

// Moves constituent i over dt seconds from the work vectors C, M, E and S of the quality
// state (and the lakes' conc_lake, mass_lake and source_lake) and leaves the result in them.
// A sub-step that leaves a node mass below -1e-6 g is taken again at half its length; below
// 1/1000 s the run stops (code 4000) and false is returned.
bool generic_chan_transporter(main_var_struct* var, int i, double dt,
                              chan_transport_stats* stats = nullptr);
// Loop: the channel constituent transport.
void mainloop_chan_transport(main_var_struct* var);
