// Options of the XY boundary output cards of a nested model: the block of the option record
// (`xy_out`) that names the output points and the overland-depth, groundwater-head and
// stream-flow output files. The writer of these files (output/xy_output) keeps its own files.
#pragma once

#include <cstddef>
#include <cstdio>

class xy_output_options {
  public:
    int input_type = -1;            // 0 points list file, 1 inset mask; -1 none named
    char input_file[1024] = {};     // points file or inset mask
    char ov_output_file[1024] = {}; // overland-depth output file
    char gw_output_file[1024] = {}; // groundwater-head output file
    char st_output_file[1024] = {}; // stream-flow output file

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
