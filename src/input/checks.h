// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. Called
// by the per-run driver.
#pragma once

class main_var_struct;

// Tests the working fields against each other in a fixed order; the outcome is errptr (the
// result carries no meaning).
int main_consistency_checks(main_var_struct* var);

// A process folder checks its own cards through the check the run installs here for its place
// among the checks (the per-run driver installs them before the project is read); with none
// installed nothing is checked there. A check leaves its refusal in the error record and
// returns false; the checks then end. The places:
enum class checks_slot {
    // forcing: the weather file formats and the evapotranspiration method, after the roughness
    weather_and_et_method,
    // forcing: a uniform storm's intensity and duration, after the weather file formats and the
    // evapotranspiration method
    uniform_rain,
    // forcing: the evapotranspiration parameters of a long-term run, after its soil method
    et_parameters,
    // overland: uniform and distributed roughness both given (first of all)
    overland_roughness,
    // overland: snow routing with the explicit scheme, after the aquifer layer thickness of a
    // Richards run
    overland_snow_routing,
    // channel: a positive Courant limit with explicit routing, after the refusal of implicit
    // routing
    courant_limit,
    // subsurface: the aquifer node's thickness with Richards columns, before their Green-Ampt
    // maps are cleared
    richards_aquifer,
    groundwater, // subsurface: the aquifer's cards, after the channel checks
    // run: the land-management coupling's cards and, with TPX, no simulated groundwater (last of
    // all)
    land_management,
    plot_window, // output: the plot window's settings, after the rain checks
    count
};
using main_check = bool (*)(main_var_struct* var);
// Installs the check of `slot` for every run from now on (null: none).
void main_checks_set_check(checks_slot slot, main_check check);

