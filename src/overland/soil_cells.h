// What the soil's steps change of the cells' water, and nothing else: the depth infiltration
// takes from a pond, a pond taken whole, the pond a Richards column leaves and the pond the
// accounting evaporates. The step takes the handle once, before its cell loop (which may run on
// the thread team, each thread on its own cells), reads a pond through it (`pond[c]`) and calls
// these inline verbs where its kernel lowers one, so the arithmetic stays the kernel's; reading
// and lowering through the one handle lets the compiler keep a depth it has read, as it did.
#pragma once

#include "framework/run_state.h"
#include "overland/overland_state.h"

class ov_soil_cells { // serves: soil
  public:
    explicit ov_soil_cells(main_var_struct* var) : h_(var->ov->h) {}
    // The depths (m) of a test's own cells, for a kernel run outside a run.
    explicit ov_soil_cells(double* depths) : h_(depths) {}
    // The depth (m) standing on cell c.
    double operator[](int c) const { return h_[c]; }

  private:
    double* h_;
    friend inline void ov_take_infiltration(const ov_soil_cells& w, int c, double d);
    friend inline void ov_take_pond_evaporation(const ov_soil_cells& w, int c, double d);
    friend inline void ov_empty_cell(const ov_soil_cells& w, int c);
    friend inline void ov_take_soil_pond(const ov_soil_cells& w, int c, double h);
};

// Infiltration takes d m from cell c's pond.
inline void ov_take_infiltration(const ov_soil_cells& w, int c, double d) {
    w.h_[c] -= d;
}
// The accounting's dry interval evaporates d m of cell c's pond.
inline void ov_take_pond_evaporation(const ov_soil_cells& w, int c, double d) {
    w.h_[c] -= d;
}
// All of cell c's pond goes (into the soil, or a film too thin to count): its depth becomes zero.
inline void ov_empty_cell(const ov_soil_cells& w, int c) {
    w.h_[c] = 0.0;
}
// A Richards column solved: cell c's depth becomes h (m), what the column left ponded.
inline void ov_take_soil_pond(const ov_soil_cells& w, int c, double h) {
    w.h_[c] = h;
}
