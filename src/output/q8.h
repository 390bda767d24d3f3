// Reservoir-model (Q8) segment fluxes: the flux record the run state owns through `q8_data`,
// and the inflow and segment-flux rows the hydrograph step hands over. The Q8 cards fill the
// option record's `q8` (input/q8_options), which the run state points at (`q8_opts`). The
// files themselves come with the reservoir-model output; until then the row writers have
// nothing to write to.
#pragma once

#include "input/q8_options.h"

class main_var_struct;

// Segment-flux state; its lists and flux file come with the flux set-up. Empty when
// constructed.
class q8_data_struct {
  public:
    q8_data_struct() = default;
    ~q8_data_struct() = default;
    q8_data_struct(const q8_data_struct&) = delete;
    q8_data_struct& operator=(const q8_data_struct&) = delete;
};

// Releases the flux record with everything it holds (closing its file) and clears *p;
// nothing when *p is null.
void q8FluxFree(q8_data_struct** p);

// Start-up row right after the project is read: starts the inflow file of Q8_INPUT (the TALF
// twin with MAP_TYPE 4), when the run points `q8_opts` at the options.
void main_q8_start(main_var_struct* var);
// Starts the reservoir-model inflow file `name` (Q8_INPUT). The inflow writer is not part of
// this build yet (the card is refused at start-up), so nothing is opened or written.
void q8InitializeWrite(const char* name);
// The TALF-format twin, called instead when MAP_TYPE is 4; does nothing.
void q8InitializeWrite_x(const char* name);
// Adds one base step of overland and channel flow to the segment sums (qx, qy: face
// discharges in m3/s; channel: explicit channel routing on; width: cell size in m).
void q8TrackFlux(q8_data_struct* data, double* qx, double* qy, int num_cells, int* rightcon,
                 int* belowcon, int channel, double** qp, double width);
// Writes one inflow row (day of the year with its fraction, outlet discharge in m3/s).
void q8WriteTimeStep(double day, float q);
// Writes one row of segment fluxes (day of the year with its fraction).
void q8WriteFlux(q8_data_struct* data, double day);
