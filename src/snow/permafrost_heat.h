// Permafrost heat model: implicit one-dimensional conduction with freezing and thawing in the
// column of every permafrost cell, the surface held at the air temperature, the bottom at a
// fixed geothermal gradient. The loop step mainloop_GIPL runs it on the permafrost clock.
#pragma once

#include "framework/deep_ptr.h"

#include <string>

class main_var_struct;
struct permalayered;
struct gipl_diag_file;

// The iteration limit of one column in one step.
inline constexpr int kGiplIterations = 7;

// Unfrozen water content a |c - T|^b.
double unfrWater(double T, double a, double b, double c);
// The layer (1-based) of soil type t holding depth z (m): the first whose bottom plus 0.001 m
// reaches z, else the last.
int numLayers(double z, int t, const permalayered& p);
// Thermal conductivity at depth z and temperature T (deg C).
double soilThermalConductivity(double z, double T, int t, const permalayered& p);
// Volumetric heat capacity at depth z and temperature T; when the soil is not thawed, the
// unfrozen water content goes to *wunf and the layer to *layer (both may be null).
double heatCapacity(double z, double T, int t, const permalayered& p, double* wunf = nullptr,
                    int* layer = nullptr);

// Work of one thread: the iterate and the sweep vectors (node dimension + 1 entries each) and
// the unfrozen water last evaluated per type and layer (cell 0: none).
struct gipl_work {
    deep_ptr<double> U, P, Q;
    deep_ptr<int> wunf_cell;
    deep_ptr<double> wunf_val;
    int last_cell = 0; // the last column this thread computed in the step
};

// One step of dt seconds of the column of `cell`, soil type t, air temperature Ta: T (nodes
// 1..n) goes from the old to the new temperatures. Returns the iterations made.
int gipl_column(const permalayered& p, int t, int cell, double Ta, double dt, double* T,
                gipl_work& w);

// What one step of every column reads and changes.
struct gipl_step_view {
    int num_cells = 0;
    const int* cells = nullptr; // the permafrost cells in cell order, [1..num_gipl_cells]
    int num_gipl_cells = 0;
    double** perma_tem = nullptr;
    const int* GIPL_soiltype = nullptr;
    double* U1 = nullptr;
    double* gipl_temperature = nullptr;
    double Ta = 0.0;
    permalayered* p = nullptr;
    int step_count = 0;
    int overland_lake_map = 0;
    const int* oland_lake_new = nullptr;
    int lakes_present = 0;
    const int* lake_mask = nullptr;
    gipl_work* work = nullptr; // one per thread slot
    int slots = 0;
    gipl_diag_file* diag = nullptr; // "temprof_out.txt"
};
// One step of dt whole seconds of every permafrost column outside the lakes. Returns 0, or -9
// when its diagnostic file cannot be written (the columns are computed all the same).
int GIPL(gipl_step_view& v, int dt);

// Allocates the heat model's thread work and the list of permafrost cells (start-up).
void gipl_alloc_work(main_var_struct* var);
// The step view of the run.
gipl_step_view gipl_view_of(main_var_struct* var);
// Loop step: one heat step when the permafrost clock is due.
void mainloop_GIPL(main_var_struct* var);
