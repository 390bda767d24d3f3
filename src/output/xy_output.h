// XY boundary output of a nested model: the object embedded in the option record
// (`xy_out`) that names the output points and the overland-depth, groundwater-head and
// stream-flow output files.
#pragma once

#include <cstddef>
#include <cstdio>

#include "framework/gfile.h"

class main_var_struct;

class xy_output {
  public:
    xy_output() = default;
    ~xy_output() = default; // the three wrappers close their files
    xy_output(const xy_output&) = delete;
    xy_output& operator=(const xy_output&) = delete;

    int input_type = -1;            // 0 points list file, 1 inset mask; -1 none named
    int gw_on = 0;                  // groundwater-head output active
    int ov_on = 0;                  // overland-depth output active
    int st_on = 0;                  // stream output active
    char input_file[1024] = {};     // points file or inset mask
    char ov_output_file[1024] = {}; // overland-depth output file
    char gw_output_file[1024] = {}; // groundwater-head output file
    char st_output_file[1024] = {}; // stream-flow output file
    gFILE gw_fp;
    gFILE ov_fp;
    gFILE st_fp;

    // Names the output points: a points list file (kind 0) or an inset mask (kind 1).
    void SetInput(const char* name, int kind) {
        copy_name(input_file, name);
        input_type = kind;
    }
    // Name the overland-depth, groundwater-head and stream-flow output files.
    void SetOVOutputFile(const char* name) { copy_name(ov_output_file, name); }
    void SetGWOutputFile(const char* name) { copy_name(gw_output_file, name); }
    void SetSTOutputFile(const char* name) { copy_name(st_output_file, name); }

  private:
    // Callers refuse longer names; a longer one would be cut here, never overflow.
    template <std::size_t N> static void copy_name(char (&dest)[N], const char* name) {
        std::snprintf(dest, N, "%s", name);
    }
};

// Loop hand-over at each hydrograph output time: writes one time of the nested-model files
// once they have been set up (nothing is set up yet, so nothing is written).
void Do_XY_Output(main_var_struct* var);
