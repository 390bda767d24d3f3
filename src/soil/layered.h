// Three-layer soil record, one per soil type.
// Filled by the three-layer and Richards soil-table readers; the run state holds
// 100,000 of them (`soil_layers`), indexed by soil type.
#pragma once

// Positions are 1-based as the soil tables number them: values[p - 1] holds position p.
//  1-3 capillary head of layers 1-3 (cm)        5-7 saturated conductivity (cm/h)
//  8-10 porosity                                11-13 initial moisture
// 14-16 wilting point                           17-19 field capacity
// 20-22 residual moisture                       23-25 layer thickness (cm)
// 26-28 pore-size distribution index            29-31 bubbling-pressure head (cm, negative)
// 32-34 node spacing (cm)                       35-46 Haverkamp alpha, beta, A, B per layer
// 47-50 albedo, vegetation height, transmission coefficient, canopy resistance
// 4 and 51-71 unused.
// A plain aggregate, so that a table of them can live in zero-filled storage;
// `layered{}` gives a zeroed single record.
struct layered {
    double values[71];
};
