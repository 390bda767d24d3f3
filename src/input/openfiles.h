// Opening the project's files: every input map, table and location list that a start-up
// reader needs and every output file of the run is opened once, in one fixed order (the run's
// table, run/startup_order), into its stream of the run state, where readers and writers find
// it. The first file that cannot be opened stops the run, naming its role; parameter maps that
// the mapping table can supply may be missing. Here: input's own files and the opening of one
// file that each folder's opener uses.
#pragma once

#include <string>

class gFILE;
class main_var_struct;

// Input's own rows of the file opening, whose order is the run's table (run/startup_order): the
// watershed mask, the elevations and the summary file (from which every message of the error
// record also reaches that file); the hydrograph, cell and soil-moisture location lists, each
// when asked for. False when the run must stop (the error record says why).
bool input_open_grid_and_summary(main_var_struct* var);
bool input_open_hyd_locations(main_var_struct* var);
bool input_open_cell_locations(main_var_struct* var);
bool input_open_theta_locations(main_var_struct* var);

// Opens one file an option group names, as the openers do: a failure stops the run with code 4
// naming `role`, unless `tolerated` (the mapping table provides the parameter; the stream stays
// closed). The name loses its quotes, as every name the file opening opens does. False when the
// run must stop.
bool open_option_file(gFILE& f, std::string& name, const char* mode, const char* role,
                      bool tolerated = false);
// As above for a name held in input's option record (the quotes are taken off where it is held).
bool open_option_file(gFILE& f, char* name, const char* mode, const char* role,
                      bool tolerated = false);
