// Depth, bulk density and temperature of a cell's snowpack between two snow steps: the old
// pack settles and metamorphoses, new snow joins it with a density set by the air
// temperature, and the pack's temperature follows the air's by conduction. The snow step
// calls it for every updated cell after the step's melt has left the pack.
#pragma once

// W: the water equivalent after the melt (m); depth (m) in and out; waiting: the melt already
// in the cell's waves (m); melt: this step's melt (m); Ta: air temperature (deg C); dt (s); H:
// precipitation on the pack since the last step (mm); snow temperature (deg C), density
// (g/cm3) and the previous air temperature, in and out; Tb: the base temperature (deg C).
void Calculate_Snow_Depth_NWSRFS_Method(int cell, double W, double* depth, double waiting,
                                        double melt, double Ta, double dt, double H, double* Ts,
                                        double* density, double* prev_temp, double Tb);
