// What the rain step's cell loop changes of the cells' water, and nothing else: the rain a cell
// takes in, a cell emptied under snow calibration and the cell's depth change started again.
// The loop takes the handle once, before it starts (it may run on the thread team, each thread
// on its own cells), and calls the verbs of overland/cell_water on it, which this header
// overloads for it; the arithmetic is theirs.
#pragma once

#include "framework/run_state.h"
#include "overland/overland_state.h"

class ov_rain_cells { // serves: forcing
  public:
    explicit ov_rain_cells(main_var_struct* var) : h_(var->ov->h), dh_(var->ov->dh) {}

  private:
    double* h_;
    double* dh_;
    friend inline void ov_take_rain(const ov_rain_cells& w, int c, double depth);
    friend inline void ov_empty_cell(const ov_rain_cells& w, int c);
    friend inline void ov_clear_depth_change(const ov_rain_cells& w, int c);
};

// The rain of one overland step on cell c: adds `depth` (m), the rain the cell takes in.
inline void ov_take_rain(const ov_rain_cells& w, int c, double depth) {
    w.h_[c] += depth;
}
// Snow calibration: cell c's depth becomes zero, whatever it held.
inline void ov_empty_cell(const ov_rain_cells& w, int c) { w.h_[c] = 0.0; }
// Cell c's rain is where it belongs: its depth change of the step (`dh`) starts again from zero.
inline void ov_clear_depth_change(const ov_rain_cells& w, int c) { w.dh_[c] = 0.0; }
