// Soil-column constituent store of the soil constituent step: layer moisture of every
// cell and the per-layer work vectors of the cell being moved. Sized on the first soil
// constituent step.
#pragma once

#include "framework/flex_array.h"

class main_var_struct;

class sct {
  public:
    sct() = default;
    ~sct() = default;
    sct(const sct&) = delete;
    sct& operator=(const sct&) = delete;

    // Records the counts and sizes the moisture to cells x layers and both vectors to
    // layers + 1 entries, all zero (the flag has no effect).
    void init(int cells, int layers, int flag);
    // Sizes the store on first use and copies the moisture of every layer of every cell from
    // the run's THETA work matrix.
    void update_theta(main_var_struct* var, int cells, int layers);
    // Moves constituent i through every cell's layers for one soil step, working on the
    // run's sct_mass, sct_conc and sct_fd and the step's pending masses.
    void soil_contaminant_transport(main_var_struct* var, int i, int cells);

    flex_array_2d<double> theta{0};       // [cell][layer] volumetric moisture
    int n_cells = -1;                     // cell count the store was sized for; -1 until sized
    int n_layers = 0;                     // layer count the store was sized for
    flex_array_1d<double> layer_water{0}; // [0..layers] water held per layer, m
    flex_array_1d<double> face_flux{0};   // [0..layers] flux through each layer face
};
