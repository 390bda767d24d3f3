// Best-management-practice storage units: a storage inside one cell that takes water from
// the cell's depth by an inflow rule, loses it to floor infiltration (through an optional soil
// layer, whose drainage goes to the subsurface) and evaporation, and releases it by an outflow
// rule above its detention volume. The start-up chain calls the reader (card OV_BMP), the
// time loop the BMP step after the overland boundaries and before routing; the rain step puts
// the rain that falls on a BMP's area into its storage.
#pragma once

#include <cstdio>
#include <string>

#include "framework/fixed_array.h"

class main_var_struct;

// Number of the BMPS table's values per ID before the constituent values.
constexpr int kBmpTableValues = 10;

// Created by the BMP reader and owned by the run state (`BMP`); its arrays are freed with it.
// Volumes in m3; event totals are cleared at each event start, run totals never.
class BMP_struct {
  public:
    BMP_struct() = default;
    BMP_struct(const BMP_struct&) = delete;
    BMP_struct& operator=(const BMP_struct&) = delete;
    // Clears every event total (water, sediment, and the mass of each of num_contaminants
    // constituents); for the event start.
    void clear_event_totals(int num_contaminants);

    fixed_array_1d<int> type;    // [BMP] type ("bmp type", sized for every cell)
    int num_bmps = 0;            // number of BMP cells
    fixed_array_1d<int> GNUM;    // [BMP] cell of the BMP (sized for every cell)
    fixed_array_1d<double> area; // [BMP] surface area, m2
    fixed_array_1d<double> vol;  // [BMP] water stored, m3
    fixed_array_1d<double> Ksat; // [BMP] floor infiltration rate, cm/h
    fixed_array_1d<double> det;  // [BMP] detention depth, m
    fixed_array_1d<double> TSS;  // [BMP] sediment state (with sediment transport)
    fixed_array_2d<double> Con_conc; // [BMP][constituent] (with overland constituent transport)
    fixed_array_2d<double> MASS;     // [BMP][constituent] (with sediment transport)
    fixed_array_1d<double> TSS_TE;   // [BMP] sediment trap efficiency
    fixed_array_2d<double> Con_TE;   // [BMP][constituent] constituent trap efficiency
    double step_vol_in = 0.0;    // into the BMPs from their cells in the current step
    double step_vol_out = 0.0;   // out of the BMPs to their cells in the current step
    double step_sed_in = 0.0;
    double step_sed_out = 0.0;
    fixed_array_1d<double> Con_in;  // [constituent] mass into the BMPs in the step
    fixed_array_1d<double> Con_out; // [constituent] mass out of the BMPs in the step
    double tot_vol_in = 0.0;   // run total into the BMPs from their cells
    double tot_vol_out = 0.0;  // run total out of the BMPs to their cells
    double tot_sed_in = 0.0;
    double tot_sed_out = 0.0;
    fixed_array_1d<double> global_Con_mass_in;  // [constituent] run total mass in
    fixed_array_1d<double> global_Con_mass_out; // [constituent] run total mass out
    double event_vol_out = 0.0;            // event total out to the cells
    double event_vol_in = 0.0;             // event total into the BMPs
    double event_sed_out = 0.0;
    double event_sed_in = 0.0;
    fixed_array_1d<double> event_Con_mass_int; // [constituent] event total mass in
    fixed_array_1d<double> event_Con_mass_out; // [constituent] event total mass out
    fixed_array_1d<double> inflow_var;         // [BMP] parameter of the inflow rule
    fixed_array_1d<double> outflow_var;        // [BMP] parameter of the outflow rule
    fixed_array_1d<int> inflow_type;           // [BMP] inflow rule, 1 to 4
    fixed_array_1d<int> outflow_type;          // [BMP] outflow rule, 1 to 4
    // 1 when some BMP released water (above 1e-16 m3) in the current BMP step; cleared at
    // the start of every BMP step
    int released = 0;
    fixed_array_1d<int> GNUM_num;  // [cell] BMP number of each cell, 0 for a cell without one
    double event_precip_vol = 0.0; // rain into the BMPs in the current event
    double tot_precip_vol = 0.0;   // rain into the BMPs over the run
    double event_infil_vol = 0.0;  // floor infiltration in the current event
    double tot_infil_vol = 0.0;    // floor infiltration over the run
    fixed_array_1d<double> soil_vol;   // [BMP] water held in the soil layer, m3
    fixed_array_1d<double> soil_depth; // [BMP] thickness of the soil layer, m; 0 for none
    double event_drain_vol = 0.0;  // drainage to groundwater in the current event
    double tot_drain_vol = 0.0;    // drainage to groundwater over the run
    double event_evap_vol = 0.0;   // evaporation from the BMPs in the current event
    double tot_evap_vol = 0.0;     // evaporation from the BMPs over the run
};

// What one BMP exchanged in one step, m3.
struct bmp_balance {
    double v_in = 0.0;  // from the cell into the BMP
    double v_out = 0.0; // released to the cell
    double infil = 0.0; // through the floor
    double drain = 0.0; // out of the soil layer to the subsurface
    double evap = 0.0;  // evaporated
};

// Start-up reader, when OV_BMP is on: the BMP cells and their properties from the BMPS table.
// Errors stop the run.
void Read_BMPs(main_var_struct* var);
// Reads table `code` (BMPS) of the mapping-table file with its index map into the ten
// per-cell arrays values[0..9] and, for num_contaminants >= 1, con_values[cell][1..n]; the
// map header goes to north..cols. 1 on success, 0 after an error (the run stops).
int ReadBMPMasterTable(const std::string& file, int code, double* const values[kBmpTableValues],
                       double* north, double* south, double* east, double* west, int* rows,
                       int* cols, int** mask, int nrows, int ncols, int num_contaminants,
                       double** con_values, FILE* summary, int quiet);
// Loop step, when the BMP clock is due: every BMP's water balance, the totals, the clock.
void mainloop_ov_BMP(main_var_struct* var);
// With BMPs, the BMP clock takes the overland clock's last and next times; for the event
// start and the jumps between events (run/event_start.cpp, run/event_end.cpp).
void bmp_clock_follow(main_var_struct* var);
// Start-up, with BMPs: the BMP clock takes the overland clock and its step. Called by the
// time-step set-up (run/time_step_setup.cpp).
void bmp_clock_start(main_var_struct* var);
// Event start, with BMPs: the event totals cleared, the clock on the overland clock. Called by
// the event start (run/event_start.cpp).
void bmp_event_start(main_var_struct* var);
// Water balance of BMP k over dt seconds with the evaporation rate evap (m/s); changes the
// cell's depth, the BMP's storage and `released`.
bmp_balance BMP_structure(main_var_struct* var, int k, double dt, double evap);
// Volume (m3) moved in dt seconds by rule 1-4 with parameter p, from depth y (m) and at most
// the available volume V (m3); slopes sx, sy and roughness n for the Manning rule.
double bmp_flow(int rule, double p, double y, double V, double dt, double sx, double sy, double n);
// Evaporation rate (m/s) of the BMP surfaces from the hour's weather in long-term runs.
double bmp_evaporation_rate(const main_var_struct* var);

// Rain of `depth` (m) on `cell` of size dx (m): the cell's BMP takes the share that falls on
// its area into storage and into the rain totals; returns the depth left for the rest of the
// cell (the whole depth for a cell without a BMP).
double BMP_take_precip(BMP_struct* bmp, int cell, double depth, double dx);
// The same for the run's BMPs: the rain step's way into overland's storage (no BMPs: depth).
double ov_bmp_take_precip(main_var_struct* var, int cell, double depth, double dx);
