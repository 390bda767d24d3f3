// Sediment start-up: the sediment cards into the sediment records, the output files they name,
// the SEDIMENTS and SOIL_EROSION_PROPS tables of the mapping-table file and the derived values
// of each class (density, fall velocity, sand or fine, class order). Called once from the
// reading order of the start-up chain when SOIL_EROSION is given.
#pragma once

#include <string>

class gFILE;
class main_var_struct;
class ov_sed_var_struct;

// Kinematic viscosity of water (m2/s) at `water_temp` degrees C (negative values read as 0).
double sed_kin_viscosity(double water_temp);
// Settling velocity (m/s) of a grain of diameter d (m) and specific gravity s in water of
// viscosity nu (m2/s): Stokes' law up to 1e-4 m, the general formula above.
double sed_fall_velocity(double d, double s, double nu);

// Start-up step: with soil erosion on, fills the sediment records, opens the sediment files
// and reads both sediment tables. Failures through the error record.
void Read_Sediments(main_var_struct* var);
// Opens the sediment output and location files in their fixed order; the first that cannot be
// opened stops the run with code 4 naming its role.
void main_opensedfiles(main_var_struct* var);
// The channel set-up's reading of the sedigraph locations from the files opened here (input's
// location reader, handed them).
void sed_read_locations(main_var_struct* var);
// Reads the SEDIMENTS block of the mapping table `file` into the per-class arrays of `sed`
// and sets `num_classes` (0 without the block or its NUM_SED line). Returns 1, or 0 after an
// error (64, or a row whose diameter or specific gravity the formulas cannot take).
int ReadSedimentsTable(const std::string& file, int& num_classes, ov_sed_var_struct& sed);
// Reads the SOIL_EROSION_PROPS block (table code `code`) and its index map into the five
// per-cell property arrays and the soil fractions of `sed`. Returns 1, or 0 after errors 64,
// 65, 66, 91 or a cell whose ID has no row.
int ReadSedErosPropsMasterTable(main_var_struct* var, const std::string& file, int code,
                                ov_sed_var_struct& sed, int num_classes);
