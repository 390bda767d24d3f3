// Fixtures of the sediment tests: mapping-table text for the two sediment tables, and a run
// state of a small grid with the sediment records built by hand (classes, stores, cells,
// neighbours) for the transport and erosion steps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "grid_fixture.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "soil/soil_state.h"

namespace sed_test {

// A table row of the common layout: the ID in characters 1-6, the values from 87.
inline std::string row(const std::string& id, const std::string& values) {
    std::string s = id;
    s.resize(86, ' ');
    return s + values + "\n";
}

// A SEDIMENTS row: a description in characters 1-40, the values from 41.
inline std::string sed_row(const std::string& values) {
    std::string s = "class description";
    s.resize(40, ' ');
    return s + values + "\n";
}

// The mapping table of the attached-constituent runs: land use 1 everywhere, a sand and a fine
// class, and the contaminant "Tracer" in the rain (5 g/m3) that sorbs to the sediment. Its
// columns: dispersion, decay (1/day), uptake (1/day), top-layer concentration (mg/kg),
// groundwater and initial concentration, soil Kd (L/kg), surface-soil concentration.
inline std::string attached_tracer_table() {
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n"
           "SEDIMENTS\nNUM_SED 2\nheader\n" +
           sed_row("2.65 0.3 0 sand.out") + sed_row("2.65 0.02 0 fine.out") +
           "SOIL_EROSION_PROPS \"Land use\"\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
           row("1", "60 2e-4 1 0 1 0.5 0.5") +
           "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
           "PRECIP_CONC 5\nPARTITION 2e4\nNUM_IDS 1\nheader\n" +
           row("1", "0.1 2 20 10 0 0 2 0");
}

// Builds a grid of rows x cols active cells numbered row by row, its neighbours, depths,
// faces, rain and the sediment records of `classes` classes with the given diameters (mm),
// all of specific gravity 2.65; soil fractions equal.
inline void build_grid(main_var_struct& v, int rows, int cols, const std::vector<double>& diam,
                       double sand_size = 0.0) {
    const int n = rows * cols;
    const int classes = static_cast<int>(diam.size());
    grid_test::build_cells(v, rows, cols, 10.0);
    v.elev.alloc(n, "elev");
    v.input->sed_flags.soil_erosion = 1;
    v.input->sed_flags.num_sed_classes = classes;
    v.input->sed_flags.kin_viscosity = 1.0e-6;
    v.quality->sed_scheme = 1;
    v.quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    ov_sed_var_struct& s = *v.quality->ov_sed;
    s.spec_grav.alloc(classes, "sg");
    s.part_diam.alloc(classes, "d");
    s.splash_K.alloc(n, "k");
    s.detach_coef.alloc(n, "k");
    s.detach_exp.alloc(n, "k");
    s.detach_crit.alloc(n, "k");
    s.sed_K.alloc(n, "k");
    for (int i = 1; i <= n; ++i)
        s.sed_K[i] = 1.0;
    s.vol_sed.alloc(n, classes, SED_STORE_OUTLET, "vol_sed");
    s.sed_fract.alloc(n, classes, SED_STORE_OUTLET, "sed_fract");
    s.ov_qsvol.alloc(n, classes, "ov_qsvol");
    s.sed_class.alloc(classes, "sed_class");
    v.quality->sand.alloc(classes, "sand");
    v.chan->channel_cells.alloc(n, "channel_cells");
    v.quality->sed_fall.alloc(classes, "fall");
    v.quality->ov_sed_vol_eroded.alloc(n, classes, "e");
    v.quality->ov_sed_vol_deposited.alloc(n, classes, "d");
    int pos = 0;
    for (int want = 0; want <= 1; ++want)
        for (int k = 1; k <= classes; ++k) {
            const bool sand = diam[static_cast<size_t>(k - 1)] >= sand_size;
            if (want == 0) {
                s.spec_grav[k] = 2.65;
                s.part_diam[k] = diam[static_cast<size_t>(k - 1)];
                v.quality->sand[k] = sand ? 1 : 0;
                v.quality->sed_fall[k] = 1e-3 * k;
                for (int i = 1; i <= n; ++i)
                    s.sed_fract[i][k][SED_STORE_SOIL] = 1.0 / classes;
            }
            if ((sand ? 1 : 0) == want) s.sed_class[++pos] = k;
            if (want == 0 && !sand) ++v.quality->num_wash_classes;
            if (want == 0 && sand) ++v.quality->num_sand_classes;
        }
}

} // namespace sed_test
