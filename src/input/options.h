// Option records of the project file: `dunveloptions` (almost every card of no process folder's
// group) and `dunveljobcontrolrecord` (grid, times, outlet, output frequencies, method codes).
// Members `options` and `job` of the run state; the card reader fills them and the project
// reader copies them into the run state.
#pragma once

#include <string>

#include "framework/gfile.h"
#include "input/xy_input.h"
#include "input/xy_output_options.h"

// Field names follow the cards: card X sets the int flag `x`, its file or series name
// `x_file` (cards whose own name ends in FILE keep the card's name for the text and add
// `_given` to the flag), and a number `x` with the presence flag `x_given`. Kept
// exceptions: `init_elev_head` is the flag and `init_elev_head_value` the number;
// `gipl_timestep` is the number and `gipl_timestep_flag` the flag. Text fields hold names of at
// most 2,055 characters (DQ_LONG_FILE_NAME_MAX, refused longer at the card), empty when the card
// was not given.
class dunveloptions {
  public:
    dunveloptions() = default;
    dunveloptions(const dunveloptions&) = delete;
    dunveloptions& operator=(const dunveloptions&) = delete;
    std::string watershed_mask_file;
    std::string mapping_table_file;
    int mapping_table = 0;
    std::string elevation_file;
    int long_term = 0;
    int strict_julian_date = 0;
    double event_min_q = 0.0;
    std::string summary_file;
    int suppress_printing = 0;

    // the land-management switches, read by the processes below the run (the BRUK cards are the
    // run's: run/tpx_options.h)
    int tpx = 0;
    int tpx_event_num = 0;
    int tpx_event_num_given = 0;
    int flush_buffer_given = 0;
    int flush_buffer = 0;
    int pause = 0;
    int xy_ov_input = 0;
    int xy_ov_stage_input = 0;
    gFILE spare_fp; // a file wrapper that no operation opens
    int super_quiet = 0;
    int st_mapping_table = 0;
    std::string st_mapping_table_file;
    std::string project_folder;
    int xy_output_given = 0;
    xy_output_options xy_out; // the XY boundary output options
    ::xy_input xy_input;      // the XY boundary input object
};

// Grid, times, outlet, output frequencies and the method codes.
struct dunveljobcontrolrecord {
    int units = 0;         // units flag (UNITS)
    int rows = 0;          // grid rows (ROWS)
    int cols = 0;          // grid columns (COLS)
    double gridsize = 0.0; // cell size, m (GRIDSIZE)
    int tot_time = 0;      // simulation duration, min (TOT_TIME)
    double timestep = 0.0; // base time step, s (TIMESTEP)
    int start_day = 0;     // start date (START_DATE year month day)
    int start_month = 0;
    int start_year = 0;
    int start_hour = 0; // start time (START_TIME)
    int start_minute = 0;
    int outrow = 0; // outlet cell (OUTROW, OUTCOL)
    int outcol = 0;
    double latitude = 0.0;  // LATITUDE, degrees north
    double longitude = 0.0; // LONGITUDE, degrees east
    int latitude_given = 0;
    int longitude_given = 0;
    double gmt = 0.0;       // time-zone offset from GMT, h (GMT)
    int gmt_given = 0;
    int qout_cfs = 0;      // report discharge in ft3/s (QOUT_CFS)
    int quiet = 0;         // QUIET
    double outslope = 0.0; // outlet slope (OUTSLOPE)
    double hyd_freq = 0.0; // hydrograph output interval, min (HYD_FREQ)
    int map_freq = 0;      // map output interval, min (MAP_FREQ)
    int map_type = 0;      // output map format code (MAP_TYPE)
    int read_failed = 0;   // 1 when the project file could not be opened
    // 0 none, 1 GREEN_AMPT, 2 INF_REDIST, 3 INF_LAYERED_SOIL, 4 INF_RICHARDS
    int infil_method = 0;
    // 0 none, 1 CHAN_PREISS, 2 CHAN_DRAIN, 3 CHAN_EXPLIC/DIFFUSIVE_WAVE, 4 CHAN_MESH,
    // 5 CHAN_BACKWATER
    int chan_method = 0;
    int end_day = 0; // end of the run (END_TIME year month day hour minute)
    int end_month = 0;
    int end_year = 0;
    int end_hour = 0;
    int end_minute = 0;
    double st_time_step = 0.0;  // storm-sewer time step, s (ST_TIME_STEP)
    int gw_flux_boundtable = 0; // a groundwater flux boundary table was given
    // The warning lines of the project lines passed over as unknown cards, in file order: the
    // event report repeats them, since a card the run ignored may be an output it never wrote.
    std::string ignored_cards;
};
