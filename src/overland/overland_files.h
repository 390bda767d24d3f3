// The files the overland state holds: opened by its openers at their places in the file opening
// (input/openfiles, where the run installs them) and closed at the end of every run (called by
// output's closing of the run's files).
#pragma once

class main_var_struct;

// Opens the overland lake map and lake file (with OVERLAND_LAKE_MAP), the retention-depth map
// (with RETEN_DEPTH) and the roughness map (with ROUGHNESS), in that order: a file that cannot be
// opened stops the run naming its role, unless the mapping table has the retention or roughness
// section for that map (the stream then stays closed).
void ov_open_surface_maps(main_var_struct* var);
// Opens the initial depth map (with OV_INIT_DEPTH or READ_OV_HOTSTART); one that cannot be
// opened stops the run.
void ov_open_hotstart(main_var_struct* var);
// Closes every file handle of the overland state (handles never opened or already closed are left
// as they are).
void ov_close_files(main_var_struct* var);
