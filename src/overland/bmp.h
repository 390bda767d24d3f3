// Best-management-practice storage units: the record the BMP reader creates and the run
// state owns (`BMP`). The BMP step fills it; the event start and the end tests read it; the
// rain step puts the rain that falls on a BMP's area into its storage.
#pragma once

// Created by the BMP reader; its arrays come with the BMP model and its destructor
// releases them.
class BMP_struct {
  public:
    BMP_struct() = default;
    // Releases the per-cell and per-BMP arrays.
    ~BMP_struct();
    BMP_struct(const BMP_struct&) = delete;
    BMP_struct& operator=(const BMP_struct&) = delete;

    int num_bmps = 0;       // number of BMP cells
    double* area = nullptr; // [BMP] surface area, m2
    double* vol = nullptr;  // [BMP] water stored, m3
    // 1 when some BMP released water (above 1e-16 m3) in the current BMP step; cleared at
    // the start of every BMP step
    int released = 0;
    int* GNUM_num = nullptr;       // [cell] BMP number of each cell, 0 for a cell without one
    double event_precip_vol = 0.0; // rain into the BMPs in the current event, m3
    double tot_precip_vol = 0.0;   // rain into the BMPs over the run, m3
};

// Rain of `depth` (m) on `cell` of size dx (m): the cell's BMP takes the share that falls on
// its area into storage and into the rain totals; returns the depth left for the rest of the
// cell (the whole depth for a cell without a BMP).
double BMP_take_precip(BMP_struct* bmp, int cell, double depth, double dx);
