// Start-up refusal of output cards whose per-cell arrays the run does not allocate: an output
// must never read an array that its process did not create. Called by the start-up chain
// once the options are in the run state (before any output file is opened).
#pragma once

class main_var_struct;

// Prints one message for every output card that is on while the process it reads is off,
// and stops the run (code 4000) when there was any. Returns the number of cards refused.
int main_check_output_cards(main_var_struct* var);
