// The hourly snow step of long-term runs: canopy snow, then every cell's pack takes the hour's
// precipitation, melts by the temperature-index, energy-balance or hybrid model, keeps the heat
// deficit and liquid water of the temperature-index accounting, settles, and hands its melt to
// the melt waves that the melt-to-surface step drains. Called by the driver's time loop.
#pragma once

class main_var_struct;

// Loop step: acts on the snow clock; the pack is updated once an hour while snow lies.
void mainloop_snowmelt(main_var_struct* var);

// The per-cell update over interval dt (s); returns 1 when some updated cell still holds snow.
// A weather month outside 1..12 stops the run (the cells are then left as they were).
int snow_melt(main_var_struct* var, double dt);

// The snowpack model's depth of cell i (`snowdepth_m`), W the water equivalent after this step's
// melt and W0 before it (m). A remaining pack starts the model fresh from its parameter vector.
void snap_snow_depth(main_var_struct* var, int i, double W, double W0);

// Days since 21 March less the day of the month; for a month outside 1..12, the two date
// lines and -1000.
int Calculate_day_since_March_21st(int month, int day);

// Seasonal weight of the melt factor n days after 21 March: 1 at the June solstice, 0 at the
// December one.
double snow_season_factor(double n);

// The six-hour precipitation history moves back one hour; the newest hour starts at 0.
void Adjust_SNOW_PRECIP_6HR(double** SNOW_PRECIP_6HR, int num_cells);
