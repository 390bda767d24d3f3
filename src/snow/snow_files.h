// The files the snow state holds: closed at the end of every run (called by output's
// closing of the run's files).
#pragma once

class main_var_struct;

// Closes every file handle of the snow state (handles never opened or already closed are left
// as they are).
void snow_close_files(main_var_struct* var);
