// Dikes and their low spots: the dike map (which sides of each cell carry a dike; the overland
// schemes close those faces) and the low-spot file (notches in the dikes, each a weir on one
// side of one cell). The input step calls the reader; the start-up chain checks the low spots
// right after the cell connectivity is built; the overland schemes call the low-spot pass after
// routing every overland step.
#pragma once

#include <string>

class gFILE;
class main_var_struct;

// One low spot, records 1..num_lowspots; the run state owns the array (`lowspots`).
struct ls {
    int row = 0;        // grid row of the low spot's cell
    int col = 0;        // grid column of the low spot's cell
    int side = 0;       // side of the cell: 1 top, 2 right, 4 bottom, 8 left
    double width = 0.0; // crest length as a fraction of the cell size
    double elev = 0.0;  // crest elevation, m
    double flow = 0.0;  // discharge of the last step with flow, m3/s; 0 at start-up
};

// Start-up reader, when a dike map is given: dike_mask from the map and, with a low-spot file,
// the low spots. Errors stop the run.
void Read_Dikes(main_var_struct* var);
// Start-up row after the cell connectivity, with a dike map and a low-spot file: makes the
// low-spot flow marks and checks every low spot against the grid, the dike map, the neighbours
// and the ground; the first bad low spot stops the run (code 4000).
void main_check_lowspots(main_var_struct* var);
// Reads the open low-spot file `name` into *count records 1..*count (*records, made with new[]).
// Returns 1, or 0 after a format error (the run stops).
int read_lowspots(gFILE& file, const std::string& name, int* count, ls** records);
// Removes the first word of `line` with the blanks before it; 0 when that word is "spot" in
// any case, 1 otherwise (also for a line without a word).
int dqGetCard(std::string& line);
// Moves water across the low spots over one overland step of dt seconds, after the routing
// scheme; adds the head-boundary volumes it causes to *lost and *gained (m3).
void lowspot_q(main_var_struct* var, double dt, double* lost, double* gained);
// Submergence factor of a low-spot weir with upstream head h1 and downstream head h2 (m).
double submerged_weir_lookup(double h1, double h2);
