// The run's files compared before any is opened: every file the run will write, resolved as
// its opening will resolve it, against every file it reads and against every other file it
// writes. An output that would land on an input, or two outputs on one file, stop the run at
// start-up naming the cards and the files, before an open has emptied anything. The driver's
// start-up chain runs the check after the consistency checks; the toolbox asks for the inputs.
#pragma once

#include <string>
#include <vector>

class main_var_struct;

// A file the run reads: the card (or the fixed name) that names it and the name as given.
struct run_input_file {
    std::string card;
    std::string name;
};

// Start-up row: refuses an output folder that cannot be made, then any clash, each with its
// Error line; returns the number of refusals (the run stops on any).
int main_check_file_clashes(main_var_struct* var);
// The files a run of the project just read reads: the project file, every file a card names
// for reading, the channel hot starts and the land-management maps read back.
// (The card table reaches the option records through writable handles; nothing is changed.)
std::vector<run_input_file> run_input_files(main_var_struct* var);
// True when the two names, as they stand, reach one file (neither need exist).
bool same_file_path(const std::string& a, const std::string& b);
