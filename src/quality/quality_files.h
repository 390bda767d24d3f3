// The files the quality state holds: the constituent load map, opened by the file opening at its
// place in the run's order (the opener the run installs), and the channel nutrient totals; all
// closed at the end of every run (called by output's closing of the run's files).
#pragma once

class main_var_struct;

// Opens the constituent load map of CONTAM_MAP, when the card is on; a map that cannot be read
// stops the run naming it.
void quality_open_contam_map(main_var_struct* var);

// Closes every file handle of the quality state (handles never opened or already closed are left
// as they are).
void quality_close_files(main_var_struct* var);
