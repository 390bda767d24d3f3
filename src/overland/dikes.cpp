#include "overland/dikes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "channel/channel_view.h"
#include "channel/lake_books.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/options.h"
#include "overland/boundary.h"
#include "overland/overland_lakes.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

using input_util::format;

namespace {

// Water levels of the two cells closer than this (m) move nothing.
constexpr double kLevelTol = 0.001;
// Weir coefficient of the low spots, m^0.5/s.
constexpr double kWeirCoeff = 1.48;
// Below this ratio of downstream to upstream head the weir flows free.
constexpr double kFreeRatio = 0.75;

// Submergence table: (H2/H1)^1.5 against the factor.
constexpr double kSubRatio[] = {0.76, 0.8, 0.95, 1.0};
constexpr double kSubFactor[] = {1.0, 0.947, 0.75, 0.0};

// The first word of `text`, lower-cased, and the position just after it.
std::string first_word(const std::string& text, size_t& end) {
    size_t i = 0;
    while (i < text.size() && IsWhitespace(text[i]))
        ++i;
    end = i;
    while (end < text.size() && !IsWhitespace(text[end]))
        ++end;
    std::string word = text.substr(i, end - i);
    daMakeLowercase(word);
    return word;
}

// Where the water of a low spot's side is kept.
enum class store { cell, head_boundary, overland_lake, channel_lake };

struct weir_side {
    int c = 0;
    store kind = store::cell;
    int lake = 0;
    double z = 0.0; // water-surface elevation, m
};

// Where the water of cell c is kept now; *lake gets the lake's number (0 for a cell).
store store_of(const main_var_struct* var, int c, int* lake) {
    *lake = 0;
    if (chan_view(var)->lakes_present && chan_view(var)->lake_mask &&
        chan_view(var)->lake_mask[c] >= 1) {
        *lake = chan_view(var)->lake_mask[c];
        return store::channel_lake;
    }
    if (var->overland_opts->overland_lake_map && var->ov->oland_lake_new &&
        var->ov->oland_lake_new[c] >= 1) {
        *lake = var->ov->oland_lake_new[c];
        return store::overland_lake;
    }
    if (var->ov->sw.ov_boundary && var->ov->boundary_type &&
        ov_is_head_boundary(var->ov->boundary_type[c]))
        return store::head_boundary;
    return store::cell;
}

weir_side classify(const main_var_struct* var, int c) {
    weir_side s;
    s.c = c;
    s.kind = store_of(var, c, &s.lake);
    switch (s.kind) {
    case store::channel_lake:
        s.z = chan_view(var)->lake_elev[s.lake];
        break;
    case store::overland_lake:
        s.z = var->ov->oland_lakes[s.lake].wse;
        break;
    default:
        s.z = var->elev[c] + var->ov->h[c];
        break;
    }
    return s;
}

// The cell across `side` of the cell at (row, col), or 0.
int across(const main_var_struct* var, int row, int col, int side) {
    switch (side) {
    case 1:
        return var->mask[row - 1][col];
    case 2:
        return var->mask[row][col + 1];
    case 4:
        return var->mask[row + 1][col];
    case 8:
        return var->mask[row][col - 1];
    default:
        return 0;
    }
}

// Books the volume v (m3) leaving (sign -1) or entering (+1) one side of a low spot.
void apply(main_var_struct* var, const weir_side& s, double v, int sign, double dx2, double& lost,
           double& gained) {
    switch (s.kind) {
    case store::cell:
        var->ov->h[s.c] += sign * v / dx2;
        if (var->ov->h[s.c] < 0.0) {
            var->ov->ov_cleanup_error -= var->ov->h[s.c] * dx2;
            var->ov->h[s.c] = 0.0;
        }
        break;
    case store::head_boundary:
        // The boundary keeps the depth: water into it is lost, water out of it gained.
        if (sign > 0)
            lost += v;
        else
            gained += v;
        break;
    case store::overland_lake:
        var->ov->oland_lakes[s.lake].step_dvol += sign * v;
        break;
    case store::channel_lake:
        if (sign > 0)
            chan_lake_receive(var, s.lake, v);
        else
            chan_lake_give(var, s.lake, v);
        break;
    }
}

// The overland lake whose map holds cell c, or 0.
int map_lake(const main_var_struct* var, int c) {
    if (!var->overland_opts->overland_lake_map || !var->ov->oland_lake_mask ||
        !var->ov->oland_lakes)
        return 0;
    const int k = var->ov->oland_lake_mask[c];
    return k >= 1 && k <= var->ov->num_oland_lakes ? k : 0;
}

// The overland lake that a low spot of crest `crest` between cells a and b, at start-up, would
// have to drain below its initial level, or 0: one cell lies in the lake's map, the other in no
// lake and on no head boundary (either of which could take the level as it comes), and the
// crest lies below that level. A lake never falls below it, so such a weir could not run as
// built.
int lake_below_crest(const main_var_struct* var, int a, int b, double crest) {
    for (const auto& [lake_cell, other] : {std::pair{a, b}, std::pair{b, a}}) {
        const int k = map_lake(var, lake_cell);
        int other_lake = 0;
        if (k == 0 || store_of(var, other, &other_lake) != store::cell) continue;
        if (crest < var->ov->oland_lakes[k].init_wse) return k;
    }
    return 0;
}

// What the checks need to know of each side of a cell.
struct side_info {
    int code;               // side code of the low-spot file
    const char* name;       // "top", "right", ...
    int facing_bit;         // dike bit the neighbour must carry on the side facing the cell
    const char* along_line; // second line of the "runs along the dike" message
    const char* dike_line;  // closing side line of the elevation messages
};

constexpr side_info kSides[] = {
    {1, "top", 4, overland_msg::kSpotAlongTop, overland_msg::kDikeTop},
    {2, "right", 8, overland_msg::kSpotAlongRight, overland_msg::kDikeRight},
    {4, "bottom", 1, overland_msg::kSpotAlongBottom, overland_msg::kDikeBottom},
    {8, "left", 2, overland_msg::kSpotAlongLeft, overland_msg::kDikeLeft},
};

const side_info* find_side(int code) {
    for (const side_info& s : kSides)
        if (s.code == code) return &s;
    return nullptr;
}

// Checks one low spot; prints the message and stops the run (code 4000) on the first fault.
bool check_lowspot(main_var_struct* var, ls& spot) {
    spot.flow = 0.0;
    const int R = spot.row, C = spot.col;
    if (R < 1 || R > var->rows || C < 1 || C > var->cols) {
        input_util::stop_run(format(overland_msg::kSpotOutside, R, C,
                                    var->overland_opts->lowspot_file.c_str(), var->rows,
                                    var->cols));
        return false;
    }
    const int n = var->mask[R][C];
    const double f = spot.width;
    // Written so that a fraction that is not a number is refused too.
    if (!(f >= 0.0 && f <= 1.5)) {
        input_util::stop_run(format(overland_msg::kSpotFraction, R, C, f));
        return false;
    }
    const side_info* side = find_side(spot.side);
    if (side == nullptr) {
        input_util::stop_run(
            format(overland_msg::kSpotDirection, R, C, var->overland_opts->lowspot_file.c_str()));
        return false;
    }
    if (n == 0 || var->ov->dike_mask[n] == 0) {
        input_util::stop_run(format(overland_msg::kDikeNotAdjacent, R, C));
        return false;
    }
    int m = 0;
    switch (side->code) {
    case 1:
        m = var->abovecon[n];
        break;
    case 2:
        m = var->rightcon[n];
        break;
    case 4:
        m = var->belowcon[n];
        break;
    default:
        m = var->leftcon[n];
        break;
    }
    if (m == 0 || var->ov->dike_mask[m] == 0) {
        input_util::stop_run(format(overland_msg::kSpotNotOnDike, side->name, R, C));
        return false;
    }
    const double z = spot.elev;
    const std::string crest = format(overland_msg::kSpotBelowCrest, R, C, z);
    if (z < var->elev[n]) {
        input_util::stop_run(crest +
                             format(overland_msg::kSpotBelowCell, var->elev[n], side->dike_line));
        return false;
    }
    if (z < var->elev[m]) {
        input_util::stop_run(
            crest + format(overland_msg::kSpotBelowOtherCell, var->elev[m], side->dike_line));
        return false;
    }
    if ((var->ov->dike_mask[m] & side->facing_bit) == 0) {
        input_util::stop_run(
            format(overland_msg::kSpotAlongDike, R, C, side->name, side->along_line));
        return false;
    }
    if (const int k = lake_below_crest(var, n, m, z)) {
        input_util::stop_run(err_format(overland_msg::kLakeDrainedBelow[0], k) +
                             overland_msg::kLakeDrainedBelow[1]);
        return false;
    }
    return true;
}

} // namespace

int dqGetCard(std::string& line) {
    size_t end = 0;
    const std::string word = first_word(line, end);
    line.erase(0, end);
    return word == "spot" ? 0 : 1;
}

int read_lowspots(gFILE& file, const std::string& name, int* count, ls** records) {
    *count = 0;
    da_line line;
    std::string first;
    size_t end = 0;
    if (daGetWholeLine(line, file)) first = first_word(line.text, end);
    const std::string card = "lowspot";
    if (first.size() > card.size() || card.compare(0, first.size(), first) != 0) {
        raise_error(ERR_STOP,
                    err_format(overland_msg::kLowspotNotLowspot[0], name.c_str()) +
                        overland_msg::kLowspotNotLowspot[1],
                    err_outlet::error_stream);
        return 0;
    }

    int n = 0;
    while (daGetWholeLine(line, file))
        if (dqGetCard(line.text) == 0) ++n;
    if (n == 0) {
        std::string text;
        for (const char* m : overland_msg::kLowspotNoSpots)
            text += m;
        raise_error(ERR_STOP, text, err_outlet::error_stream);
        return 0;
    }

    delete[] * records;
    *records = new ls[static_cast<size_t>(n) + 1];
    std::rewind(file.get_fp());
    int k = 0, line_no = 0;
    while (k < n && daGetWholeLine(line, file)) {
        ++line_no;
        if (dqGetCard(line.text) != 0) continue;
        ls& r = (*records)[++k];
        line.pos = 0;
        // A value left out reads as 0; one written must be a number as a whole.
        const read_place at{name, line_no};
        if (!read_optional_int(line, at, "SPOT row", &r.row) ||
            !read_optional_int(line, at, "SPOT column", &r.col) ||
            !read_optional_int(line, at, "SPOT side", &r.side) ||
            !read_optional_double(line, at, "SPOT width", &r.width) ||
            !read_optional_double(line, at, "SPOT elevation", &r.elev))
            return 0;
    }
    *count = n;
    return 1;
}

void Read_Dikes(main_var_struct* var) {
    if (!var->overland_opts->dike_map) return;
    gFILE& map = var->ov->dike_map_fp;
    if (!map && !map.open(var->overland_opts->dike_map_file.c_str(), "r")) {
        raise_error(ERR_STOP, overland_msg::kDikeCantOpen,
                    var->overland_opts->dike_map_file.c_str());
        return;
    }
    var->ov->dike_mask.reset();
    var->ov->dike_mask.alloc(var->num_cells, "dike_mask");
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1)
        std::printf(overland_msg::kDikeReadingMap, var->overland_opts->dike_map_file.c_str());
    if (summary_stream())
        std::fprintf(summary_stream(), overland_msg::kDikeReadingMap,
                     var->overland_opts->dike_map_file.c_str());
    read_grass_map(map, var->overland_opts->dike_map_file.c_str(), MAPREAD_CELL_IDS, &var->north,
                   &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask,
                   nullptr, nullptr, var->ov->dike_mask, var->rows, var->cols, var->toolbox_mode);
    map.close();
    if (errptr.stop || !var->overland_opts->lowspot_file_given) return;

    gFILE& spots = var->ov->lowspot_file_fp;
    if (!spots && !spots.open(var->overland_opts->lowspot_file.c_str(), "r")) {
        raise_error(ERR_STOP, overland_msg::kDikeCantOpen,
                    var->overland_opts->lowspot_file.c_str());
        return;
    }
    var->ov->num_lowspots = 0;
    ls* records = nullptr;
    read_lowspots(spots, var->overland_opts->lowspot_file.c_str(), &var->ov->num_lowspots,
                  &records);
    var->ov->lowspots.reset(records);
    spots.close();
}

double submerged_weir_lookup(double h1, double h2) {
    const double r = std::pow(h2 / h1, 1.5);
    if (r < kSubRatio[0]) return 1.0;
    for (int k = 1; k < 4; ++k)
        if (r < kSubRatio[k]) {
            const double f = (r - kSubRatio[k - 1]) / (kSubRatio[k] - kSubRatio[k - 1]);
            return kSubFactor[k - 1] + f * (kSubFactor[k] - kSubFactor[k - 1]);
        }
    return 0.0;
}

void lowspot_q(main_var_struct* var, double dt, double* lost, double* gained) {
    if (var->ov->lowspots == nullptr) return;
    const double dx = var->gridsize;
    const double dx2 = dx * dx;
    // What each overland lake may still give in this pass, as the routing's lake faces see it;
    // worked out the first time a low spot draws on an overland lake. The buffer grows once.
    static thread_local std::vector<double> room;
    bool room_known = false;
    auto lake_room = [&](int lake) -> double& {
        if (!room_known) {
            const int lakes = var->ov->num_oland_lakes;
            room.assign(static_cast<size_t>(lakes) + 1, 0.0);
            olake_room(var->num_cells, var->ov->oland_lake_new, var->elev, dx, lakes,
                       var->ov->oland_lakes.get(), room.data());
            room_known = true;
        }
        return room[static_cast<size_t>(lake)];
    };
    for (int k = 1; k <= var->ov->num_lowspots; ++k) {
        ls& spot = var->ov->lowspots[k];
        // The start-up checks refuse a low spot outside the grid; this pass never reads
        // beyond the mask whatever it is handed.
        if (spot.row < 1 || spot.row > var->rows || spot.col < 1 || spot.col > var->cols) continue;
        const int a = var->mask[spot.row][spot.col];
        const int b = across(var, spot.row, spot.col, spot.side);
        if (a == 0 || b == 0) continue;
        const weir_side sa = classify(var, a);
        const weir_side sb = classify(var, b);
        const double crest = spot.elev;
        if (!(std::fabs(sa.z - sb.z) > kLevelTol) || !(crest < sa.z || crest < sb.z)) continue;
        if (var->ov->low_spot_flow_cell)
            var->ov->low_spot_flow_cell[a] = var->ov->low_spot_flow_cell[b] = 1;

        const weir_side& up = sa.z > sb.z ? sa : sb;
        const weir_side& down = sa.z > sb.z ? sb : sa;
        const double h1 = up.z - crest;
        const double h2 = std::max(down.z - crest, 0.0);
        const double c = h2 / h1 < kFreeRatio ? 1.0 : submerged_weir_lookup(h1, h2);
        const double q = spot.width * std::pow(h1, 1.5) * c * kWeirCoeff * dx;
        spot.flow = q;

        double d = q * dt / dx2;
        if (up.kind == store::cell)
            d = std::min({d, h1, std::max(var->ov->h[up.c], 0.0)}); // never below the crest
        else if (up.kind == store::channel_lake)
            d = std::min(d, std::max(chan_view(var)->lake_volume[up.lake], 0.0) / dx2);
        else if (up.kind == store::overland_lake)
            d = std::min(d, std::max(lake_room(up.lake), 0.0) / dx2);
        const double v = d * dx2;
        apply(var, up, v, -1, dx2, *lost, *gained);
        apply(var, down, v, +1, dx2, *lost, *gained);
        if (room_known && up.kind == store::overland_lake) lake_room(up.lake) -= v;
        if (room_known && down.kind == store::overland_lake) lake_room(down.lake) += v;
    }
}

void main_check_lowspots(main_var_struct* var) {
    if (!(var->overland_opts->dike_map && var->overland_opts->lowspot_file_given)) return;
    var->ov->low_spot_flow_cell.reset();
    var->ov->low_spot_flow_cell.alloc(var->num_cells + 1, "low_spot_flow_cell");
    if (var->ov->lowspots == nullptr) return;
    for (int k = 1; k <= var->ov->num_lowspots; ++k)
        if (!check_lowspot(var, var->ov->lowspots[k])) return;
}
