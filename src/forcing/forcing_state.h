// The state forcing owns: the rain file's events and gages, the radar grids, the current rain
// event and its distribution over the cells, interception, the hourly weather record and its
// gridded values, radiation and shading, evapotranspiration, and their clocks. The run-state
// record holds it as `var->forcing`; only the code that reads it includes this header. Arrays
// are owning 1-based arrays over the cells, freed with the state (also when a run stops early).
#pragma once

#include <string>

#include "forcing/hmet.h"
#include "forcing/inv_dist.h"
#include "forcing/radar.h"
#include "framework/process_clock.h"
#include "framework/calendar.h"
#include "framework/fixed_array.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "framework/zeroed_table.h"

struct forcing_state {
    // the interception maps (INTERCEPTION with STORAGE_CAPACITY, INTERCEPTION_COEFF), opened "r"
    // at start-up by the file opening's interception slot
    gFILE storage_capacity_fp;
    gFILE interception_coeff_fp;
    // the weather and evapotranspiration inputs of a long-term run and the rain-gage file, opened
    // "r" at start-up by the file opening's weather-and-rain slot: the weather file of whichever
    // of HMET_SURFAWAYS, HMET_SAMSON, HMET_QTA, HMET_ASCII is given, with its name as opened
    // (quotes taken off), the orographic gage file (HMET_OROG_GAGES) with its name, the maps of
    // ALBEDO, VHEIGHT, TCOEFF, CANOPY and WILTING_POINT, and the file of PRECIP_FILE
    gFILE hmet_fp;
    char hmet_file[2056] = {};
    gFILE hmet_orog_gages_fp;
    char hmet_orog_gages_file[2056] = {};
    gFILE albedo_fp;
    gFILE vheight_fp;
    gFILE tcoeff_fp;
    gFILE canopy_fp;
    gFILE wilting_point_fp;
    gFILE precip_file_fp;
    // the hourly evapotranspiration series ("evap_out"), opened "w" with its header by the file
    // opening's evaporation-output slot when Richards columns or soil-moisture accounting run
    gFILE evap_out_fp;

    // ---- What the run derives from the weather and evapotranspiration cards ----
    // (forcing's card section, when the project is read). The format of the weather file and the
    // method of evapotranspiration, from their cards in long-term runs (0 in event runs)
    int hmet_surfaways = 0;
    int hmet_samson = 0;
    int hmet_qta = 0;
    int hmet_ascii = 0;
    int hmet_orog_gages = 0; // orographic gages are read (HMET_OROG_GAGES)
    int et_calc_penman = 0;
    int et_calc_deardorff = 0;
    // the seasonal canopy resistance (SEASONAL_RS) of long-term runs; its four days are taken
    // only with a spring day above 0
    int seasonal_rs = 0;
    int seasonal_rs_spring = 0;
    int seasonal_rs_fall = 0;
    int seasonal_rs_summer_start = 0;
    int seasonal_rs_summer_end = 0;
    // each evapotranspiration parameter is at hand: its map was given or the mapping table has
    // an Evapotranspiration section
    int albedo = 0;
    int vheight = 0;
    int tcoeff = 0;
    int canopy = 0;
    int wilting_point = 0;

    // ---- What the run derives from the rain cards (forcing's card section) ----
    // 1 when rain is uniform (PRECIP_UNIF): a storm of rain_intensity mm/h for rain_duration
    // minutes from the start of the run
    int precip_unif = 0;
    double rain_intensity = 0.0;
    double rain_duration = 0.0;
    // 1 when the rain comes from a rain-gage file (PRECIP_FILE), spread over the cells by
    // inverse distance (RAIN_INV_DISTANCE) or Thiessen polygons (RAIN_THIESSEN)
    int precip_file_given = 0;
    int rain_inv_distance = 0;
    int rain_thiessen = 0;

    // ---- Clocks ----
    // the clock of evapotranspiration (hourly in long-term runs)
    process_clock et_clock;
    // the clock of hydrometeorological records (hourly)
    process_clock hmet_clock;

    // file of card OPTIMIZE, opened "w"; output writes it, the run handing it the stream
    gFILE optimize_fp;
    // the name card OPTIMIZE gives it, as calibration hands it on (empty: the default name)
    std::string optimize_file;

    // index of the next radar precipitation file to read ("Reading radar precip file %s.")
    int radar_file_index = 0;
    // 1 at event start until the first step with rain, when rain_start_min is taken
    int first_rain_pending = 0;
    int rain_steps = 0; // number of time steps with rain
    // sum of the per-cell rain rates (mm/h) applied since the event start; zeroed by the event
    // initialisation
    double event_rain_rate_sum = 0.0;
    double rain_start_min = 0.0; // elapsed minutes at the first step with rain in the event

    // Julian start of the current rain event (copied from event_start_time when the event's
    // precipitation is read)
    double rain_start_time = 0.0;

    // rainfall rate per cell (mm/h), set by the rain distribution or the radar grid of the
    // period; the rain step applies it to overland, and the soil and the quality steps read it
    fixed_array_1d<double> ri;
    // effective rainfall rate per cell, used instead of ri when interception is on
    fixed_array_1d<double> ri_eff;
    // albedo per cell, from the ALBEDO map, the evapotranspiration table or the soil table of
    // the Richards columns (long-term runs)
    fixed_array_1d<double> alb;
    // the hour's potential and actual evapotranspiration rates per cell (cm/s), which the
    // soil-moisture and Richards steps take (long-term runs)
    fixed_array_1d<double> pot_et;
    fixed_array_1d<double> pot_aet;
    // the ground's temperature (K) and heat flux (kW/m2) per cell, carried by the energy balance
    // of the hourly evapotranspiration from hour to hour (long-term runs)
    fixed_array_1d<double> Ts;
    fixed_array_1d<double> fTs;
    fixed_array_1d<double> veg; // per-cell vector
    fixed_array_1d<double> Kt;  // per-cell vector
    fixed_array_1d<double> Rs;  // per-cell vector
    int hmet_start_year = 0;    // year of the first hydrometeorological record
    int hmet_start_month = 0;   // month of the first hydrometeorological record
    int hmet_start_day = 0;     // day of the first hydrometeorological record
    int hmet_start_hour = 0;    // hour of the first hydrometeorological record
    // Date of the first record of the weather data, kept for the run report (the record
    // readers move hmet_start_* to each record they read).
    int hmet_first_year = 0, hmet_first_month = 0, hmet_first_day = 0, hmet_first_hour = 0;
    int hmet_end_year = 0;      // year of the last hydrometeorological record
    int hmet_end_month = 0;     // month of the last hydrometeorological record
    int hmet_end_day = 0;       // day of the last hydrometeorological record
    int hmet_end_hour = 0;      // hour of the last hydrometeorological record
    double hmet_diffuse = 0.0; // diffuse radiation of the current weather hour, W/m2
    double hmet_direct = 0.0;  // direct radiation of the current weather hour, W/m2
    double hmet_cloud_cover = 0.0; // cloud cover of the current weather hour, tenths
    double hmet_temper = 0.0; // air temperature of the current weather hour, deg C
    double hmet_rh = 0.0;     // relative humidity of the current weather hour, percent
    double hmet_pres = 0.0;   // barometric pressure of the current weather hour, mbar
    double hmet_vel = 0.0;    // wind speed of the current weather hour, m/s
    double latitude = 0.0;    // latitude (card LATITUDE)
    // number of events whose mass balance has been written (compared with the event count before
    // reading the next event)
    int events_done = 0;
    int hmet_repaired = 0; // number of hydrometeorological values repaired while reading
    // weather read counter: 1 before the set-up scan of the weather file, 2 after it, then +1 after
    // every hourly record; the weather reader scans when it is 1
    int hmet_read_count = 0;
    // number of weather records found by the set-up scan; 1 in event runs
    int hmet_record_count = 0;
    double hmet_station_lat = 0.0;              // station latitude from the SAMSON header, degrees
    double hmet_station_lon = 0.0;              // station longitude from the SAMSON header, degrees
    // station name from the first SAMSON header line: its 22 characters and the terminator
    char hmet_station_name[23] = {};
    // what the weather reader keeps between its calls: repair slots, file position, day block
    hmet_reader_state hmet_reader;
    fixed_array_1d<double> direct_gridded;      // per-cell vector
    fixed_array_1d<double> diffuse_gridded;     // per-cell vector
    fixed_array_1d<double> cloud_cover_gridded; // per-cell vector
    fixed_array_1d<double> temper_gridded;      // per-cell vector
    fixed_array_1d<double> rh_gridded;          // per-cell vector
    fixed_array_1d<double> pres_gridded;        // per-cell vector
    fixed_array_1d<double> vel_gridded;         // per-cell vector
    fixed_array_1d<double> icep_stor;           // per-cell vector
    fixed_array_1d<double> icep_coef;           // per-cell vector
    fixed_array_1d<double> icep_dep;            // per-cell vector
    fixed_array_2d<double> Temp_Daily_Avg;      // matrix

    fixed_array_1d<double> lake_precip_vol; // per-lake vector

    // 1 when the current rain event gives ACCUM cards (accumulated depths, turned into rates by
    // difference)
    int precip_accum = 0;
    // number of rain gages of the current event (NRGAG card of the rain file; -1 read as radar grid
    // files)
    int nrgag = 0;
    int nrpds = 0; // number of rain periods of the current event (NRPDS card of the rain file)
    // nearest rain gage, allocated on first use when the event has more than one gage and
    // rain_thiessen is on, filled by find_neighbor
    fixed_array_1d<int> nearest;
    fixed_array_1d<double> easting;  // easting of each rain gage of the current event, 1-based
    fixed_array_1d<double> northing; // northing of each rain gage of the current event
    // [gage][period] rain values of the current event, grown to nrgag+1 by nrpds+1 by
    // read_precip_data
    flex_array_2d<double> gage_values{0};
    // what inverse-distance rain keeps of the current gages between records, made on first use
    inv_dist_weights inv_dist;
    // simulation time (Julian days) when the current rain event was read
    double event_begin_time = 0.0;
    // rain-reading state: 0 ready to read the next event, 1 event read (raining), 2 no more data in
    // the rain file, 3 no more data and the event is over
    int rain_status = 0;
    // dates of the rain periods of the current event as read from the rain file (read_precip_data
    // fills elements 1..nrpds; 0 ignored)
    zeroed_table<date, 100000> event_dates;
    // [2000][150] radar grid file names of the rain file, allocated when the gage count reads
    // "files"
    fixed_array_2d<char> radar_filenames;
    // radar grid precipitation state (headers, mapping of radar cells to grid cells, current radar
    // values)
    radar_container radar;
    // number of rain events found in the rain file (forced to 1 when neither LONG_TERM nor the TPX
    // coupling is on)
    int num_precip_events = 0;
    // Julian date of the last record of each event of the rain file, 1-based, beside the starts
    // of input's event_start_julian (the start-up pass fills both)
    double event_end_julian[2000] = {};
    // 1 from the read of an event that follows on the rain of the one before it (that rain
    // still falling at its start) until the event opens, in the same pass: the read comes
    // after the overland step that closed the last event's rain, and the overland clock keeps
    // its time for the new event's first period
    int rain_follows_on = 0;
    // index of the current rain period of the event, 1-based (set to 1 when an event is read;
    // counted up each rain step of uniform rain)
    int rain_period = 1;
    // cell-mean rainfall rate of the current step, written with the time to the RAINFALL_MMPH file
    double mean_rainfall = 0.0;
    // 1 when `ri` was written since the rain distribution last checked it; the per-cell test and
    // mean of the rates run only then (every writer of ri sets it; 1 at the start of a run)
    int rain_rates_changed = 1;

    // the two numbers of the orographic gage file's header: elevation of the weather-file gage and
    // of the orographic gage, m
    double orog_gage_elev1 = 0.0;
    double orog_gage_elev2 = 0.0;

    int num_hmet_gages = 1; // number of hydrometeorological gages of the gridded weather setup, 1
    // number of elevation bands: (highest - lowest cell or gage elevation) / band width + 4, band
    // width 100
    int num_elev_bands = 0;
    // [gage][1..10] gage table of the gridded weather set-up
    fixed_array_2d<double> Gage_XYZ_Lev_P_rh_c_w_t_qh;
    fixed_array_2d<double> GAGE_IDW; // [gage][1..7] gage weights of the gridded weather set-up
    fixed_array_2d<double> Dist_Cell2Gage; // cell-to-gage distances
    // [gage][elevation band][1..6] elevation-band table of the gridded weather set-up
    fixed_array_3d<double> El_T_P_e_es_LR;
    // [cell][hour 0..23] shaded-hour flags set by the hourly shading calculation
    fixed_array_2d<bool> hourly_shade;
    fixed_array_1d<double> R_short;       // radiation array per cell
    fixed_array_1d<double> R_long;        // radiation array per cell
    fixed_array_1d<double> inc_solar_rad; // radiation array per cell
    // radiation array, num_cells+1 entries with the last set to 0
    fixed_array_1d<double> Cell_Aspect_Eff_Rad_Percent;
    fixed_array_1d<int> LR_Num;              // elevation-band number per cell
    fixed_array_1d<int> Hours_Since_Snow;    // snow counter per cell of the gridded weather step
    fixed_array_1d<int> melt_occurred;       // melt flag per cell
    fixed_array_1d<int> Snow_Accumulated_Hr; // snow counter per cell
    fixed_array_1d<double> albedo_w_snow;    // albedo array per cell
    int yes_dalr_flag = 0; // 1 when card YES_DALR_FLAG is given (dry adiabatic lapse rate)
    // value of card YES_DALR_FLAG, copied when that card is given; used by the gridded weather step
    double yes_dalr_value = 0.0;
    fixed_array_1d<double> temper_gridded_sum; // gridded temperature array per cell
    fixed_array_1d<double> eff_temp_gridded;   // gridded temperature array per cell
    // minimum vegetation transmission: card VEG_TRANS_MIN when given, else 0.4; used by the gridded
    // weather step
    double veg_trans_min = 0.0;

    // ---- Sun of the current weather hour ----
    int julian_day = 0;             // day of the year of the weather record (no leap day)
    double solar_declination = 0.0; // rad
    double hour_angle = 0.0;        // rad, negative before noon
    double solar_elevation = 0.0;   // rad above the horizon
    double sun_azimuth = 0.0;       // rad clockwise from north, 0..2 pi
    double sun_zenith = 0.0;        // rad

    // hours summed in temper_gridded_sum since the last midnight's snow albedo
    int snow_albedo_hours = 0;
    // mean elevation of the cells (m), taken on the first weather hour for the noon short-wave
    // input of the radiation-driven snow model
    double mean_cell_elev = 0.0;
    // short-wave contribution of the current day at 12:00 computed by Calculate_SW_Contribution in
    // the gridded weather step; passed to the snow step
    double sw_contribution = 0.0;
    // largest noon short-wave contribution over all days of the year 2008 (February with 29 days),
    // computed by the gridded weather step with Calculate_SW_Contribution
    double sw_contribution_max = 0.0;

    // 1 when a long-term run has a START_DATE: the run starts at that date and rain reading skips
    // to the event containing it
    int start_date_given = 0;

    // ---- Elevation bands of the weather gage ----
    double hmet_gage_elevation = 0.0; // m (card HMET_ELEV_GAGE; the lowest cell when not given)
    double hmet_gage_x = 0.0;         // gage easting (card HMET_XCOORD_GAGE)
    double hmet_gage_y = 0.0;         // gage northing (card HMET_YCOORD_GAGE)
    double elev_band_height = 100.0;  // m
    double elev_band_min = 0.0;       // lowest of the cells and the gage, m
    double elev_band_max = 0.0;       // highest of the cells and the gage, m
    // per-cell count of band messages met by the hour's distribution, printed after its loop
    fixed_array_1d<int> band_faults;

    // ---- Hourly weather step ----
    // result of the last record read: -1 when it found no further record
    double hmet_read_status = 0.0;
    int orog_line = 0; // lines of the orographic gage file read, header included
    // Julian times of the last weather record and the last orographic line the step read, each
    // checked to follow the one before it by an hour (the flags: one has been read this run)
    double hmet_last_record_time = 0.0;
    bool hmet_record_read = false;
    double orog_last_line_time = 0.0;
    bool orog_line_read = false;

    // ---- Evapotranspiration ----
    // per-cell messages of the hour's energy balance (bits of et_fault), printed after its loop
    fixed_array_1d<unsigned char> et_faults;
    double avg_theta = 0.0;     // basin mean soil moisture of the last hourly report
    double avg_fav = 0.0;       // basin mean infiltration rate of the last hourly report, cm/h
    double avg_bottomfav = 0.0; // basin mean flux out of the soil's bottom, cm/h
    double prev_evap_vol = 0.0; // tot_evap_vol at the last hourly report, m3
    // "longterm" lines printed since standard output was last flushed (FLUSH_BUFFER)
    int et_flush_count = 0;
    // 1 once the 24-hour air-temperature register of the frozen-ground index has been seeded
    int temp_hr_seeded = 0;
    // The terms of the run's water balance this folder books (output reads them; see
    // "The balance ledger" in docs/ARCHITECTURE.md).
    // rain volume reaching the surface in the current event (zeroed at event start
    double rain_vol = 0.0;
    double event_lake_precip_vol = 0.0; // precipitation volume onto lakes in the event
    double total_lake_precip_vol = 0.0; // precipitation volume onto lakes over the run
    double tot_precip_vol = 0.0;        // run total precipitation volume
    double tot_interception_vol = 0.0;  // run total interception volume
};
