// Whole runs with channel sediment through the driver: the mapping table of one land use with
// a sand class and a wash-load class, its land-use map and the project's sediment cards.
#pragma once

#include <sstream>
#include <string>

#include "sed_fixture.h"

namespace chan_sed_run {

// Mapping table of one land use with a sand class and a wash-load class (SAND_SIZE 0.5 mm).
inline std::string sediment_table() {
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\n"
           "SEDIMENTS\nNUM_SED 2\nheader\n" +
           sed_test::sed_row("2.65 0.8 0 sand.out") + sed_test::sed_row("2.65 0.02 0 fine.out") +
           "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
           sed_test::row("1", "60 2e-4 1 0 1 0.5 0.5");
}

// A land-use map of one use over a grid.
inline std::string landuse_map(int rows, int cols, double cell) {
    std::ostringstream o;
    o << "north: " << rows * cell << "\nsouth: 0\neast: " << cols * cell
      << "\nwest: 0\nrows: " << rows << "\ncols: " << cols << "\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            o << "1 ";
        o << "\n";
    }
    return o.str();
}

inline const char* const kSedimentCards = "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.5\n"
                                          "SED_POROSITY 0.4\nOUTLET_SED_FLUX sed.out\n";

} // namespace chan_sed_run
