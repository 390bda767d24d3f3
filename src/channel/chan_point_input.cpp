#include "channel/chan_point_input.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "channel/chan_alloc.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_view.h"

namespace {

// Words a card search may pass over before it gives up.
constexpr int kSearchWords = 10000;
// Years below this are two-digit years of the 1900s.
constexpr int kTwoDigitYears = 100;

// The point-input file as a stream of blank-separated words.
class word_reader {
  public:
    explicit word_reader(gFILE& file) : in_(file.get_fp()), name_(file.get_file_name()) {}

    // The next word; false at the end of the file.
    bool word(std::string& w) {
        w = in_.next();
        return !w.empty();
    }

    // Searches for `card` (whole word, any case), counting words against the shared budget
    // `count`. 1 found, 0 budget spent, -1 end of file.
    int find(const char* card, int& count) {
        std::string w;
        while (true) {
            if (count >= kSearchWords) return 0;
            if (!word(w)) return -1;
            ++count;
            if (is(w, card)) return 1;
        }
    }

    static bool is(std::string w, const char* card) {
        for (char& ch : w)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return w == card;
    }

    // Numbers, each a whole word: 1 read, -1 end of file, -2 no such number (the Error line
    // naming the file, the line and the word printed, stop raised).
    int real(double* x, const char* what) {
        std::string w;
        if (!word(w)) return -1;
        return checked_double_word(w, in_.place(name_), what, x) ? 1 : -2;
    }
    int integer(int* x, const char* what) {
        std::string w;
        if (!word(w)) return -1;
        return checked_int_word(w, in_.place(name_), what, x) ? 1 : -2;
    }

    const char* name() const { return name_.c_str(); }
    // The line of the last word handed out.
    int line() const { return in_.line(); }

  private:
    word_stream in_;
    std::string name_;
};

// Reads the values of every point (Q and the concentrations) into their nodes.
int read_values(word_reader& in, main_var_struct* var, int point) {
    const int index = var->chan->chan_point_address[point];
    int r = in.real(&var->chan->chan_point_Q[index], "discharge");
    for (int c = 1; r == 1 && c <= quality_view(var)->num_constituents; ++c)
        r = in.real(&var->chan->chan_point_conc[c][index], "concentration");
    return r;
}

// A dated record: "INPUT yyyy mm dd hh mm" into the pending date. 1 read, -1 end of file,
// -2 malformed.
int read_date(word_reader& in, main_var_struct* var) {
    std::string w;
    int f[5] = {0, 0, 0, 0, 0};
    const bool got_word = in.word(w);
    int r = got_word ? 1 : -1;
    static const char* const kFields[5] = {"year", "month", "day", "hour", "minute"};
    for (int i = 0; i < 5 && r == 1; ++i)
        r = in.integer(&f[i], kFields[i]);
    if (r == -1) {
        std::printf(channel_msg::kPointLast, f[0], f[1], f[2], f[3], f[4]);
        return -1;
    }
    if (r == -2) return -2;
    if (!word_reader::is(w, "input")) {
        raise_error(ERR_STOP, channel_msg::kPointNotInput, in.name(), w.c_str());
        return -2;
    }
    if (f[0] < kTwoDigitYears) f[0] += 1900;
    var->chan->chan_point_year = f[0];
    var->chan->chan_point_month = f[1];
    var->chan->chan_point_day = f[2];
    var->chan->chan_point_hour = f[3];
    var->chan->chan_point_minute = f[4];
    return 1;
}

// The search gave up: its two lines and the stop code.
void search_failed(const char* second_line) {
    raise_error(ERR_STOP, "%s%s", channel_msg::kPointSearch, second_line);
}

void set_next_time(main_var_struct* var) {
    var->chan->chan_point_next_time = greg_2_jul(
        var->chan->chan_point_year, var->chan->chan_point_month, var->chan->chan_point_day,
        var->chan->chan_point_hour, var->chan->chan_point_minute, 0.0);
}

// The dates of the INPUT records, checked before the run: a set dated before the one above it
// would be read at once and overwrite that set, which then never flows. False when refused.
bool check_point_dates(gFILE& file) {
    word_reader in(file);
    std::string w;
    double last = 0.0;
    int last_line = 0;
    static const char* const kFields[5] = {"year", "month", "day", "hour", "minute"};
    while (in.word(w)) {
        if (!word_reader::is(w, "input")) continue;
        const int line = in.line();
        int f[5] = {0, 0, 0, 0, 0};
        int r = 1;
        for (int i = 0; i < 5 && r == 1; ++i)
            r = in.integer(&f[i], kFields[i]);
        if (r == -2) return false;
        if (r == -1) break;
        if (f[0] < kTwoDigitYears) f[0] += 1900;
        const double at = greg_2_jul(f[0], f[1], f[2], f[3], f[4], 0.0);
        if (last_line > 0 && at < last) {
            raise_error(ERR_STOP, channel_msg::kPointDateBackwards, in.name(), line, last_line);
            return false;
        }
        last = at;
        last_line = line;
    }
    std::rewind(file.get_fp());
    return true;
}

} // namespace

int read_chan_point_input_data(gFILE& file, main_var_struct* var) {
    word_reader in(file);
    int count = 0;
    int r = in.find("numpt", count);
    if (r == 0) search_failed(channel_msg::kPointNoNumpt);
    if (r != 1) return r;
    int n = 0;
    r = in.integer(&n, "NUMPT");
    if (r == -1) return -1;
    if (r == -2) return 0;
    // Each point needs its own address entry.
    if (n < 0 || n > var->chan->node_link_dim) {
        raise_error(ERR_STOP, channel_msg::kPointCount, in.name(), n, var->chan->node_link_dim);
        return 0;
    }
    var->chan->chan_point_numpt = n;
    count = 0;
    for (int i = 1; i <= n; ++i) {
        r = in.find("point", count);
        if (r == 0) search_failed(channel_msg::kPointNoPoint);
        if (r != 1) return r;
        int node = 0, link = 0;
        r = in.integer(&node, "node");
        if (r == 1) r = in.integer(&link, "link");
        if (r == -1) return -1;
        if (r == -2) return 0;
        if (link < 1 || link > var->chan->links || !is_stream(var->chan->ltype[link]) || node < 1 ||
            node > var->chan->nx[link]) {
            raise_error(ERR_STOP, channel_msg::kPointPlace, in.name(), i, node, link);
            return 0;
        }
        var->chan->chan_point_address[i] = link * var->chan->node_dim + node;
        r = read_values(in, var, i);
        if (r == -1) return -1;
        if (r == -2) return 0;
    }
    count = 0;
    r = in.find("nrpds", count);
    if (r == -1) {
        var->chan->chan_point_nrpds = 0;
        return 0;
    }
    if (r == 0) {
        search_failed(channel_msg::kPointNoNrpds);
        return -1;
    }
    int m = 0;
    r = in.integer(&m, "NRPDS");
    if (r == -1) return -1;
    if (r == -2) return 0;
    var->chan->chan_point_nrpds = m;
    if (m <= 0) return 0;
    r = read_date(in, var);
    return r == -2 ? 0 : r;
}

int update_chan_point_input(gFILE& file, main_var_struct* var) {
    word_reader in(file);
    for (int i = 1; i <= var->chan->chan_point_numpt; ++i) {
        const int r = read_values(in, var, i);
        if (r != 1) return r;
    }
    if (var->chan->chan_point_sets_read >= var->chan->chan_point_nrpds) return 0;
    return read_date(in, var);
}

void chan_alloc_sinks(main_var_struct* var) {
    const int nd = var->chan->node_dim, ld = var->chan->link_dim;
    var->chan->sink_asked.alloc_once(nd, ld, "sink_asked");
    var->chan->sink_taken.alloc_once(nd, ld, "sink_taken");
    var->chan->sink_asked_vol.alloc_once(nd, ld, "sink_asked_vol");
    var->chan->sink_taken_vol.alloc_once(nd, ld, "sink_taken_vol");
}

void chan_point_input_init(main_var_struct* var) {
    if (!var->chan->chan_point_input_fp.open(var->channel_opts->chan_point_input_file, "r")) {
        // The project asked for point inputs: running without them would be a different run.
        raise_error(ERR_STOP, channel_msg::kPointOpen,
                    var->channel_opts->chan_point_input_file.c_str());
        return;
    }
    var->chan->chan_point_inputs = 1;
    var->chan->chan_active = 1;
    var->chan->chan_point_sets_read = 0;
    var->chan->chan_point_next_time = 0.0;
    var->chan->chan_point_Q.alloc_once(var->chan->node_link_dim, "chan_point_Q");
    var->chan->chan_point_address.alloc(var->chan->node_link_dim, "chan_point_address");
    chan_alloc_sinks(var);
    if (quality_view(var)->chan_con_trans)
        var->chan->vol_chan_point.alloc(var->chan->node_link_dim, "vol_chan_point");
    if (quality_view(var)->num_constituents > 0 && var->chan->chan_point_conc == nullptr)
        var->chan->chan_point_conc.alloc_once(quality_view(var)->num_constituents,
                                              var->chan->node_link_dim, "chan_point_conc");
    if (errptr.stop || !check_point_dates(var->chan->chan_point_input_fp)) return;
    const int r = read_chan_point_input_data(var->chan->chan_point_input_fp, var);
    if (r == 1) {
        set_next_time(var);
    } else if (r == -1) {
        raise_error(ERR_STOP, "%s", channel_msg::kPointEofStart);
    }
}

void mainloop_channel_point_inputs(main_var_struct* var) {
    if (!var->chan->chan_point_inputs) return;
    // Every set whose date has come, so that a date between two loop times is not lost.
    while (var->chan->chan_point_next_time > 0.0 &&
           var->now >= var->chan->chan_point_next_time - var->time_tol) {
        ++var->chan->chan_point_sets_read;
        const int r = update_chan_point_input(var->chan->chan_point_input_fp, var);
        if (r == 1) {
            set_next_time(var);
        } else if (r == 0) {
            var->chan->chan_point_next_time = 0.0;
        } else {
            if (r == -1) {
                raise_error(ERR_STOP, "%s", channel_msg::kPointEofLoop);
            }
            var->chan->chan_point_next_time = 0.0;
            return;
        }
    }
}
