// Evapotranspiration of one hour: a ground-surface energy balance per cell, solved by Newton's
// method for the ground temperature, gives the potential and actual evapotranspiration by the
// Deardorff bulk formula or by Penman-Monteith with an hourly and seasonal canopy resistance.
// Called by the evapotranspiration step (et_step) on every evapotranspiration hour.
#pragma once

// The hour's basin weather (pressure mbar, temperature deg C, wind m/s, humidity percent,
// cloud cover in tenths, direct and diffuse radiation W/m2), calendar and options.
struct et_hour {
    double pres = 1013.25, temper = 0.0, vel = 0.0, rh = 0.0, cloud_cover = 0.0;
    double direct = 0.0, diffuse = 0.0;
    double latitude = 0.0; // degrees
    int year = 0, month = 1, day = 1, hour = 0;
    int penman = 0;         // 1: Penman-Monteith, else Deardorff
    int area_reduction = 0; // 1: actual rates scaled by area_redux
    int seasonal_rs = 0, spring = 0, fall = 0, summer_start = 0, summer_end = 0;
    int first_hour = 0; // 1 on the run's first evapotranspiration hour: Ts starts at the air's
};

// Per-cell arrays (1..n). veg, Kt and Rs are read with Penman-Monteith only; area_redux with
// area reduction only. faults receives the bits of et_fault met by each cell.
struct et_cells {
    int n = 0;
    const double* sox = nullptr;
    const double* soy = nullptr;
    const double* Kt = nullptr;
    double* veg = nullptr; // m; raised to 0.001 under Penman-Monteith in wind
    const double* Rs = nullptr;
    const double* albedo_w_snow = nullptr;
    const double* h = nullptr;           // overland depth, m
    const double* snowdepth_m = nullptr; // m
    const double* area_redux = nullptr;
    double* Ts = nullptr;      // K, carried from hour to hour
    double* fTs = nullptr;     // kW/m2
    double* pot_et = nullptr;  // cm/s
    double* pot_aet = nullptr; // cm/s
    unsigned char* faults = nullptr;
};

// Messages a cell can give, printed after the loop in cell order.
enum et_fault : unsigned char {
    ET_TRANSMISSION_ZERO = 1,
    ET_TRANSMISSION_NEGATIVE = 2,
    ET_NOT_CONVERGING = 4,
    ET_RA_NEGATIVE = 8,
    ET_RA_NOT_A_NUMBER = 16,
    ET_PET_NOT_A_NUMBER = 32,
    ET_AET_NOT_A_NUMBER = 64,
};

// Saturation vapour pressure (kPa) at T kelvin.
double Es(double T);
// One hour of every cell; prints the cells' messages after the loop and returns the air
// temperature it was given (deg C).
double evapo_trans(const et_hour& hour, et_cells& cells);
