// The files the forcing state holds: closed at the end of every run (called by output's
// closing of the run's files).
#pragma once

class main_var_struct;

// Closes every file handle of the forcing state (handles never opened or already closed are left
// as they are).
void forcing_close_files(main_var_struct* var);
