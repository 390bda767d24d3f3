// Soil-column constituent store of the soil constituent step: layer moisture of every
// cell and the per-layer work vectors of the cell being moved. Sized on the first soil
// constituent step.
#pragma once

#include "framework/flex_array.h"

class sct {
  public:
    sct() = default;
    ~sct() = default;
    sct(const sct&) = delete;
    sct& operator=(const sct&) = delete;

    flex_array_2d<double> theta{0};       // [cell][layer] volumetric moisture
    int n_cells = -1;                     // cell count the store was sized for; -1 until sized
    int n_layers = 0;                     // layer count the store was sized for
    flex_array_1d<double> layer_water{0}; // [0..layers] water held per layer, m
    flex_array_1d<double> face_flux{0};   // [0..layers] flux through each layer face
};
