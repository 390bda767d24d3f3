// Depth tables of breakpoint (station-elevation) cross-sections: flow area, top width, wetted
// perimeter and conveyance at equally spaced depths, so that routing interpolates instead of
// scanning breakpoints. The channel-input reader builds the tables link by link; the
// end-of-event step reshapes erodible sections from their sand volumes and rebuilds them.
#pragma once

class main_var_struct;

// Largest level count of a depth table.
constexpr int kXsecMaxLevels = 30000;

// The cross-sections given for one breakpoint link, as the channel-input reader collects them.
// Sections are numbered 1..num_sections in file order, at increasing nodes.
struct xsec_link_sections {
    int link = 0;
    int nx1 = 0;                        // given nodes of the link
    int ltype = 0;                      // the link-type word
    double mannings_n = 0.0;            // Manning's n of the link
    int num_sections = 0;               // cross-sections given for the link
    int first = 1;                      // first node with a section (several sections only)
    int last = 1;                       // node of the last section (several sections only)
    const int* node_num_xsec = nullptr; // [section]: node the section stands at
    const int* tmp_numpairs = nullptr;  // [section]: its NPAIRS
    const int* tmp_numhts = nullptr;    // [section]: its NUM_INTERP
    double** xbp = nullptr;             // [pair][section]: stations (m)
    double** ybp = nullptr;             // [pair][section]: elevations (m)
};

// Builds the tables of one breakpoint link into the run state's table arrays and advances the
// running table count. Errors go to the error record; false when the link's tables were left
// unbuilt (the run then stops).
bool xsec_interp(main_var_struct* var, const xsec_link_sections& in, int* table_count);
// Builds the table of one node of an erodible breakpoint link from its resampled breakpoints,
// with inv_n = 1 / Manning's n. False (error record set) when the node has no valid table.
bool xsec_calculation(main_var_struct* var, double inv_n, int link, int node);
// End-of-event bed update of the erodible breakpoint nodes from the change of their sand
// volume; returns the number of nodes updated. With the bed adjusted, a node whose section is
// rebuilt keeps its current sand as the section's sand (`ch_sand_vol0`). A stop goes to the
// error record (code 200).
int xsec_update(main_var_struct* var);
// Value of a table column at depth d (m): linear between levels, (d / s) v1 below the first
// level, the last two levels extrapolated above the top. `col` is xarea, xtw, xp or xk.
double xsec_sample(double** col, int table, double spacing, int levels, double d);
