// QRZ hydrograph file: at the end of a run with QRZ_HYDRO the outlet hydrograph and the
// hydrograph-location series written during the run are read back and transposed into the
// hydrograph format of the watershed pre- and post-processing application: a header of
// counts, then one block of ten values to a line per series. Called by the end-of-run output.
#pragma once

class gFILE;

// Writes the QRZ hydrograph file `qrz` from `outlet` (the outlet hydrograph, open for reading
// at its start) and `locations` (the hydrograph-location series open for reading at its start,
// or a closed file when there are none). start_date: year x 10000 + month x 100 + day;
// start_time: hour x 100 + minute; interval: output interval in base steps; count: lines
// written to the outlet file. With `locations` open the file holds `num_locations` series
// whose header lines are the channel link and node of each location (hlink, hnode 1-based);
// `qrz_name` is not used.
void WriteQrzHydrograph(gFILE& outlet, gFILE& qrz, gFILE& locations, const char* qrz_name,
                        int start_date, int start_time, int interval, int count, int num_locations,
                        const int* hlink, const int* hnode);
