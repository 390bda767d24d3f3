#include "overland/overland_lakes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

namespace {

const char* const kHeaderWord = "korve_overland_lake_file";

// Ground levels (m) closer than this form one level of the extent computation.
constexpr double kLevelTol = 0.0001;
// A level change below this (m) moves nothing.
constexpr double kTinyRise = 1e-10;
// Share of the water moved in a step beyond which a lake drawn below its initial level has
// really been drained (below it, the excess is the round-off of the schemes' limits).
constexpr double kDrainTol = 1e-9;

// Stops the run with the reader's text, reported at once.
void stop_run(const std::string& text, err_outlet where = err_outlet::screen) {
    raise_error(ERR_STOP, text, where);
    main_err(&errptr);
}

// The pieces of a text, one after the other.
template <std::size_t N> std::string joined(const char* const (&pieces)[N]) {
    std::string text;
    for (const char* m : pieces)
        text += m;
    return text;
}

// The first word of `text`, lower-cased.
std::string first_word_lower(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsWhitespace(text[i]))
        ++i;
    size_t end = i;
    while (end < text.size() && !IsWhitespace(text[end]))
        ++end;
    std::string w = text.substr(i, end - i);
    daMakeLowercase(w);
    return w;
}

// Neighbour across side s (1 top, 2 right, 4 bottom, 8 left) of cell i.
struct sides {
    const int* above;
    const int* right;
    const int* below;
    const int* left;
    int at(int s, int i) const {
        switch (s) {
        case 1:
            return above[i];
        case 2:
            return right[i];
        case 4:
            return below[i];
        default:
            return left[i];
        }
    }
};

// Level-pool volume (m3) of lake k at level w over its current cells.
double pool_volume(int k, double w, int n, const int* lake_new, const double* elev, double dx2) {
    double v = 0.0;
    for (int i = 1; i <= n; ++i)
        if (lake_new[i] == k) v += (w - elev[i]) * dx2;
    return v;
}

// Sorts the work lists' candidates (keys and cells, 1-based) and drops repeated cells.
int sort_unique(olake_work& w, int count) {
    if (count >= 2) sort2(count, w.key.data(), w.cell.data());
    int m = 0;
    for (int k = 1; k <= count; ++k) {
        if (m > 0 && w.cell[static_cast<size_t>(k)] == w.cell[static_cast<size_t>(m)]) continue;
        ++m;
        w.key[static_cast<size_t>(m)] = w.key[static_cast<size_t>(k)];
        w.cell[static_cast<size_t>(m)] = w.cell[static_cast<size_t>(k)];
    }
    return m;
}

void push_candidate(olake_work& w, int& count, double key, int cell) {
    ++count;
    if (w.key.size() <= static_cast<size_t>(count)) {
        w.key.resize(static_cast<size_t>(count) * 2 + 8);
        w.cell.resize(static_cast<size_t>(count) * 2 + 8);
    }
    w.key[static_cast<size_t>(count)] = key;
    w.cell[static_cast<size_t>(count)] = cell;
}

} // namespace

int dqGetLakeCard(char* line) {
    size_t i = 0;
    const size_t len = std::strlen(line);
    while (i < len && IsWhitespace(line[i]))
        ++i;
    size_t end = i;
    while (end < len && !IsWhitespace(line[end]))
        ++end;
    std::string word(line + i, end - i);
    daMakeLowercase(word);
    std::memmove(line, line + end, len - end + 1);
    return word == "lake" ? 0 : 1;
}

int read_lake_data(gFILE& file, int /*mode*/, int count, lk* lakes, const char* name) {
    da_line line;
    std::string first;
    if (daGetWholeLine(line, file)) first = first_word_lower(line.text);
    const std::string header = kHeaderWord;
    if (first.size() > header.size() || header.compare(0, first.size(), first) != 0) {
        stop_run(joined(overland_msg::kLakeBadHeader), err_outlet::error_stream);
        return 0;
    }
    int cards = 0, line_no = 1;
    std::string buf;
    while (daGetWholeLine(line, file)) {
        ++line_no;
        buf = line.text;
        if (dqGetLakeCard(buf.data()) != 0) continue;
        ++cards;
        da_line rest(std::string(buf.c_str())); // the card word taken off in place
        int number = 0;
        double elev = 0.0, volume = 0.0;
        // The volume is only printed: left out, it reads as 0.
        const read_place at{name, line_no};
        if (!read_checked_int(rest, at, "LAKE number", &number) ||
            !read_checked_double(rest, at, "LAKE elevation", &elev) ||
            !read_optional_double(rest, at, "LAKE volume", &volume))
            return 0;
        if (number < 1 || number > count) {
            stop_run(err_format(overland_msg::kLakeBadNumber, line_no, name, number, count) +
                         overland_msg::kLakeTerminated,
                     err_outlet::error_stream);
            return 0;
        }
        lakes[number].wse = elev;
        lakes[number].init_wse = elev;
        std::printf(overland_msg::kLakeCard, cards, elev, volume);
    }
    if (cards == 0) {
        stop_run(joined(overland_msg::kLakeNoCards) + overland_msg::kLakeTerminated, err_outlet::error_stream);
        return 0;
    }
    if (cards != count) {
        stop_run(overland_msg::kLakeWrongCount[0] +
                     err_format(overland_msg::kLakeWrongCount[1], count, cards) +
                     overland_msg::kLakeTerminated,
                 err_outlet::error_stream);
        return 0;
    }
    return 1;
}

void Read_Overland_Lakes(main_var_struct* var) {
    if (var->overland_opts->overland_lake_map != 1) return;
    const int n = var->num_cells;
    const bool screen = var->super_quiet == 0 && my_process_id() == 0;
    if (screen)
        std::printf(overland_msg::kLakeReadingMap,
                    var->overland_opts->overland_lake_map_file.c_str());
    if (summary_stream())
        std::fprintf(summary_stream(), overland_msg::kLakeReadingMap,
                     var->overland_opts->overland_lake_map_file.c_str());

    gFILE& map = var->ov->overland_lake_map_fp;
    if (!map && !map.open(var->overland_opts->overland_lake_map_file.c_str(), "r")) {
        stop_run(err_format(overland_msg::kLakeCantOpen,
                            var->overland_opts->overland_lake_map_file.c_str()));
        return;
    }
    if (!var->ov->oland_lake_mask) var->ov->oland_lake_mask.alloc(n, "oland_lake_mask");
    if (!var->ov->oland_lake_new) var->ov->oland_lake_new.alloc(n, "oland_lake_new");
    read_grass_map(map, var->overland_opts->overland_lake_map_file.c_str(), MAPREAD_CELL_IDS,
                   &var->north, &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                   var->mask, nullptr, nullptr, var->ov->oland_lake_mask, var->rows, var->cols,
                   var->toolbox_mode);
    map.close();
    if (errptr.stop) return;

    int largest = 0;
    for (int i = 1; i <= n; ++i) {
        var->ov->oland_lake_new[i] = var->ov->oland_lake_mask[i];
        largest = std::max(largest, var->ov->oland_lake_mask[i]);
    }
    // A lake number sizes the lake records: one beyond the cell count can only be a typing
    // error, and would ask for a table far larger than the grid.
    if (largest > n) {
        stop_run(err_format(overland_msg::kLakeNumberTooLarge, largest,
                            var->overland_opts->overland_lake_map_file.c_str(), n));
        return;
    }
    var->ov->num_oland_lakes = largest;
    var->ov->oland_lakes.reset();
    var->ov->oland_lakes = std::make_unique<lk[]>(static_cast<size_t>(largest) + 1);

    gFILE& file = var->ov->overland_lake_file_fp;
    if (!file && !file.open(var->overland_opts->overland_lake_file.c_str(), "r")) {
        stop_run(err_format(overland_msg::kLakeCantOpen,
                            var->overland_opts->overland_lake_file.c_str()));
        return;
    }
    const int ok = read_lake_data(file, 1, largest, var->ov->oland_lakes.get(),
                                  var->overland_opts->overland_lake_file.c_str());
    file.close();
    if (!ok) return;

    const double dx2 = var->gridsize * var->gridsize;
    lk* lakes = var->ov->oland_lakes.get();
    for (int k = 1; k <= largest; ++k) {
        lakes[k].cell_count = 0;
        lakes[k].volume = 0.0;
    }
    for (int i = 1; i <= n; ++i) {
        const int k = var->ov->oland_lake_mask[i];
        if (k <= 0) continue;
        if (var->elev[i] > lakes[k].wse) {
            stop_run(err_format(overland_msg::kLakeCellAbove[0], k) +
                     err_format(overland_msg::kLakeCellAbove[1], lakes[k].init_wse) +
                     overland_msg::kLakeCellAbove[2]);
            return;
        }
        lakes[k].cell_count += 1;
        lakes[k].volume += (lakes[k].wse - var->elev[i]) * dx2;
    }
}

void mainloop_overland_lakes(main_var_struct* var) {
    if (!var->overland_opts->overland_lake_map || !var->ov->oland_lake_update ||
        !var->ov->oland_lakes)
        return;
    if (!var->ov->ov_olake_work) var->ov->ov_olake_work = std::make_unique<olake_work>();
    const bool ok = olake_extent(
        var->mask, var->gridsize, var->elev, var->ov->h, var->abovecon, var->belowcon, var->leftcon,
        var->rightcon, var->ov->num_oland_lakes, var->ov->oland_lake_mask, var->ov->oland_lake_new,
        var->ov->oland_lakes.get(), var->overland_opts->dike_map, var->ov->dike_mask,
        &var->ov->oland_lake_in_vol, &var->ov->oland_lake_out_vol, var->num_cells, var->rows,
        var->cols, &var->ov->ov_cleanup_error, var->ov->ov_olake_work.get());
    if (!ok) return;
    for (int k = 1; k <= var->ov->num_oland_lakes; ++k)
        var->ov->oland_lakes[k].step_dvol = var->ov->oland_lakes[k].step_rain = 0.0;
    var->ov->oland_lake_update = 0;
}

void ov_lakes_event_start(main_var_struct* var) {
    var->ov->oland_lake_update = 0;
}

bool olake_extent(int** /*mask*/, double dx, double* elev, double* h, int* abovecon, int* belowcon,
                  int* leftcon, int* rightcon, int num_lakes, int* lake_mask, int* lake_new,
                  lk* lakes, int dike_map, int* dike_mask, double* in_vol, double* out_vol,
                  int num_cells, int /*rows*/, int /*cols*/, double* cleanup, olake_work* work) {
    olake_work local;
    olake_work& w = work ? *work : local;
    const double dx2 = dx * dx;
    const int n = num_cells;
    const sides nb{abovecon, rightcon, belowcon, leftcon};
    const bool dikes = dike_map && dike_mask;

    for (int k = 1; k <= num_lakes; ++k) {
        lk& L = lakes[k];
        const int N = L.cell_count;
        const double dV = L.step_dvol;
        // Books the lake's volume change of the step (m3): besides its rain, which the rain
        // step has booked as inflow already, it is water routed across the lake's edge.
        auto book = [&](double change) {
            const double routed = change - L.step_rain;
            if (routed > 0.0)
                *in_vol += routed;
            else
                *out_vol -= routed;
        };
        if (N <= 0) {
            // A lake number the map skips has no cells; nothing can have reached it.
            if (dV != 0.0) *cleanup -= dV;
            book(0.0);
            continue;
        }
        const double W = L.wse;
        const double dH = dV / (N * dx2);
        const double Wp = W + dH;

        if (Wp < L.init_wse) {
            // The lake gives what it holds above its initial level. The schemes' faces take
            // no more than that, so what the cells received beyond it is round-off, booked as
            // created; a lake drawn further (a low-spot weir takes what it is asked for) would
            // fall below the level its map was drawn at, which the run does not allow.
            const double target = L.init_wse;
            const double v_old = pool_volume(k, W, n, lake_new, elev, dx2);
            // Cells the lake took beyond its map whose ground lies above that level leave it.
            auto leaves = [&](int i) { return lake_mask[i] < 1 && elev[i] > target; };
            double v_new = 0.0;
            for (int i = 1; i <= n; ++i)
                if (lake_new[i] == k && !leaves(i)) v_new += (target - elev[i]) * dx2;
            const double released = v_old - v_new;
            if (-dV - released > kDrainTol * std::max({std::fabs(dV), L.volume, dx2})) {
                stop_run(err_format(overland_msg::kLakeDrainedBelow[0], k) +
                         overland_msg::kLakeDrainedBelow[1]);
                return false;
            }
            for (int i = 1; i <= n; ++i)
                if (lake_new[i] == k && leaves(i)) {
                    lake_new[i] = 0;
                    L.cell_count -= 1;
                }
            book(-released);
            *cleanup += -dV - released;
            L.wse = target;
            L.volume = v_new;
            continue;
        }
        if (std::fabs(dH) < kTinyRise) {
            // Too small to move the level: the volume is dropped, and so booked.
            *cleanup -= dV;
            book(0.0);
            continue;
        }

        if (dH > 0.0) {
            int count = 0;
            for (int i = 1; i <= n; ++i) {
                if (lake_new[i] != k) continue;
                for (int s : {1, 2, 4, 8}) {
                    const int c = nb.at(s, i);
                    if (c == 0 || lake_new[c] != 0) continue;
                    if (dikes && (dike_mask[i] & s)) continue;
                    const double surface = h[c] + elev[c];
                    if (surface < Wp) push_candidate(w, count, surface, c);
                }
            }
            count = sort_unique(w, count);
            if (count == 0) {
                L.wse += dH;
                L.volume += dV;
                book(dV);
                continue;
            }
            double Wn;
            if (count == 1) {
                Wn = (N * W + dV / dx2 + w.key[1]) / (N + 1);
            } else {
                // Levels of candidate surfaces, e_j with c_j cells at or below them, and the
                // volume V_j that raises the lake to e_j.
                double e = w.key[1];
                double V = N * (e - W) * dx2;
                int c = 0;
                int idx = 1;
                Wn = e;
                for (;;) {
                    while (idx <= count && w.key[static_cast<size_t>(idx)] - e < kLevelTol)
                        ++idx, ++c;
                    if (idx > count) {
                        Wn = e + (dV - V) / ((N + c) * dx2);
                        break;
                    }
                    const double e_next = w.key[static_cast<size_t>(idx)];
                    const double V_next = V + (N + c) * (e_next - e) * dx2;
                    if (V_next > dV) {
                        Wn = e + (dV - V) / ((N + c) * dx2);
                        break;
                    }
                    e = e_next;
                    V = V_next;
                }
            }
            // The candidates whose surface lies below the new level join it; the level is
            // then set from the water of the cells that really joined, so that the lake's
            // level-pool volume equals what it received.
            int joined = 0;
            double surfaces = 0.0, brought = 0.0;
            for (int m = 1; m <= count; ++m) {
                const double s = w.key[static_cast<size_t>(m)];
                if (!(s < Wn)) continue;
                ++joined;
                surfaces += s;
            }
            const double level = (N * W + dV / dx2 + surfaces) / (N + joined);
            if (level < L.init_wse) {
                // Filling cells that lie lower than the lake would draw it below its initial
                // level, spending water it may not give: it rises on its own cells instead,
                // and the routing passes on to those cells what the lake may give.
                L.wse += dH;
                L.volume += dV;
                book(dV);
                continue;
            }
            for (int m = 1; m <= count; ++m) {
                if (!(w.key[static_cast<size_t>(m)] < Wn)) continue;
                const int c = w.cell[static_cast<size_t>(m)];
                brought += h[c] * dx2;
                h[c] = 0.0;
                lake_new[c] = k;
            }
            L.cell_count += joined;
            L.wse = level;
            L.volume += dV + brought;
            book(dV + brought);
            continue;
        }

        // Falling: whatever cells leave, the lake's level-pool volume falls by -dV.
        book(dV);
        bool above = false;
        for (int i = 1; i <= n && !above; ++i)
            if (lake_new[i] == k && elev[i] > Wp) above = true;
        if (!above) {
            L.wse = Wp;
            L.volume += dV;
            continue;
        }
        // Cells the lake took beyond its map may leave it, highest ground first.
        int count = 0;
        for (int i = 1; i <= n; ++i)
            if (lake_new[i] == k && lake_mask[i] < 1) push_candidate(w, count, Wp - elev[i], i);
        if (count >= 2) sort2(count, w.key.data(), w.cell.data());
        double e = elev[w.cell[1]];
        double R = N * (W - e) * dx2;
        int c = 0;
        int idx = 1;
        double Wn;
        for (;;) {
            while (idx <= count && e - elev[w.cell[static_cast<size_t>(idx)]] < kLevelTol)
                ++idx, ++c;
            if (N - c <= 0) {
                stop_run(err_format(overland_msg::kLakeNotEnoughVolume[0], k) +
                         overland_msg::kLakeNotEnoughVolume[1]);
                return false;
            }
            if (idx > count) {
                Wn = e + (dV + R) / ((N - c) * dx2);
                break;
            }
            const double e_next = elev[w.cell[static_cast<size_t>(idx)]];
            const double R_next = R + (N - c) * (e - e_next) * dx2;
            if (R_next + dV > 0.0) {
                Wn = e + (dV + R) / ((N - c) * dx2);
                break;
            }
            e = e_next;
            R = R_next;
        }
        // The cells whose ground lies above the new level leave; the level is then set from
        // the cells that stay, so that the lake's level-pool volume falls by exactly -dV.
        int left = 0;
        double released = 0.0;
        for (int m = 1; m <= count; ++m) {
            const int i = w.cell[static_cast<size_t>(m)];
            if (!(elev[i] > Wn)) continue;
            ++left;
            released += W - elev[i];
            lake_new[i] = 0;
        }
        L.cell_count -= left;
        L.wse = W + (dV / dx2 + released) / (N - left);
        L.volume += dV;
    }
    return true;
}

void olake_room(int num_cells, const int* lake_new, const double* elev, double dx, int num_lakes,
                const lk* lakes, double* room) {
    const double dx2 = dx * dx;
    for (int k = 1; k <= num_lakes; ++k)
        room[k] = lakes[k].step_dvol;
    // A cell beyond the map whose ground lies above the initial level gives all its water as
    // the lake falls and leaves it; every other cell gives what stands above that level.
    for (int i = 1; i <= num_cells; ++i) {
        const int k = lake_new[i];
        if (k <= 0 || k > num_lakes) continue;
        const double above = lakes[k].wse - std::max(elev[i], lakes[k].init_wse);
        if (above > 0.0) room[k] += above * dx2;
    }
}

void sort2(int n, double* a, int* b) {
    auto before = [&](double ka, int kb, int j) { return ka < a[j] || (ka == a[j] && kb < b[j]); };
    auto swap_at = [&](int i, int j) {
        std::swap(a[i], a[j]);
        std::swap(b[i], b[j]);
    };
    // The larger part waits on the stack and the smaller is sorted first, so the stack never
    // holds more than two entries per halving of n.
    int stack[2 * 64];
    int top = 0;
    int l = 1, r = n;
    for (;;) {
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                const double ka = a[j];
                const int kb = b[j];
                int i = j - 1;
                while (i >= l && before(ka, kb, i)) {
                    a[i + 1] = a[i];
                    b[i + 1] = b[i];
                    --i;
                }
                a[i + 1] = ka;
                b[i + 1] = kb;
            }
            if (top == 0) break;
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // Median of three: a[l] <= a[l + 1] <= a[r], a[l + 1] the pivot.
        swap_at((l + r) / 2, l + 1);
        if (before(a[r], b[r], l)) swap_at(l, r);
        if (before(a[r], b[r], l + 1)) swap_at(l + 1, r);
        if (before(a[l + 1], b[l + 1], l)) swap_at(l, l + 1);
        const double pa = a[l + 1];
        const int pb = b[l + 1];
        int i = l + 1, j = r;
        for (;;) {
            do
                ++i;
            while (a[i] < pa || (a[i] == pa && b[i] < pb));
            do
                --j;
            while (a[j] > pa || (a[j] == pa && b[j] > pb));
            if (j < i) break;
            swap_at(i, j);
        }
        a[l + 1] = a[j];
        b[l + 1] = b[j];
        a[j] = pa;
        b[j] = pb;
        if (r - i + 1 >= j - l) {
            stack[top++] = i;
            stack[top++] = r;
            r = j - 1;
        } else {
            stack[top++] = l;
            stack[top++] = j - 1;
            l = i;
        }
    }
}

void ov_lakes_rain_step_start(main_var_struct* var) {
    for (int l = 1; l <= var->ov->num_oland_lakes; ++l)
        var->ov->oland_lakes[l].step_dvol = var->ov->oland_lakes[l].step_rain = 0.0;
}

void ov_lake_take_rain(main_var_struct* var, int lake, double v) {
    var->ov->oland_lakes[lake].step_dvol += v;
    var->ov->oland_lakes[lake].step_rain += v;
    var->ov->oland_lake_in_vol += v;
    var->ov->oland_lake_update = 1;
}
