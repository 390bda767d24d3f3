/*
 * Reads the per-cell canopy table and runs the hourly snow pass through the canopy. For each cell
 * the leaf area is blended between its minimum and maximum by month, and the load capacity is 4.4
 * mm per unit of leaf area. Snowfall held in H_Val fills the canopy load, and the pack in
 * snowdepth gives up or takes back the change in that load. The load then sublimates, following
 * the mass balance of an ice sphere, and drips back onto the pack above 273.16 K. Loads are kept
 * in metres of water while the interception and sublimation formulas work in millimetres, hence
 * the factors of 1000.
 */
#include "snow/snow_canopy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "snow/snow_messages.h"
#include "snow/snow_state.h"

namespace {

constexpr double kTiny = 1e-16;
constexpr int kTableSnowCanopy = 36;

// Ice sphere of the sublimation model: radius (m) and density (kg/m3).
constexpr double kRadius = 0.0005;
constexpr double kIceDensity = 916.7;
constexpr double kGasConstant = 8313.0;          // J/(kmol K)
constexpr double kMolecularWeight = 18.01;       // water
constexpr double kLatentSublimation = 2832000.0; // J/kg
constexpr double kAirConductivity = 0.024;       // W/(m K)
constexpr double kDryAirGas = 287.0;             // J/(kg K)
constexpr double kAirViscosity = 1.3e-5;         // m2/s
constexpr double kWindExtinction = 0.9;
constexpr double kExposure = 0.01;
constexpr double kLoadPerLai = 4.4; // mm
constexpr double kUnloading = 0.7;
constexpr double kDripRate = 5.8e-5; // mm per second and kelvin
constexpr double kDripFrom = 273.16; // K

// Sublimation (m) of a canopy load of I mm out of at most Imax at air temperature TK.
double sublimation(double I, double Imax, double lai, double TK, double rh, double u, double S,
                   double albedo, double hv, double dt) {
    // A zero, negative or NaN vegetation height gives no sublimation; the guard also keeps hv / hv
    // below at 1, so the wind decays as exp(-0.36 * lai).
    if (!(hv > 0.0)) return 0.0;
    const double r = kRadius;
    // Shortwave absorbed over the sphere's cross-section pi r^2, reduced by the albedo.
    const double Q = (1.0 - albedo) * 3.14159 * r * r * S;
    const double uc = u * std::exp(-kWindExtinction * lai * (1.0 - 0.6 * hv / hv));
    const double Re = 2.0 * r * uc / kAirViscosity;
    const double Sh = 1.79 + 0.606 * std::sqrt(Re);
    const double es = 611.15 * std::exp(22.452 * (TK - 273.16) / (TK - 0.61));
    const double rv = 0.622 * es / (kDryAirGas * TK);
    const double Dv = 2.06e-5 * std::pow(TK / 273.0, 1.75);
    const double W = (kLatentSublimation * kMolecularWeight / (kGasConstant * TK) - 1.0) /
                     (kAirConductivity * TK * Sh);
    // Mass change rate of one sphere: negative when the air is below saturation (rh under 100),
    // and absorbed radiation makes it more negative, so the returned loss is positive.
    const double dm = (6.28318 * r * (rh / 100.0 - 1.0) - Q * W) /
                      (kLatentSublimation * W + 1.0 / (Dv * rv * Sh));
    // Sphere mass, density times 4/3 pi r^3.
    const double mp = kIceDensity * 4.188786666666666 * r * r * r;
    const double psi = dm / mp;
    // Exposure rises as the load falls below capacity: 0.01 at I = Imax, and 0.01 * 4^0.4, about
    // 0.0174, at a quarter of capacity. The result is in mm, which the division by 1000 turns into
    // metres.
    const double Ce = kExposure * std::pow(I / Imax, -0.4);
    return -(Ce * I * psi * dt) / 1000.0;
}

} // namespace

void Read_Snow_Canopy(main_var_struct* var) {
    snow_state& s = *var->snow;
    // The table is read only when the project has a mapping table that flags the snow canopy;
    // otherwise read stays -1, which leads to the missing-table stop below.
    const int read =
        var->options->mapping_table && input_view(var)->mtable_flags.snow_canopy
            ? ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input,
                              input_view(var)->talf_input_id, input_view(var)->talf_input_file,
                              input_view(var)->mapping_table_file, kTableSnowCanopy, s.SHD,
                              s.LAI_Max, s.LAI_Min, nullptr, nullptr, nullptr, nullptr, &var->north,
                              &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                              var->mask, var->rows, var->cols, summary_stream(), 0, nullptr)
            : -1;
    // 1 means the table was read; an error that is already pending returns without raising a
    // second one.
    if (read == 1 || errptr.stop) return;
    if (read < 0)
        raise_error(ERR_STOP, "%s", snow_msg::kCanopyTableMissing);
    else
        raise_error(ERR_STOP); // the table reader wrote its message
}

void canopy_interception_sublimation_and_drip(
    int num_cells, double dt, double cell_size, int month, const double* veg,
    const double* albedo_w_snow, const double* vel_gridded, int snow_canopy_intercept,
    double* snowdepth, const double* temper_gridded, double pxtemp, const double* rh_gridded,
    const double* inc_solar_rad, const double* SHD, const double* LAI_Min, const double* LAI_Max,
    double* Intercepted_Snow, double* tot_canopy_sublimation_vol, double* Sublimated_from_Canopy,
    double* Drip_from_Canopy, double* H_Val, int* snow_present) {
    if (snow_canopy_intercept != 1) return;
    // Weights for blending the leaf area: all LAI_Max from May to September, all LAI_Min from
    // November to March, half of each in April and October.
    double w_min = 0.0, w_max = 1.0; // May to September
    if (month >= 11 || month <= 3) {
        w_min = 1.0;
        w_max = 0.0;
    } else if (month == 4 || month == 10) {
        w_min = w_max = 0.5;
    }
    bool held = false;
    for (int i = 1; i <= num_cells; ++i) {
        Sublimated_from_Canopy[i] = 0.0;
        Drip_from_Canopy[i] = 0.0;
        // Cells with no canopy, or with neither snowfall nor a load, are skipped with zero
        // sublimation and drip; a load left on such a cell still counts toward snow_present.
        if (SHD[i] < kTiny || LAI_Max[i] < kTiny ||
            (H_Val[i] <= kTiny && Intercepted_Snow[i] <= kTiny)) {
            held = held || Intercepted_Snow[i] > kTiny;
            continue;
        }
        const double lai = w_min * LAI_Min[i] + w_max * LAI_Max[i];
        const double Imax = kLoadPerLai * lai;
        const double Ta = temper_gridded[i];
        // Interception happens only in an hour with snowfall, that is, H_Val above the tiny value
        // and air no warmer than pxtemp.
        if (H_Val[i] > kTiny && Ta <= pxtemp) {
            const double I0 = 1000.0 * Intercepted_Snow[i];
            const double P = H_Val[i];
            // The load nears capacity exponentially with snowfall. With Imax = 8.8 mm, I0 = 0 and
            // P = 8.8 mm: I = 0.7 * 8.8 * (1 - e^-1), about 3.89 mm.
            double I =
                Imax > 0.0 ? I0 + kUnloading * (Imax - I0) * (1.0 - std::exp(-P / Imax)) : 0.0;
            I = std::clamp(I, 0.0, std::max(Imax, 0.0));
            double amount = I;
            // amount is the canopy's new load in mm, capped at this hour's snowfall; H_Val keeps
            // the snowfall the canopy did not take.
            if (I > P) {
                amount = P;
                H_Val[i] = 0.0;
            } else {
                H_Val[i] -= I;
            }
            // The rain step put the whole precipitation on the pack: the pack pays for the
            // load's growth and takes back what a smaller load lets go.
            double change = amount / 1000.0 - Intercepted_Snow[i];
            // A growing load takes no more than the pack holds; a negative change gives snow back
            // to the pack.
            if (change > snowdepth[i]) change = snowdepth[i];
            snowdepth[i] -= change;
            Intercepted_Snow[i] += change;
        }
        if (Intercepted_Snow[i] <= kTiny) continue;

        const double TK = Ta + 273.15;
        const double Qs =
            Imax > 0.0 ? sublimation(1000.0 * Intercepted_Snow[i], Imax, lai, TK, rh_gridded[i],
                                     vel_gridded[i], inc_solar_rad[i], albedo_w_snow[i], veg[i], dt)
                       : 0.0;
        // Only a loss above the tiny value is taken, and at most the whole load; the running total
        // gets it as a volume over the cell's area.
        if (Qs > kTiny) {
            const double taken = std::min(Qs, Intercepted_Snow[i]);
            Intercepted_Snow[i] -= taken;
            *tot_canopy_sublimation_vol += taken * cell_size * cell_size;
            Sublimated_from_Canopy[i] = taken;
        }
        if (TK > kDripFrom) {
            // Drip is 5.8e-5 mm per second and kelvin above 273.16 K: 2 K over 3600 s gives 0.4176
            // mm, that is 0.0004176 m, capped at the load.
            const double d = (TK - kDripFrom) * kDripRate * dt / 1000.0;
            const double dripped = std::min(d, Intercepted_Snow[i]);
            Intercepted_Snow[i] -= dripped;
            snowdepth[i] += dripped;
            Drip_from_Canopy[i] = d;
        }
        held = held || Intercepted_Snow[i] > kTiny;
    }
    // The flag is only ever raised here, never cleared.
    if (held) *snow_present = 1;
}
