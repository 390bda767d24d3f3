#include "framework/unbuilt.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// One card of a process that is not built: its word and whether the project gave it.
struct unbuilt_card {
    const char* card;
    bool (*given)(const main_var_struct&);
};

// The one list of such cards, tested in this order.
constexpr unbuilt_card kUnbuilt[] = {
    {"ST_MAPPING_TABLE", [](const main_var_struct& v) { return v.options.st_mapping_table != 0; }},
    {"NUTRIENTS", [](const main_var_struct& v) { return v.options.nutrients != 0; }},
    {"Q8_INPUT", [](const main_var_struct& v) { return v.options.q8.q8_input != 0; }},
    {"Q8_FLUXES", [](const main_var_struct& v) { return v.options.q8.q8_fluxes != 0; }},
    {"OVERTYPE 1", [](const main_var_struct& v) { return v.options.overtype == 1; }},
    {"OV_BOUNDARY", [](const main_var_struct& v) { return v.options.ov_boundary != 0; }},
    {"OV_BMP", [](const main_var_struct& v) { return v.options.ov_bmp != 0; }},
    {"DIKE_MAP", [](const main_var_struct& v) { return v.options.dike_map != 0; }},
    {"LOWSPOT_FILE", [](const main_var_struct& v) { return v.options.lowspot_file_given != 0; }},
    {"OVERLAND_LAKE_MAP",
     [](const main_var_struct& v) { return v.options.overland_lake_map != 0; }},
    {"SOIL_EROSION", [](const main_var_struct& v) { return v.options.soil_erosion_given != 0; }},
};

} // namespace

void main_check_unbuilt_features(main_var_struct* var) {
    for (const unbuilt_card& c : kUnbuilt) {
        if (!c.given(*var)) continue;
        std::printf("Error: %s is not available in this build.\n", c.card);
        raise_stop();
        return;
    }
}
