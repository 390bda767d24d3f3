// Elevation bands and lapse rates: the weather of the one gage carried up and down the basin.
// At start-up the elevation range is cut into bands 100 m high anchored at the gage, and every
// cell gets its band and its distance to the gage; every weather hour the hourly weather step
// has the gage's weather spread over the bands and then over the cells, with their radiation.
#pragma once

class main_var_struct;

// Start-up, after the elevation map: the gage elevation (the lowest cell without
// HMET_ELEV_GAGE), the elevation range of cells and gage and the number of bands.
void Determine_HMET_Elevation_Bands_Information(main_var_struct* var);
// Start-up of long-term runs, after the slopes: the gage table's position columns, every
// cell's distance to each gage and its band.
void main_setup_hmet_elevation_adjustments(main_var_struct* var);

// Band elevations (column 0 of `bands`, rows 0..num_bands) from the gage, and the band b of
// every cell, which lies between band elevations b - 1 and b. A cell that fits no band prints
// a message and keeps its band. The highest elevation is not used.
void Assign_Elevation_Bands_to_Cells(int num_cells, const double* elev, double band_height,
                                     double highest, double lowest, double gage_elevation,
                                     int gage_band, int num_bands, int* LR_Num, double** bands);
// Temperature (deg C), pressure, vapour pressures (mbar) and lapse rate (K/m) of every band
// of one gage from the gage's temperature, pressure and relative humidity (fraction).
void Distribute_Lapse_Rates(double highest, double lowest, double band_height,
                            double gage_elevation, int gage_band, int num_bands, double T, double P,
                            double rh, double** bands);
// Pressure, vapour pressures and lapse rate of one band at temperature Tb (deg C), reached
// from the gage (pressure P, temperature T0 in K, vapour-pressure fraction f) with the lapse
// rate L_reach (1 at the gage's own band); returns the band's rate (dry or moist, K/m).
double Calculate_Lapse_Rate(double T, double P, double rh, double T0, double f, double Tb,
                            double L_reach, int saturated, double* row);
// A cell's weather between band elevations z_lo and z_hi (band b - 1 and b of every gage):
// the band values of the gages, taken from the first gage closer than `capture` (m), else
// weighted by inverse square distance. Returns the saturation vapour pressure; *faults
// counts the messages printable for the cell.
double Interpolate_Gage_Data_Based_on_Bands(double z_lo, double z_hi, double z, double*** bands,
                                            double** gages, int num_gages, int b,
                                            const double* distances, double capture, double* T,
                                            double* rh, double* P, double* cloud, double* wind,
                                            double* e, double* es, int* faults);
// The hour's distribution (every weather format but the gridded one): the band lapse rates,
// the weekly shading, then for every cell its weather, vegetation transmission, sun incidence,
// snow albedo and radiation. The date and hour are the weather record's.
void Determine_Variable_HMET_for_Entire_Basin(main_var_struct* var, int year, int month, int day,
                                              int hour);
