// Output's cards: the entries of the hydrograph, location-series, flood, map and link-output,
// plot-window, reservoir-model and TALF cards, which store into output's option group
// (output/output_options.h), and the switches a run derives from them. The run installs the
// section into the card table.
// Also the start-up refusal of output cards whose per-cell arrays the run does not allocate: an
// output must never read an array that its process did not create. Called by the start-up chain
// once the options are in the run state (before any output file is opened).
#pragma once

class main_var_struct;
struct dq_card_section;

// Output's card section: its cards, the fresh group a reading starts from and the derivation of
// the run's switches.
const dq_card_section& output_card_section();
// Sets the output state's map switches from the option group and the job record: the
// infiltration-rate maps need an infiltration method, the channel-discharge maps explicit
// channel routing. What the cards ask of other folders, the run hands them
// (main_hand_output_requests).
void output_derive_switches(const main_var_struct* var);
// Tests the plot window's settings when the window is asked for (XWINDOWS), at their place in
// the consistency checks (input/checks), which call it: a setting that makes the run impossible
// leaves its code in the error record and returns false; a panel whose process does not run is
// warned of and switched off. Returns true when the run may go on.
bool output_check_plot_window(const main_var_struct* var);

// Prints one message for every output card that is on while the process it reads is off,
// and stops the run (code 4000) when there was any. Returns the number of cards refused.
int main_check_output_cards(const main_var_struct* var);
