// Run-state record: the whole state of one simulation. The per-run driver creates one record per
// run on the free store, hands it to every start-up and loop step, and destroys it when the run is
// over. The record holds the option records and one state per subsystem, each declared in its own
// folder (`chan` in channel/channel_state.h, ...), plus the run-wide fields: the grid and its
// cells, the calendar and the base clock, the run's control flags and the land-management
// exchange. Everything is freed with its holder, so that calibration can run the model thousands
// of times in one process; only a results record handed in by the caller is given back to it.
#pragma once

#include <memory>
#include <string>

#include "framework/calendar.h"
#include "framework/fixed_array.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"

struct channel_state;
struct overland_state;
struct input_state;
struct forcing_state;
struct soil_state;
struct snow_state;
struct subsurface_state;
struct quality_state;
struct output_state;
struct calibration_state;
struct balance_state;
struct coupling_record;
class dunveloptions;
struct dunveljobcontrolrecord;
struct snow_options;
struct forcing_options;
struct soil_options;
struct overland_options;
struct channel_options;
struct subsurface_options;
struct quality_options;
struct output_options;
struct calibration_options;
struct tpx_options;

// A state or option record the run-state record holds, freed with it by the deleter its maker
// gave it.
template <class T> using held_state = std::unique_ptr<T, void (*)(T*)>;

// Arrays are 1-based: [cell] means entries 1..num_cells, [constituent] 1..num_constituents,
// [node][link] one entry per channel node of each link. Every field not given a value here
// starts at zero, null or the empty string.
//
// The record is made and freed only as a `run_record` (run/run_record.h), where the type of every
// state is known: it makes each state and hands it the deleter that frees it.
class main_var_struct {
  protected:
    main_var_struct() = default;
    ~main_var_struct() = default;

  public:
    main_var_struct(const main_var_struct&) = delete;
    main_var_struct& operator=(const main_var_struct&) = delete;

    // ---- Option records and subsystem states ----
    // the option records the card reader fills, read where the cards put them: the cards of no
    // process folder's group; the job record (units, grid, total time, time step, start date and
    // time, outlet, location)
    held_state<dunveloptions> options{nullptr, nullptr};
    held_state<dunveljobcontrolrecord> job{nullptr, nullptr};
    // the option groups of the process folders, each declared in the header named beside it
    held_state<snow_options> snow_opts{nullptr, nullptr};               // snow/snow_options.h
    held_state<forcing_options> forcing_opts{nullptr, nullptr};         // forcing/forcing_options.h
    held_state<soil_options> soil_opts{nullptr, nullptr};               // soil/soil_options.h
    held_state<overland_options> overland_opts{nullptr, nullptr};       // overland/overland_options.h
    held_state<channel_options> channel_opts{nullptr, nullptr};         // channel/channel_options.h
    held_state<subsurface_options> subsurface_opts{nullptr, nullptr};   // subsurface/subsurface_options.h
    held_state<quality_options> quality_opts{nullptr, nullptr};         // quality/quality_options.h
    held_state<output_options> output_opts{nullptr, nullptr};           // output/output_options.h
    held_state<calibration_options> calibration_opts{nullptr, nullptr}; // calibration/calibration_options.h
    held_state<tpx_options> tpx_opts{nullptr, nullptr};                 // run/tpx_options.h
    // one state per subsystem, each declared in the header named beside it
    held_state<channel_state> chan{nullptr, nullptr};          // channel/channel_state.h
    held_state<overland_state> ov{nullptr, nullptr};           // overland/overland_state.h
    held_state<input_state> input{nullptr, nullptr};           // input/input_state.h
    held_state<forcing_state> forcing{nullptr, nullptr};       // forcing/forcing_state.h
    held_state<soil_state> soil{nullptr, nullptr};             // soil/soil_state.h
    held_state<snow_state> snow{nullptr, nullptr};             // snow/snow_state.h
    held_state<subsurface_state> subsurface{nullptr, nullptr}; // subsurface/subsurface_state.h
    held_state<quality_state> quality{nullptr, nullptr};       // quality/quality_state.h
    held_state<output_state> output{nullptr, nullptr};         // output/output_state.h
    held_state<calibration_state> calib{nullptr, nullptr};     // calibration/calibration_state.h
    held_state<balance_state> balance{nullptr, nullptr};       // framework/balance_state.h
    // what crosses from one process to another, each term written by the folder it names
    held_state<coupling_record> coupling{nullptr, nullptr}; // framework/coupling.h

    // ---- Grid and cells ----
    // grid rows from card ROWS; loop bound over the grid and the expected row count passed to every
    // map reader
    int rows = 0;
    // grid columns from card COLS; loop bound over the grid and the expected column count passed to
    // every map reader
    int cols = 0;
    // grid cell size in metres (card GRIDSIZE; must agree with the mask header
    double gridsize = 0.0;
    double north = 0.0; // north edge of the grid from the map headers; passed to every map writer
    double south = 0.0; // south edge of the grid
    double east = 0.0;  // east edge of the grid
    double west = 0.0;  // west edge of the grid
    int map_rows = 0;   // rows read from the header of the last map read (every reader writes it
    int map_cols = 0;   // columns read from the header of the last map read
    // copy of rows taken by main_prjvarinit once the outlet checks pass
    int grid_rows = 0;
    // copy of cols taken by main_prjvarinit; the column count handed to the same grid routines
    int grid_cols = 0;
    // number of active cells of the watershed mask, counted by read_watershed_mask; the n of every
    // per-cell array (1..n)
    int num_cells = 0;
    // [0..grid_rows+1][0..grid_cols+1] watershed mask grid read from the WATERSHED_MASK file
    fixed_array_2d<int> mask;
    flex_array_1d<int> cell_row{0}; // grid row of each cell, 1..num_cells
    flex_array_1d<int> cell_col{0}; // grid column of each cell, 1..num_cells
    // x of each cell centre: west + (col - 0.5) x cell width from the mask header
    flex_array_1d<double> cell_x{0};
    // y of each cell centre: north - (row - 0.5) x cell height from the mask header
    flex_array_1d<double> cell_y{0};
    fixed_array_1d<double> elev; // ground-surface elevation per cell
    fixed_array_1d<double> sox;  // per-cell vector
    fixed_array_1d<double> soy;  // per-cell vector
    fixed_array_1d<double> sox2; // per-cell vector
    fixed_array_1d<double> soy2; // per-cell vector
    // cell number of the right-hand neighbour of each cell (0 outside the watershed)
    fixed_array_1d<int> rightcon;
    // cell number of the neighbour below each cell (0 outside the watershed)
    fixed_array_1d<int> belowcon;
    // cell number of the left-hand neighbour of each cell (0 outside the watershed)
    fixed_array_1d<int> leftcon;
    // cell number of the neighbour above each cell (0 outside the watershed)
    fixed_array_1d<int> abovecon;
    int outrow = 0; // outlet row (card OUTROW)
    int outcol = 0; // outlet column (card OUTCOL)
    // outlet slope (card OUTSLOPE; error 56 if < 1e-9), used by overland routing at the outlet cell
    double outslope = 0.0;
    // number of the outlet cell, the watershed cell number at the outlet row and column (OUTROW,
    // OUTCOL); 0 when that grid position is no active cell
    int outlet_cell = 0;
    // read mode passed to the map reader (2 = integer mask grid; 1 and 3 = doubles by cell; 4 =
    // integers by cell)
    int grid_read_type = 0;
    // scratch integer grid [0..rows+1][0..cols+1] that the infiltration and old-stream readers pass
    // to the map reader
    fixed_array_2d<int> data;
    // never allocated (stays null): passed as the ignored double receiver of the map readers
    double* null_dmap_a = nullptr;
    // never allocated (stays null): passed as the ignored second double receiver of the map readers
    double* null_dmap_b = nullptr;
    // never allocated (stays null): passed as the ignored int receiver of the map readers
    int* null_imap = nullptr;
    fixed_array_1d<double> tmpv; // vector

    // ---- Calendar and the base clock ----
    // base time step in seconds: the smaller of TIMESTEP and ST_TIME_STEP (error 52 if <= 0.001);
    // elapsed minutes = step index x dt / 60
    double dt = 0.0;
    // second copy of the base time step (s) kept by main_prjvarinit; dt in days and in hours are
    // derived from it
    double base_dt = 0.0;
    double dt_days = 0.0; // base time step in days = base_dt / 86400
    // time-equality tolerance 1.1574074074074074e-7 days (0.01 s): a process fires when the
    // absolute value of (next - now) is below it
    double time_tol = 0.0;
    double now = 0.0;         // current simulation time, Julian days = step x dt_days + time_origin
    double time_origin = 0.0; // time origin of the step counter (Julian days)
    int step = 0;             // time-step index n; current time = n x dt_days + time origin
    int step_calls = 0;       // count of time-step calls; the first call does not advance the clock
    double elapsed_min = 0.0; // elapsed simulation minutes = step index x dt / 60
    // current year (set from START_DATE, then by the date conversion of the current time every
    // step)
    int year = 0;
    int month = 0;        // current month (START_DATE, then every step)
    int day = 0;          // current day of month (START_DATE, then every step)
    int hour = 0;         // current hour (START_TIME, then every step)
    int minute = 0;       // current minute (START_TIME, then every step)
    int second = 0;       // current second, truncated from seconds
    double seconds = 0.0; // current seconds with fraction, from the date conversion
    int day_of_year = 0;  // current day of the year (leap test year % 4 only)
    // Julian start of the simulation (START_DATE/START_TIME, the first hydrometeorological record
    // in long-term runs, or the first precipitation event)
    double start_time = 0.0;
    int start_hhmm = 0; // start time as hour*100+minute, written in the QRZ hydrograph header
    // start date as year*10000+month*100+day, written in the QRZ hydrograph header
    int start_yyyymmdd = 0;
    double longitude = 0.0; // longitude (card LONGITUDE)
    // 1 when card GMT was given (copied by main_prjvarinit from the job record's gmt_given)
    int gmt_given = 0;

    // ---- Run control and events ----
    // simulation duration in minutes (card TOT_TIME; "simulation duration %d minutes"); event-mode
    // end time = tot_time/1440 + start
    int tot_time = 0;
    // 1 when card END_TIME is given; the run ends when the simulation time reaches end_time_julian
    int end_time_given = 0;
    double end_time_julian = 0.0; // Julian time of card END_TIME
    // hydrograph/ASCII output interval in time steps = int(60/dt x HYD_FREQ minutes)")
    int hyd_interval = 0;
    // map output interval in time steps = int(60/dt x MAP_FREQ minutes), MAP_FREQ default 360 with
    // a warning")
    int map_interval = 0;
    // loop-continue flag: set 1 by the time-step setup; the per-run loop goes on while it is 1
    int running = 0;
    int long_term = 0; // long-term (continuous) simulation (card LONG_TERM)
    int quiet = 0; // suppress the per-step screen line (card QUIET; also set by snow calibration)
    // 1 suppresses screen output (card SUPER_QUIET; also set by main_prjvarinit)
    int super_quiet = 0;
    // 1 when the per-run driver was called with "-slm", "-ms", "-tr" or "-mlsl"; suppresses screen
    // output
    int toolbox_mode = 0;
    // calibration run flag (card OPTIMIZE, or set when the driver is given a results record)
    int optimize = 0;
    // 1 when a calibration run measures the sediment at the sedigraph locations instead of the
    // discharge (card OPTIMIZE_SED)
    int optimize_sed = 0;
    // the project file name passed to the per-run driver (copied at the start of the run; handed to
    // the transport-module start-up)
    char project_file[2056] = {};
    // index of the first rain event whose start is not before the START_DATE
    int start_event_index = 0;
    // Julian start of the next event; the event initialisation fires when now equals it
    double event_start_time = 0.0;
    // event mode only: start_time + tot_time/1440, the Julian time at which the run ends (set by
    // the event start, tested by the end test)
    double event_end_time = 0.0;
    // the run's event counter: index of the current rain event (0 before the first), which the
    // run alone sets, from the rain step's report and at the time-step set-up
    int event_num = 0;
    // steps since the event started (1 at event start, +1 every advancing step; passed to erosion
    // as the step count)
    int event_steps = 0;
    int run_steps = 0; // advancing steps since the start of the run
    // 1 when the end test has ended the current event (or the run); triggers the event-over actions
    // and the end-of-event analyzers
    int event_ended = 0;
    // 1 while rain is falling (set when an event's rain starts, cleared when it ends)
    int raining = 0;
    // Julian time the current wet period began (set when exfiltration or snowmelt brings water
    // between events)
    double wet_start_time = 0.0;
    // set by the end test: 1 when any channel node carries more than EVENT_MIN_Q
    int chan_flowing = 0;

    // ---- Land-management coupling ----
    // TPX runs, set by the end test: the Julian time (-1: none) and the surface volume (m3) at
    // which the last event's surface-water hold was last weighed
    double hold_weighed_at = -1.0;
    double hold_weighed_vol = 0.0;
    // handle through which the TPX start-up and the event-over step write and read the BRUK
    // exchange maps
    gFILE exchange_map_fp;
    gFILE bruk_share_fp; // the two-number day file written for BRUK at the end of every event
    // the exchange paths: "exchange/" before each name the BRUK cards give (run/tpx_cards)
    std::string bruk_share_file; // the two-number day file
    std::string moist_to_bruk_file;
    std::string ksat_to_bruk_file;
    std::string rough_to_bruk_file;
    std::string poros_to_bruk_file; // written at event end when POROS_TO_BRUK is given
    std::string moist_from_bruk_file;
    std::string ksat_from_bruk_file;
    std::string rough_from_bruk_file;
    // whole days from 01:00 on 31 December of the previous year to the current time, written to the
    // BRUK exchange file at event end
    int tpx_today_day = 0;
    // the same day number for the start of the next event, -1 after the last event
    int tpx_next_event_day = 0;
};
