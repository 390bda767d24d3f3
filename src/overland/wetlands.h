// Wetlands: the properties of every wetland (one record per wetland number, record 0 never
// filled), read with their index map from the mapping table's WETLAND_PROPERTIES table at
// start-up; the run state owns the array (`wetland_props`). The overland schemes compute the
// face flows of wetland cells from it and the event start sets the wetland depths
// (wetland_event_start).
#pragma once

#include <cstdio>
#include <string>

class main_var_struct;

struct wland {
    double init_depth = 0.0;       // depth given to the wetland's cells at event start, m
    double flow_layer_depth = 0.0; // depth of the seepage layer, m
    double flow_layer_k = 0.0;     // seepage conductivity of the layer, m/s
    double transition_depth = 0.0; // blend depth above the layer to Manning flow, m
    double transition_k = 0.0;     // velocity coefficient of the blend's lower end, m/s
    double manning_n = 0.0;        // Manning roughness of the flow above the layer
    double elev_drop = 0.0;        // lowering of the wetland cells' ground at event start, m
};

// Start-up reader: with wetlands on, allocates wetland_mask and reads the wetland table.
void Read_Wetlands(main_var_struct* var);

// Reads table `table_code` of the mapping table and its index map into `props` (allocated
// here), `wetland_mask` (per cell) and `num_ids`. The six double pointers are not used.
// True on success; a failure is reported through the error record.
bool ReadWetlandsMasterTable(int talf_input, int talf_id, const std::string& talf_file,
                             const std::string& mapping_table_file, int table_code, double*,
                             double*, double*, double*, double*, double*, int* num_ids,
                             wland** props, int* wetland_mask, double* north, double* south,
                             double* east, double* west, int* map_rows, int* map_cols, int** mask,
                             int rows, int cols, FILE* summary, int toolbox_mode);

// Event start, unless Richards infiltration, groundwater, overland point sources or
// redistribution run: the wetland cells at their initial depth (their ground lowered once, at
// the first event), the depth change cleared. Water standing on other cells stays where it is:
// it belongs to the run's balance. Called by the event start (run/event_start.cpp).
void wetland_event_start(main_var_struct* var);

// Allocates n + 1 zeroed records into *props (null, with a message, when out of memory).
void wland_struct_alloc(int n, wland** props);
