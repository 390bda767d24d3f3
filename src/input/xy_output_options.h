// Options of the XY boundary output cards of a nested model: the block of the option record
// (`xy_out`) that names the output points and the overland-depth, groundwater-head and
// stream-flow output files. The writer of these files (output/xy_output) keeps its own files.
#pragma once

#include <cstddef>
#include <string>

// Longest name the XY output cards take; their card refuses a longer one.
inline constexpr std::size_t XY_OUTPUT_NAME_MAX = 1023;

class xy_output_options {
  public:
    int input_type = -1;        // 0 points list file, 1 inset mask; -1 none named
    std::string input_file;     // points file or inset mask
    std::string ov_output_file; // overland-depth output file
    std::string gw_output_file; // groundwater-head output file
    std::string st_output_file; // stream-flow output file

    // Names the output points: a points list file (kind 0) or an inset mask (kind 1).
    void SetInput(const std::string& name, int kind) {
        input_file = name;
        input_type = kind;
    }
    // Name the overland-depth, groundwater-head and stream-flow output files.
    void SetOVOutputFile(const std::string& name) { ov_output_file = name; }
    void SetGWOutputFile(const std::string& name) { gw_output_file = name; }
    void SetSTOutputFile(const std::string& name) { st_output_file = name; }
};
