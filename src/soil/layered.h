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

// Layer properties of a record by name; layer k = 1..3 from the surface down.
enum layered_field : int {
    LY_SUCTION = 0,     // capillary head, cm
    LY_KS = 4,          // saturated conductivity, cm/h
    LY_POROSITY = 7,    // porosity
    LY_INITIAL = 10,    // initial moisture
    LY_WILTING = 13,    // wilting point
    LY_FIELD_CAP = 16,  // field capacity
    LY_RESIDUAL = 19,   // residual moisture
    LY_THICKNESS = 22,  // thickness, cm (0 for the third layer: it has no bottom)
    LY_PORE_INDEX = 25, // pore-size distribution index (lambda)
    LY_BUBBLING = 28,   // bubbling-pressure head, cm (negative)
    LY_SPACING = 31,    // node spacing of the Richards column, cm
    LY_HAV_ALPHA = 34,  // Haverkamp alpha, cm
    LY_HAV_BETA = 37,   // Haverkamp beta
    LY_HAV_A = 40,      // Haverkamp A
    LY_HAV_B = 43,      // Haverkamp B
};

// Evapotranspiration values of a soil (plain Richards soil table of long-term runs).
enum layered_et : int {
    LY_ALBEDO = 46,
    LY_VEG_HEIGHT = 47,
    LY_TRANSMISSION = 48,
    LY_CANOPY_RS = 49
};

// The value of `field` for layer k (1..3).
inline double& ly(layered& s, layered_field field, int k) {
    return s.values[field + k - 1];
}
inline double ly(const layered& s, layered_field field, int k) {
    return s.values[field + k - 1];
}
