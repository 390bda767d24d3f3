// Transport capacity, median grain size, rain splash and flow detachment of one cell over one
// overland step. Called by the erosion step (erosion.h), which picks their coefficients; every
// quantity is a solid volume in m3 for the whole step and the whole cell.
#pragma once

class ov_sed_var_struct;

// Density of water (kg/m3) and the specific gravity every mass-to-volume conversion of the
// erosion model takes, whatever the classes' own.
constexpr double kSedWaterDensity = 998.2;
constexpr double kSedSolidGravity = 2.65;

// The classes and stores of one cell that the routines read and write.
struct sed_cell {
    ov_sed_var_struct& sed;
    int classes; // number of sediment classes
    int cell;
};

// Transport capacity (m3) of the step by `method` (0..9): S slope, h depth (m), q unit
// discharge (m2/s), dt (s), W cell width (m), sed_K the cell's factor, k = dt W / (998.2 x
// 2.65), f the open fraction. Method 1 also writes the class fractions of the store it uses.
double Tc_Calculation(int method, const sed_cell& c, double S, double h, double q, double dt,
                      double W, double sed_K, double k, double f);
// Median grain size of the cell's sediment (micrometres), from its suspended store, else its
// deposits, else the soil; writes that store's class fractions (and the totals in class 0).
double Search_D50(const sed_cell& c);
// Rain splash of a rate I (mm/h) on a cell of depth h (m): K the cell's erodibility, a and b
// the coefficients of the rain band. `channel_cell` != 0 keeps the soil of a channel cell.
// Every volume put into suspension is added to eroded[cell][class] and eroded[cell][0].
void Drainfall(const sed_cell& c, double I, double h, double dt, double W, double K, double a,
               double b, int channel_cell, double** eroded);
// Flow detachment against the capacity Tc (m3): coef, ex and crit the detachment parameters;
// open_area the unblocked fraction of the cell (1 without flow blockage).
void Detachment_Calculation(const sed_cell& c, double S, double h, double dt, double W, double coef,
                            double ex, double crit, int channel_cell, double** eroded, double Tc,
                            double open_area);
