// Terrain shading: for every active cell and every hour of a day, whether the terrain toward
// the sun hides it. A ray is marched from each cell toward the sun's azimuth, cell by cell,
// until the terrain under it rises above the sun's line (shaded) or it leaves the grid. The
// hourly weather step fills the table on its first hour and the basin distribution renews it
// weekly (shade_table_update); the radiation of a cell reads its flag for the hour.
#pragma once

class main_var_struct;

// Height (m) of the sun's line above a cell at horizontal distance d (m) toward the sun at
// zenith angle `zenith`: d cot(zenith), with the exact values near 0, pi/4, pi/2, 3 pi/4 and
// pi; a zenith outside 0..pi prints a message and gives 0.
double Calculate_Sun_Elevation(double zenith, double d);
// Nearest whole number of cells to an offset x, halves going toward 0.
int Closest_Neighbor_Int(double x);
// Step in rows (*e, southward) and columns (*f, eastward) of a ray toward azimuth `azimuth`
// (clockwise from north), its larger component 1 in size; an azimuth outside 0..2 pi prints
// a message and gives (0, 0).
void Find_Position_Based_on_Angle(double azimuth, double* e, double* f);
// Ray point of step k: its horizontal distance (m), the offsets of its nearest cell (r0, c0)
// and of the cell beside it toward the point (r1, c1), and the point's fractional distance
// from the nearest cell toward that one.
void Find_Next_Cell_at_Angle(int k, double e, double f, double dx, double* distance, int* r0,
                             int* c0, int* r1, int* c1, double* fraction);
// Terrain elevation at a ray point from the nearest cell's elevation z0 and the second cell's
// z1 (-9999 where the cell is outside the grid or the watershed).
double Determine_Point_Elevation(double z0, double z1, double fraction);
// 1 when the terrain toward the sun (zenith, azimuth) hides the active cell at (row, col) of
// the mask, else 0. The ray ends unshaded at the second row or column from the grid's edge or
// after max_steps steps.
int Direction_Shading(const int* const* mask, const double* elev, int row, int col, int rows,
                      int cols, int max_steps, double zenith, double azimuth, double dx);
// Fills hour `hour` of the shading table of cells 1..num_cells for one sun position; returns
// the percentage of cells shaded.
double Calculate_Shaded_Raster(bool** shade, const int* const* mask, const double* elev, int cols,
                               int rows, int num_cells, double dx, double zenith, double azimuth,
                               int hour);
// Fills hours 0..23 of the shading table for the day of declination `declination` at latitude
// latitude_deg (degrees); returns the percentage of cells shaded at hour 23. The date is not
// used.
double Calculate_HOURLY_Shaded_Raster(bool** shade, const int* const* mask, const double* elev,
                                      int cols, int rows, int num_cells, double dx, int year,
                                      int month, int day, double latitude_deg, int jday,
                                      double declination);

// Fills the run's shading table (hourly_shade) for the day of the current weather hour's sun
// (julian_day, solar_declination). Does nothing when the table does not exist.
void shade_table_update(main_var_struct* var);
// The table is renewed at hour 0 of days 1, 8, 15, 22 and 29 of a month.
bool shade_renewal_due(int day, int hour);
