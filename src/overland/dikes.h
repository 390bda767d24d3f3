// Dike low spots, one record per low spot 1..num_lowspots, read from the low-spot file
// before the connectivity step; the run state owns the array (`lowspots`).
#pragma once

struct ls {
    int row = 0;        // grid row of the low spot's cell
    int col = 0;        // grid column of the low spot's cell
    int side = 0;       // side of the cell: 1 top, 2 right, 4 bottom, 8 left
    double width = 0.0; // crest length as a fraction of the cell size
    double elev = 0.0;  // crest elevation, m
    double flow = 0.0;  // discharge of the last step with flow, m3/s; 0 at start-up
};

class main_var_struct;

// Moves water across the dike low spots over one overland step of dt seconds, after the
// routing scheme; adds the head-boundary volumes it causes to *lost and *gained (m3).
void lowspot_q(main_var_struct* mv, double dt, double* lost, double* gained);
