// Sacramento soil-moisture accounting model: the basin record of its stores.
// Read at start-up by the Sacramento reader and advanced by the Sacramento loop step.
#pragma once

// The basin's five stores and their parameters; depths in mm of water over the basin,
// rates per Sacramento step. All zero when constructed.
struct fland_params {
    double uztwm = 0.0; // upper-zone tension water capacity
    double uzfwm = 0.0; // upper-zone free water capacity
    double uzk = 0.0;   // fraction of upper-zone free water drained as interflow per step
    double zperc = 0.0; // percolation multiplier under a dry lower zone
    double rexp = 0.0;  // exponent of the percolation demand curve
    double lztwm = 0.0; // lower-zone tension water capacity
    double lzfsm = 0.0; // lower-zone supplementary free water capacity
    double lzfpm = 0.0; // lower-zone primary free water capacity
    double lzsk = 0.0;  // fraction of supplementary free water drained as base flow per step
    double lzpk = 0.0;  // fraction of primary free water drained as base flow per step
    double pfree = 0.0; // fraction of percolation going straight to the lower free stores
    double saved = 0.0; // lower-zone free water held back from the lower tension store
    double uztwc = 0.0; // upper-zone tension water content
    double uzfwc = 0.0; // upper-zone free water content
    double lztwc = 0.0; // lower-zone tension water content
    double lzfsc = 0.0; // lower-zone supplementary free water content
    double lzfpc = 0.0; // lower-zone primary free water content
    double total_residual = 0.0; // running water-balance residual
    double outflow = 0.0;        // outflow of the last step
    double pbase = 0.0;          // percolation base: lzsk x lzfsm + lzpk x lzfpm
};

class gFILE;
class main_var_struct;
struct da_line;

// Card number of the line's first word in the Sacramento file (0 header, 1-16 and 19 values,
// 17 num_basins, 18 basin, 20 unknown or empty); takes the word off the line.
int dqGetSACCard(da_line& line);
// Reads the Sacramento file `file` (opened) named `name` into `rec` and bounds it; 1 when the
// run may go on, 0 after a message and a raised stop.
int read_sacramento_params(gFILE& file, const char* name, int* num_basins, fland_params* rec);
// Topographic index ln(a / tan b) of every watershed cell into `topo_dex`; 0 after a stop.
int calc_topo_dex(const double* elev, int* const* mask, double* topo_dex, int rows, int cols,
                  double gridsize);
// Sub-steps of a model step for upper free water plus excess input `depth` (mm).
int sac_sub_steps(double depth);
// One model step: P input (mm), ET demand in and actual evapotranspiration out (mm), deep
// recharge out (mm, always 0). Advances the contents, the residual and the outflow.
void sac_sma(double P, fland_params* rec, double* ET, double* deep);
// Start-up: reads the Sacramento file of the project and, with TOPO_INDEX, the index.
void Read_Sacramento(main_var_struct* var);
// Loop: one hourly Sacramento step on the infiltration since the last one.
void mainloop_sac_sma(main_var_struct* var);

// The water of the Sacramento stores (m3) with the outflow they released that the channel has
// not taken yet: the storage the balances compare.
double sac_storage_vol(const main_var_struct* var);

// The run's soil totals in the model's terms, for the global balance at the run's end (the
// soil's run end): tension water is the soil (`sac_run_init_soil_vol`), free water the aquifer
// (`sac_run_init_gw_vol`), and the evapotranspiration is the model's (`sac_tot_evap_vol`).
void sac_run_totals(main_var_struct* var);
