// The one-dimensional snowpack of the snow-depth model: compaction, grain growth, permeability,
// a frozen surface layer, the wetted depth at irreducible saturation and kinematic water fronts
// that drain at the pack bottom. Units: cm of snow or water, g/cm3, seconds, deg C.
#pragma once

// Water fronts a cell can hold at once; one more stops the run.
inline constexpr int kSnapMaxWaves = 50;

// The pack during one call. Waves are rows 1..nw of `wave`: [1] minus the creation time,
// [2] the pack depth at creation, [3] water (cm), [4] arrival at the bottom after creation
// (0 when it cannot arrive), [5] the time its tail has left, or -1 while still in the pack.
struct snap_pack {
    double n = 3.0;                       // exponent of the flux law
    double phi = 0.0;                     // effective porosity
    double D = 0.0;                       // depth
    double Ws = 0.0;                      // water equivalent
    double S = 0.0;                       // irreducible water saturation
    double rho = 0.0;                     // density
    double k = 0.0;                       // intrinsic permeability
    double b = 0.0;                       // celerity coefficient
    double Do = 0.0, Dw = 0.0, Dwo = 0.0; // depth and wetted depth of the previous call, wetted
    double G1 = 0.0, G2 = 0.0;            // grain sizes of the wet and the dry snow
    double t = 0.0;                       // elapsed time of the model
    double Tc = 0.0;                      // mean cold of the freezing spell (deg C below 0)
    double L = 0.0, X = 0.0;              // liquid store, water held at irreducible saturation
    double Df = 0.0;                      // frozen-layer depth
    int count = 0;                        // hours in the freezing spell
    int nw = 0;                           // number of waves
    double dt = 3600.0;                   // step length
    double Ta = 0.0, P = 0.0, u = 0.0;    // air temperature, input water, wind of this step
    double** wave = nullptr;              // the cell's wave table (rows 1..51, columns 1..5)
    int cell = 0;                         // named by the message of a full wave table
    bool full = false;                    // a wave did not fit the table
};

// Grain sizes, permeability and the celerity coefficient for the step.
void snap_grains(snap_pack& s);
// Compaction (0), new snow (1), rain into the liquid store (2), outflow taken from the pack (3).
void snap_predsndp(snap_pack& s, int mode, double value);
// Irreducible saturation and wetted depth: after the input (1; W the water that moves on),
// water a added (2), refreezing by a (3).
void snap_predictswi(snap_pack& s, int mode, double a, double W = 0.0);
// Freezing and wetting of the surface water M; returns the water that moves on.
double snap_satvolume(snap_pack& s, double M);
// Depth of the front of wave k at age a.
double snap_front_depth(const snap_pack& s, int k, double a);
// Time from its creation at which the front of wave k reaches the depth of its row.
double snap_arrival(const snap_pack& s, int k);
// Water wave `row` has drained between its ages a1 and a2 (ages below 1e-300 count as 1).
double snap_drained(const snap_pack& s, const double* row, double a1, double a2);
// Merges the last wave into the one before (mode 1) or the second into the first at the bottom
// at time `now` (mode 2).
void snap_collide(snap_pack& s, int mode, double now);
// Merges the waves the newest has overtaken.
void snap_check_waves(snap_pack& s);
// Surface input, compaction, freezing and wetting, and the step's new wave.
void snap_getwave(snap_pack& s, double p2);
// Drainage at the bottom over the window from t to t + dt; returns the outflow.
double snap_shoveout(snap_pack& s);
// Removes wave w, moving the later ones up.
void snap_remove_wave(snap_pack& s, int w);

// One step of a cell's pack. The p arguments are the cell's parameter vector elements, updated
// in place; `state` is the cell's saved state [1..23] and `wave` its wave table. RH and the
// three zeros are unused inputs kept for the caller's argument order.
void SNAP(int mode, double P, double Ta, double RH, double u, double z1, double z2, double z3,
          double p1, double p2, double& n, double& phi, double& D, double& Ws, double& S, int dt,
          double* state, double** wave, double& rho, double& k10, double& k11, int cell = 0);
