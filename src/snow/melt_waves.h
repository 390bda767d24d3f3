// Melt water held in the pack before it reaches the ground: each cell's melt waves, the rate at
// which a new wave leaves the pack (kinematic flow through snow of the cell's permeability) and
// the reset of the cell's snow-flow parameters once its pack is gone. The snow step puts the
// melt in; the melt-to-surface step drains the waves.
#pragma once

// Hourly release rate (m/h) of a new wave of m metres of melt in cell `cell`, from the cell's
// parameter vector p (element 4 the porosity, 5 the depth in cm, 11 the permeability in cm2)
// or the snow Darcy value when that is not negative.
double Determine_Vertical_Percolation_Rate_Through_Snow(int cell, double melt,
                                                        double** snap_korve_params,
                                                        double snow_darcy);
// Shifts the cell's waves on by one place and puts `melt` (m) in the last of its
// `num_melt_waves` waves; returns the cell's total wave water (m).
double Create_Melt_Wave(int cell, double*** Melt_Waves, double melt, double** snap_korve_params,
                        int num_melt_waves, double snow_darcy);
// The cell's parameter vector once its pack is gone.
void Adjust_SNAP_KORVE_Params(int cell, double** snap_korve_params, double porosity,
                              double exponent, double time_step);
