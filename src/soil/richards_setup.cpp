/*
 * Reads the Richards soil table in either of two layouts (a free stream of words, or fixed rows
 * with one line per layer), checks every layer value against its range, and fills one `layered`
 * record per soil ID. It then builds each cell's column from its soil's record. `rich_column_of`
 * gives a view onto cell i's per-node arrays in `soil_state`, and `set_node`, `fit_to_water_table`
 * and `rich_refresh` write through that view. `initialize_rich` takes as given the node count
 * already in `numcells[i]`. For each cell it sets the node parameters, fits the column to the
 * water table, replaces the conductivity at each layer boundary, refreshes the column and links it
 * to the permafrost model when that model is on. It stops the whole set-up at the first cell whose
 * table lies below its column.
 */
#include "soil/richards_setup.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "snow/permafrost_links.h"
#include "snow/snow_clocks.h"
#include "snow/snow_view.h"
#include "soil/retention.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Offset of the first layer-1 value on the first row of a soil in the mapping-table form.
constexpr std::size_t kMappingValueOffset = 87;
// Aquifer fraction of a node from which it counts as a node of its own.
constexpr double kAquiferNodeFraction = 0.25;
// Reserve nodes below the aquifer bottom, into which a column grows as the water table falls.
constexpr int kReserveNodes = 9;
// Most nodes one layer of a column may have (thickness over node spacing).
constexpr int kMaxLayerNodes = 100000;

// Number of values on a layer line. Brooks–Corey has the seven common values, the pore index, the
// bubbling head and the spacing, which makes 10. The other relation has four Haverkamp parameters
// before the spacing, which makes 12.
int layer_width(int option) {
    return option == RICH_BROOKS ? 10 : 12;
}

// A layer line that ended before its values: -1 after the message.
int short_layer(int k, int id, const std::string& file, int width) {
    // Returns -1 so that both readers can pass it straight back as their failure result.
    std::printf(soil_msg::kRichShortLayer, k, id, file.c_str(), width);
    return -1;
}

// Stores one layer line (values in file order) into layer k of the record; false after a
// message when a value that the columns divide by is not above 0.
bool store_layer(layered& s, int k, const double* v, int option, int id, const std::string& file) {
    // The file order is the seven common values, then the relation's shape parameters, then the
    // node spacing as the last value.
    ly(s, LY_KS, k) = v[0];
    ly(s, LY_POROSITY, k) = v[1];
    ly(s, LY_RESIDUAL, k) = v[2];
    ly(s, LY_INITIAL, k) = v[3];
    ly(s, LY_WILTING, k) = v[4];
    ly(s, LY_FIELD_CAP, k) = v[5];
    ly(s, LY_THICKNESS, k) = v[6];
    if (option == RICH_BROOKS) {
        ly(s, LY_PORE_INDEX, k) = v[7];
        // The bubbling head is stored as negative whatever sign it has in the file, so 20 and -20
        // both become -20.
        ly(s, LY_BUBBLING, k) = -std::fabs(v[8]);
        ly(s, LY_SPACING, k) = v[9];
        // This check runs after the values are stored; a false return makes the caller fail the
        // whole table.
        if (v[7] <= 0.0) {
            std::printf(soil_msg::kRichNotPositive, "pore-size index", k, id, file.c_str());
            return false;
        }
    } else {
        ly(s, LY_HAV_ALPHA, k) = v[7];
        ly(s, LY_HAV_BETA, k) = v[8];
        ly(s, LY_HAV_A, k) = v[9];
        ly(s, LY_HAV_B, k) = v[10];
        ly(s, LY_SPACING, k) = v[11];
        if (v[7] <= 0.0) {
            std::printf(soil_msg::kRichNotPositive, "Haverkamp alpha", k, id, file.c_str());
            return false;
        }
    }
    if (ly(s, LY_SPACING, k) <= 0.0) {
        std::printf(soil_msg::kRichNotPositive, "node spacing", k, id, file.c_str());
        return false;
    }
    return true;
}

// The ID indexes `soil_layers` and the readers' `first_line` vectors, so only 0..SOIL_TYPE_LIMIT-1
// is accepted.
bool take_id(int id, const std::string& file) {
    if (id >= 0 && id < SOIL_TYPE_LIMIT) return true;
    std::printf(soil_msg::kRichSoilId, id, file.c_str());
    return false;
}

// Value i of a layer line (v: the line's values so far), checked against the range its
// quantity can take: conductivity, thickness and the moistures (fractions) not negative, the
// node spacing not above the layer's thickness (a wider spacing gives the layer no node, and
// its bottom node that thickness); the shape parameters of the relations only finite (their
// own checks follow in store_layer, as does that of a spacing of 0).
bool check_layer_value(std::string_view word, const read_place& at, int option, int i, double* v) {
    static const char* const kNames[] = {"saturated conductivity", "porosity",
                                         "residual moisture",      "initial moisture",
                                         "wilting-point moisture", "field-capacity moisture",
                                         "layer thickness"};
    // Index of the spacing value: 9 for Brooks–Corey, 11 otherwise.
    const int spacing = layer_width(option) - 1;
    // Conductivity has only a lower bound of 0.
    if (i == 0) return checked_double_word(word, at, kNames[i], v + i, 0.0);
    // Values 1 to 5 are moisture fractions and must lie in [0, 1] before the checks below that
    // relate them to each other.
    if (i <= 5 && !checked_double_word(word, at, kNames[i], v + i, 0.0, 1.0)) return false;
    // A column's retention needs room between the residual moisture and the porosity, and
    // starts within it.
    if (i == 1) return check_bound(v[1], phys_bound::porosity, at, kNames[i]);
    // Values arrive in order, so the porosity v[1] is already read when the residual moisture is
    // checked against it.
    if (i == 2) return check_below(v[2], v[1], place_text(at), kNames[i], "porosity");
    if (i == 3)
        return check_between(v[3], v[2], v[1], place_text(at), kNames[i], "residual moisture",
                             "porosity");
    if (i <= 5) return true;
    if (i == 6) return checked_double_word(word, at, kNames[i], v + i, 0.0);
    // Example: with a thickness of 30, a spacing of 40 is refused. With a thickness of 0, any
    // spacing that is not negative passes here.
    if (i == spacing)
        return checked_double_word(word, at, "node spacing", v + i, 0.0,
                                   v[6] > 0.0 ? v[6] : DBL_MAX);
    return checked_double_word(word, at, "layer value", v + i);
}

// A layer whose thickness over its node spacing would give more nodes than a column may hold.
bool layer_nodes_fit(const double* v, int option, int k, int id, const read_place& at) {
    // Example: a thickness of 100 with a spacing of 0.0005 gives 200000 nodes, which is above
    // 100000, so the run is stopped with ERR_STOP.
    const double spacing = v[layer_width(option) - 1];
    if (spacing <= 0.0) return true; // refused by store_layer
    const double nodes = v[6] / spacing;
    if (nodes <= kMaxLayerNodes) return true;
    const std::string file(at.file);
    raise_error(ERR_STOP, soil_msg::kRichTooManyNodes, file.c_str(), at.line, k, id, nodes,
                kMaxLayerNodes);
    return false;
}

} // namespace

rich_soil_nodes rich_nodes_of(const layered& s, int water_table) {
    // Each layer's node count is its thickness over its spacing, truncated. Example: thicknesses
    // 10, 20, 30 with spacings 2, 4, 5 give 5, 5 and 6 nodes. Then num1 is 5 and num2 is 10. num3
    // is 17, or 16 with a water table, where the extra bottom node is left out.
    int n[4] = {};
    for (int k = 1; k <= 3; ++k)
        n[k] = static_cast<int>(ly(s, LY_THICKNESS, k) / ly(s, LY_SPACING, k));
    rich_soil_nodes r;
    r.num1 = n[1];
    r.num2 = n[1] + n[2];
    r.num3 = n[1] + n[2] + n[3] + 1 - (water_table ? 1 : 0);
    return r;
}

// Plain layout: a soil count (1..SOIL_TYPE_LIMIT) and an integer that is read but not used. Then,
// per soil, its ID, the evapotranspiration values (only in long-term runs) and three layer lines.
// Returns the count, or -1 after a message. `seen` marks only the IDs whose three layers were all
// stored.
int rich_read_plain_table(gFILE& file, int option, int long_term, layered* soil_layers,
                          soil_seen& seen) {
    const std::string name = file.get_file_name();
    seen.assign(SOIL_TYPE_LIMIT, 0);
    word_stream in(file.get_fp());
    int n = 0, ignored = 0;
    const std::string_view count = in.next();
    if (check_int_word(count, 1, SOIL_TYPE_LIMIT, &n) != read_fault::none ||
        check_int_word(in.next(), INT_MIN, INT_MAX, &ignored) != read_fault::none) {
        std::printf(soil_msg::kSoilCount, 1, name.c_str());
        return -1;
    }
    const int width = layer_width(option);
    std::vector<int> first_line(SOIL_TYPE_LIMIT, 0);
    for (int s = 1; s <= n; ++s) {
        int id = -1;
        const std::string_view id_word = in.next();
        // An empty word means the stream has ended before all the soils were read.
        if (id_word.empty()) {
            std::printf(soil_msg::kEnd, name.c_str(), 0, n);
            return -1;
        }
        const read_place at = in.place(name);
        if (!checked_int_word(id_word, at, "soil ID", &id)) return -1;
        if (!take_id(id, name)) return -1;
        // A repeated ID is reported with the line on which it first appeared.
        if (first_line[id] != 0) {
            report_twice(at, "soil ID", id, first_line[id]);
            return -1;
        }
        first_line[id] = at.line;
        layered& rec = soil_layers[id];
        if (long_term)
            for (int e = LY_ALBEDO; e <= LY_CANOPY_RS; ++e) {
                const std::string_view w = in.next();
                // A missing evapotranspiration value is reported as a short first layer.
                if (w.empty()) return short_layer(1, id, name, width);
                const read_place at_value = in.place(name);
                if (!checked_double_word(w, at_value, "evapotranspiration value", &rec.values[e]))
                    return -1;
                if (e == LY_ALBEDO &&
                    !check_bound(rec.values[e], phys_bound::fraction, at_value, "albedo"))
                    return -1;
            }
        for (int k = 1; k <= 3; ++k) {
            double v[12] = {};
            int line_of_layer = 0;
            for (int i = 0; i < width; ++i) {
                const std::string_view w = in.next();
                if (w.empty()) return short_layer(k, id, name, width);
                // The line is taken at the layer's first value, so a node-count error names the
                // line where the layer starts, even when its values run over several lines.
                if (i == 0) line_of_layer = in.line();
                if (!check_layer_value(w, in.place(name), option, i, v)) return -1;
            }
            if (!layer_nodes_fit(v, option, k, id, read_place{name, line_of_layer, false}))
                return -1;
            if (!store_layer(rec, k, v, option, id, name)) return -1;
        }
        seen[id] = 1;
    }
    return n;
}

int rich_read_mapping_rows(gFILE& file, int option, layered* soil_layers, soil_seen& seen) {
    const std::string name = file.get_file_name();
    seen.assign(SOIL_TYPE_LIMIT, 0);
    std::string text;
    int n = 0;
    // When the first line cannot be read or carries no count, n stays 0 and the range check below
    // fails.
    if (ReadTableLine(file, text)) {
        da_line line(text);
        std::string word;
        daReadString(line, word);
        if (!read_optional_int(line, read_place{name, TableLineNumber()}, "soil count", &n))
            return -1;
    }
    if (n < 1 || n > SOIL_TYPE_LIMIT) {
        std::printf(soil_msg::kSoilCount, 1, name.c_str());
        return -1;
    }
    // The second line is skipped unread.
    ReadTableLine(file, text); // a word and an integer, not used
    ReadDummyLine(file);       // the column headers
    const int width = layer_width(option);
    std::vector<int> first_line(SOIL_TYPE_LIMIT, 0);
    for (int s = 1; s <= n; ++s) {
        int id = -1;
        // Each soil takes three lines, one per layer; only the first of them carries the ID.
        for (int k = 1; k <= 3; ++k) {
            if (!ReadTableLine(file, text)) {
                std::printf(soil_msg::kEnd, name.c_str(), 0, n);
                return -1;
            }
            const read_place at{name, TableLineNumber()};
            da_line line(text);
            if (k == 1) {
                std::size_t after = 0;
                const std::string_view id_word = peek_word(line, &after);
                // An empty first word leaves id at -1. take_id is then not called, so the ID
                // message is printed here instead.
                if (!id_word.empty() && !checked_int_word(id_word, at, "soil ID", &id)) return -1;
                if (id_word.empty() || !take_id(id, name)) {
                    if (id == -1) std::printf(soil_msg::kRichSoilId, id, name.c_str());
                    return -1;
                }
                if (first_line[id] != 0) {
                    report_twice(at, "soil ID", id, first_line[id]);
                    return -1;
                }
                first_line[id] = at.line;
                // Layer-1 values start at a fixed column of the first row. A row no longer than
                // that offset is skipped whole, and the value loop then fails with short_layer.
                // Rows 2 and 3 are read from their start.
                line.skip(text.size() > kMappingValueOffset ? kMappingValueOffset : text.size());
            }
            double v[12] = {};
            for (int i = 0; i < width; ++i) {
                std::size_t after = 0;
                const std::string_view w = peek_word(line, &after);
                if (w.empty()) return short_layer(k, id, name, width);
                if (!check_layer_value(w, at, option, i, v)) return -1;
                line.skip(after);
            }
            if (!layer_nodes_fit(v, option, k, id, at)) return -1;
            if (!store_layer(soil_layers[id], k, v, option, id, name)) return -1;
        }
        seen[id] = 1;
    }
    return n;
}

// Without a water table the column ends at num3. With one, the depth from the bottom of the soil
// layers down to the aquifer bottom is added in aquifer nodes, followed by kReserveNodes nodes.
// numtot is written only in this water-table case.
int rich_cell_nodes(int num3, const layered& s, int water_table, double elev, double bottom_elev,
                    double aquifer_delta_z, int& numtot) {
    if (!water_table) return num3;
    const double top =
        (ly(s, LY_THICKNESS, 1) + ly(s, LY_THICKNESS, 2) + ly(s, LY_THICKNESS, 3)) / 100.0;
    const double rem = elev - bottom_elev - top;
    int nodes = 0;
    if (rem <= 0.0) {
        nodes = num3 + 1;
    } else {
        // Example: 60 cm of soil, elev 100 and bottom 97.4 give rem 2.0. With adz 0.5, x is 4 and
        // the count is num3+5. With bottom 97.25, x is 4.3; the fraction 0.3 is at least 0.25, so
        // the count is num3+6.
        const double x = rem / aquifer_delta_z;
        const int whole = static_cast<int>(x);
        if (x < 1.0)
            nodes = num3 + 2;
        else
            nodes = num3 + whole + 1 + (x - whole >= kAquiferNodeFraction ? 1 : 0);
    }
    numtot = nodes;
    return nodes + kReserveNodes;
}

// The view holds the cell's per-node arrays themselves, so writes through c change `soil_state`.
// The Haverkamp arrays are set only when ALPHA is allocated; otherwise they keep rich_column's
// defaults.
rich_column rich_column_of(main_var_struct* var, int i) {
    soil_state& so = *var->soil;
    rich_column c;
    c.PHEAD = so.PHEAD[i], c.KHEAD = so.KHEAD[i], c.THETA = so.THETA[i];
    c.WATCAP = so.WATCAP[i], c.WATFLUX = so.WATFLUX[i], c.SOURCE = so.SOURCE[i];
    c.DZ = so.DZ[i], c.KS = so.KS[i], c.THETAS = so.THETAS[i], c.THETAR = so.THETAR[i];
    c.THETAWP = so.THETAWP[i], c.THETAFC = so.THETAFC[i], c.LAM = so.LAM[i], c.BP = so.BP[i];
    c.thehac = so.thehac[i], c.BChc = so.BChc[i];
    if (so.ALPHA != nullptr) {
        c.ALPHA = so.ALPHA[i], c.BETA = so.BETA[i], c.AHAV = so.AHAV[i], c.BHAV = so.BHAV[i];
    }
    return c;
}

void rich_refresh_column(main_var_struct* var, int i, int n, int option) {
    rich_refresh(rich_column_of(var, i), n, option);
}

namespace {

// Soil parameters of layer L on node j, its initial moisture and its head.
void set_node(const rich_column& c, int j, const layered& s, int L, int option) {
    // The node's moisture is reset to the layer's initial moisture. The Brooks–Corey junction
    // moisture and head are derived from the porosity, the bubbling head and the pore index.
    c.THETA[j] = ly(s, LY_INITIAL, L);
    c.KS[j] = ly(s, LY_KS, L);
    c.THETAS[j] = ly(s, LY_POROSITY, L);
    c.THETAR[j] = ly(s, LY_RESIDUAL, L);
    c.THETAWP[j] = ly(s, LY_WILTING, L);
    c.THETAFC[j] = ly(s, LY_FIELD_CAP, L);
    c.DZ[j] = ly(s, LY_SPACING, L);
    if (option == RICH_BROOKS) {
        const double lam = ly(s, LY_PORE_INDEX, L), bp = ly(s, LY_BUBBLING, L);
        c.LAM[j] = lam;
        c.BP[j] = bp;
        c.thehac[j] = brooks_junction_theta(c.THETAS[j], lam);
        c.BChc[j] = brooks_junction_head(bp, lam);
    } else {
        c.ALPHA[j] = ly(s, LY_HAV_ALPHA, L);
        c.BETA[j] = ly(s, LY_HAV_BETA, L);
        c.AHAV[j] = ly(s, LY_HAV_A, L);
        c.BHAV[j] = ly(s, LY_HAV_B, L);
    }
}

// Fits the column to the water table W (m) under the surface E (m); false when the table lies
// below the deepest node the column has room for (`deepest`).
bool fit_to_water_table(const rich_column& c, int& numcells, int& yes_exfil, double W, double E,
                        double soil_bottom, int assign_theta, int option, int deepest) {
    // Table at or above the surface: one saturated node whose head adds the pond depth in cm.
    // Example: W-E = 0.05 m with DZ[1] = 2 gives a head of 1 + 5 = 6.
    if (W >= E) {
        numcells = 1;
        c.PHEAD[1] = c.DZ[1] / 2.0 + 100.0 * (W - E);
        c.THETA[1] = c.THETAS[1];
        yes_exfil = 1;
        return true;
    }
    yes_exfil = 0;
    numcells = 0;
    double z = E;
    int j = 0;
    // Walks down node by node, with DZ in cm and z in m, until z drops below W. `deepest` bounds
    // the walk so that it never passes the column's last allocated node.
    while (W <= z) {
        int next = j + 1;
        if (next > deepest) return false;
        numcells += 1;
        z -= c.DZ[next] / 100.0;
        // With assign_theta set, only nodes below the soil bottom get equilibrium moisture; the
        // nodes above keep their initial moisture.
        const bool assign = assign_theta == 0 || z < soil_bottom;
        if (z >= W - 1e-16) {
            if (assign) {
                // The head is minus the height of the node centre above the table. Example: W = E
                // - 0.10 m and DZ = 2 cm give z = E - 0.02 and a head of -8 - 1 = -9.
                c.PHEAD[next] = 100.0 * (W - z) - c.DZ[next] / 2.0;
                unsat_theta(c, next, option);
            }
        } else {
            // The node straddles the table. d is the part above it, and the node is cut to d, so
            // the next node becomes the saturated bottom node. When d is within 1e-5 cm, no cut is
            // made and this node itself becomes the bottom node.
            const double d = c.DZ[next] - 100.0 * (W - z);
            if (std::fabs(d) > 1e-5) {
                if (j + 2 > deepest) return false;
                c.DZ[next] = d;
                if (assign) {
                    c.PHEAD[next] = -d / 2.0;
                    unsat_theta(c, next, option);
                }
                numcells += 1;
                next = j + 2;
            }
        }
        j = next;
    }
    // The bottom node is saturated, and its head is half its thickness.
    c.PHEAD[j] = c.DZ[j] / 2.0;
    c.THETA[j] = c.THETAS[j];
    return true;
}

} // namespace

bool initialize_rich(main_var_struct* var) {
    soil_state& so = *var->soil;
    const subsurface_state& su = *subsurface_view(var);
    const int option = var->soil_opts->richards_c_option;
    const int water_table = var->subsurface_opts->water_table;
    const int gw = subsurface_view(var)->gw_simulation;
    const double adz = subsurface_view(var)->aquifer_delta_z;
    double column_water = 0.0, root_water = 0.0;
    for (int i = 1; i <= var->num_cells; ++i) {
        const int id = so.soiltype[i];
        const layered& s = so.soil_layers[id];
        const rich_soil_nodes nodes = rich_nodes_of(s, water_table);
        const rich_column c = rich_column_of(var, i);
        const double t1 = ly(s, LY_THICKNESS, 1), t2 = ly(s, LY_THICKNESS, 2),
                     t3 = ly(s, LY_THICKNESS, 3);
        so.totaldz[i] = t1 + t2 + t3;
        // Thickness-weighted mean of the three layers' saturated conductivities.
        so.avgks[i] =
            (ly(s, LY_KS, 1) * t1 + ly(s, LY_KS, 2) * t2 + ly(s, LY_KS, 3) * t3) / so.totaldz[i];
        const int N = so.numcells[i];
        for (int j = 0; j <= N; ++j) {
            // Node 0 takes layer 1's parameters, like node 1.
            const int L = j <= nodes.num1 ? 1 : j <= nodes.num2 ? 2 : 3;
            set_node(c, j, s, L, option);
            // Aquifer nodes below num3 take the aquifer node thickness in cm. With groundwater
            // simulation on, the last node and the one above it get fixed conductivity and
            // porosity. Nodes N-10 to N-2 get their layer-3 conductivity divided by 100 and a
            // porosity of 0.75.
            if (L == 3 && water_table && j > nodes.num3) {
                c.DZ[j] = 100.0 * adz;
                if (gw) {
                    if (j == N) {
                        c.KS[j] = 1e-6;
                        c.THETAS[j] = 1.0;
                    } else if (j == N - 1) {
                        c.KS[j] = 1e-5;
                        c.THETAS[j] = 0.8;
                    } else if (j >= N - 10) {
                        c.KS[j] /= 100.0;
                        c.THETAS[j] = 0.75;
                    }
                }
            }
            // The head follows from the initial moisture once the node's parameters are set.
            unsat_head(c, j, option);
        }
        // The aquifer reaches ten aquifer nodes below the bottom map, for the groundwater
        // model too: a falling table draws the column down into its reserve nodes (and the
        // node dimension's two spare entries), and its growth stops at this bottom.
        if (gw) gw_lower_bottom(var, i, 10.0 * adz);
        // When the fit fails for any cell, set-up stops and returns false without building the
        // remaining cells.
        if (water_table) {
            int yes = 0;
            if (!fit_to_water_table(c, so.numcells[i], yes, su.elevgw[i], var->elev[i],
                                    var->elev[i] - so.totaldz[i] / 100.0,
                                    subsurface_view(var)->gw_assign_theta, option, N)) {
                std::printf(soil_msg::kRichTableBelowColumn, i);
                return false;
            }
            so.yes_exfil[i] = yes;
        }
        // Nodes 1..numcells-1 are summed, leaving out the saturated bottom node. This is the same
        // water that update_unsat's exchange balances.
        for (int j = 1; j <= so.numcells[i] - 1; ++j)
            column_water += c.DZ[j] * c.THETA[j];
        // Spacing-weighted harmonic means across the layer boundaries.
        const double dz1 = ly(s, LY_SPACING, 1), dz2 = ly(s, LY_SPACING, 2),
                     dz3 = ly(s, LY_SPACING, 3);
        const double k1 = ly(s, LY_KS, 1), k2 = ly(s, LY_KS, 2), k3 = ly(s, LY_KS, 3);
        // The first node of layers 2 and 3 gets the harmonic mean across the boundary. Example:
        // dz1 = 2, k1 = 1, dz2 = 4 and k2 = 4 give 6 / (2 + 1) = 2.
        c.KS[nodes.num1 + 1] = (dz2 + dz1) / (dz2 / k2 + dz1 / k1);
        c.KS[nodes.num2 + 1] = (dz3 + dz2) / (dz3 / k3 + dz2 / k2);
        // Node 0 stands above the surface. It copies node 1's spacing and porosity and carries no
        // flux.
        c.DZ[0] = c.DZ[1];
        c.WATFLUX[0] = 0.0;
        c.THETAS[0] = c.THETAS[1];
        rich_refresh(c, so.numcells[i], option);
        // The permafrost links run after rich_refresh, so they read the refreshed KHEAD.
        if (gipl_on(var)) {
            const snow_state& sn = *snow_view(var);
            GIPL_node_linkage_to_richards(i, sn.permaf_mask, sn.GIPL_soiltype, so.numcells, so.DZ,
                                          so.node_toGIPL, so.node_fromGIPL, &sn.perma_soil);
            gipl_hydrocon_link(var, i, so.fr_lq_wat, so.KHEAD, so.K_init, so.numcells,
                               so.node_fromGIPL);
        }
        if (var->long_term && so.thi != nullptr) {
            // Moisture of the nodes the roots reach, down to the node in which they end.
            double left = 100.0 * var->soil->root_depth[i], w = 0.0, d = 0.0;
            for (int j = 1; j <= so.numcells[i] && left >= 1e-16; ++j) {
                w += c.DZ[j] * c.THETA[j];
                d += c.DZ[j];
                left -= c.DZ[j];
            }
            so.thi[i] = d > 0.0 ? std::max(0.0, w / d) : 0.0;
            root_water += w;
        }
    }
    if (summary_stream()) {
        // Depths are in cm and summed over cells; they are multiplied by one cell's gridsize
        // squared and divided by 100 to take cm to m.
        const double area = var->gridsize * var->gridsize / 100.0;
        std::fprintf(summary_stream(), soil_msg::kRichRootVolume, root_water * area);
        std::fprintf(summary_stream(), soil_msg::kRichColumnVolume, column_water * area);
    }
    return true;
}

// A hot start sets only the top node's moisture. Below saturation the head is recomputed from it;
// at saturation a negative head is raised to 0. Node 0 mirrors node 1, the column is refreshed
// with a node count of 1, and frost is reapplied when the permafrost model is on.
void rich_hot_start_top(main_var_struct* var, int i, double theta) {
    const rich_column c = rich_column_of(var, i);
    const int option = var->soil_opts->richards_c_option;
    c.THETA[1] = theta;
    if (theta < c.THETAS[1])
        unsat_head(c, 1, option);
    else if (c.PHEAD[1] < 0.0)
        c.PHEAD[1] = 0.0;
    c.THETA[0] = c.THETA[1];
    c.PHEAD[0] = c.PHEAD[1];
    rich_refresh(c, 1, option);
    if (gipl_on(var)) rich_gipl_frost(var, i);
}

void rich_alloc_gipl_links(main_var_struct* var, int m) {
    soil_state& so = *var->soil;
    // m is kept as the link width, and the three link arrays get num_cells × m entries.
    so.gipl_link_nodes = m;
    so.fr_lq_wat.alloc(var->num_cells, m, "fr_lq_wat");
    so.node_fromGIPL.alloc(var->num_cells, m, "node_fromGIPL");
    so.K_init.alloc(var->num_cells, m, "K_init");
}

// Has the signature of rich_cell::frost; ctx must point to the run's main_var_struct.
void rich_gipl_frost(void* ctx, int cell) {
    main_var_struct* var = static_cast<main_var_struct*>(ctx);
    soil_state& so = *var->soil;
    const snow_state& sn = *snow_view(var);
    gipl_frozen_richards_k(cell, so.fr_lq_wat, sn.perma_tem, so.KHEAD, so.K_init, so.numcells,
                           sn.permaf_mask, so.node_fromGIPL);
}

void rich_gipl_frost_diag(main_var_struct* var) {
    soil_state& so = *var->soil;
    gipl_hydrocon_diag_last(var, so.fr_lq_wat, so.KHEAD, so.K_init, so.numcells, so.node_fromGIPL);
}

void rich_alloc_gipl_node_map(main_var_struct* var, int gipl_nodes) {
    // This map is sized by the permafrost model's node count, not by the link width m.
    var->soil->node_toGIPL.alloc(var->num_cells, gipl_nodes, "node_toGIPL");
}
