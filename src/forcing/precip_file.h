// Precipitation event file: reads one rain event block (title, gage count, record count,
// gage coordinates and dated records) from the current position of the rain file. Called
// by the rainfall set-up to count the events and by the rainfall step at each event start.
#pragma once

#include "framework/calendar.h"
#include "framework/fixed_array.h"
#include "framework/flex_array.h"

class gFILE;
class radar_container;

// Limits of one event and of the file, set by the tables that hold them.
inline constexpr int PRECIP_MAX_RECORDS = 99999;    // dated records of one event
inline constexpr int PRECIP_MAX_RADAR_FILES = 2000; // radar grid files of one event
inline constexpr int PRECIP_RADAR_NAME_MAX = 149;   // characters of a radar grid file name
inline constexpr int PRECIP_RADAR_NAME_SIZE = 150;  // row size of the radar file-name table
inline constexpr int PRECIP_TITLE_MAX = 254;        // characters of an event title
inline constexpr int PRECIP_NRGAG_WORD_MAX = 255;   // characters of the NRGAG word
inline constexpr int PRECIP_MAX_EVENTS = 1999;      // events of one rain file

// Reads one event block. Returns 1 when an event was read; 0 at the end of the file (no
// further EVENT card) or after an error reported through the error record (the run stops);
// -1 when the file ends inside the block or a gage value is not a number (the caller
// reports it). The four kind flags are cleared on entry. `radar_filenames` may be null
// (the names are then not kept); the header of an event's first radar grid goes to `radar`.
int read_precip_data(gFILE& file, int* nrgag, int* nrpds, int* precip_radar, int* precip_gages,
                     int* precip_rates, int* precip_accum, fixed_array_1d<double>& easting,
                     fixed_array_1d<double>& northing, flex_array_2d<double>& gage_values,
                     date* event_dates, char** radar_filenames, radar_container* radar);
