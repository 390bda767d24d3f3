// What the soil hands the groundwater step: the solve takes in the columns' bottom flux and
// the exfiltration still owed to the aquifer, clearing them cell by cell in its loops (a cell
// whose head is held clears them in the step's tally), and the Richards coupling adds the
// columns' exchange to the bottom flux, so the soil lends those two arrays for that step.
#pragma once

class main_var_struct;

// The two soil arrays the groundwater step works on in place, null where not made.
struct soil_aquifer_arrays {
    double* bottomfav = nullptr;  // [cell] the columns' bottom flux, cm into the aquifer
    double* exfiltrate = nullptr; // [cell] exfiltration the aquifer gives the surface, m
};
// The arrays of the run's soil, writable, for one groundwater step.
soil_aquifer_arrays soil_arrays_for_aquifer(main_var_struct* var);
