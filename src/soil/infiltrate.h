// The infiltration step of the time loop: when the infiltration clock is due, takes ponded
// water into the soil by the run's method, couples the surface with a shallow water table
// (exfiltration and leakage), books the infiltrated volumes and advances the clock, jumping
// over dry periods of long-term runs. Called every pass of the time loop by the driver.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// The loop step; acts only when the infiltration clock is due. Reports infiltration going to
// sleep between events.
step_report mainloop_infiltrate(main_var_struct* var);
