// Hourly weather files: the one reader of the four weather formats. Called once by the
// rainfall and weather set-up to scan the file, then once per weather hour.
#pragma once

class gFILE;

// Scans the weather file (read_count 1) or delivers its next record; -1 at the end of the
// data or on an error that stops the run.
int read_hmet(gFILE& file, int read_count, double* direct, double* diffuse, double* cloud_cover,
              double* temper, double* rh, double* pres, double* vel, int* start_year,
              int* start_month, int* start_day, int* start_hour, int* end_year, int* end_month,
              int* end_day, int* end_hour, double* station_lat, double* station_lon,
              int* record_count, int surfaways, int samson, int qta, int ascii, char* station_name,
              int* repaired, int super_quiet, double* direct_gridded, double* diffuse_gridded,
              double* cloud_cover_gridded, double* temper_gridded, double* rh_gridded,
              double* pres_gridded, double* vel_gridded, int map_cols, int map_rows, int num_cells,
              int** mask, int toolbox_mode, double west, double north, double gridsize);
