#include "input/cards.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/threads.h"
#include "input/elevseries.h"
#include "input/input_messages.h"
#include "input/options.h"
#include "input/timeseries.h"

namespace {

// Longest keyword argument of the RICHARDS_*_OPTION cards.
constexpr std::size_t KEYWORD_MAX = 31;

// ---- argument helpers --------------------------------------------------------------------

// True when the rest of a line starts with a word longer than the word reader hands out.
bool starts_with_overlong_word(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && daIsDelimiter(rest[i]))
        ++i;
    if (i == rest.size()) return false;
    std::size_t end = i;
    if (rest[i] == '"') {
        end = rest.find('"', i + 1);
        if (end == std::string_view::npos) end = rest.size();
        return end - i - 1 > DA_MAX_WORD;
    }
    while (end < rest.size() && !daIsDelimiter(rest[end]))
        ++end;
    return end - i > DA_MAX_WORD;
}

// Takes the next word of the card line into `word` (empty when there is none) and tells in
// `found` whether there was one. Returns false, after a message, when the word reader refused
// an over-long word: the reading then ends rather than go on with a wrong name.
bool next_word(dq_reader& r, std::string& word, bool& found) {
    found = daReadString(r.line, word) == 1;
    if (found || !starts_with_overlong_word(r.line.rest_view())) return true;
    raise_error(ERR_STOP, input_msg::kCardWordRefused, r.line_number, r.path.c_str());
    return false;
}

// What a card's number is called in messages: "TOT_TIME value".
std::string card_value_name(const char* card) {
    std::string what = card;
    for (char& ch : what)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return what + " value";
}

// The next word of a numeric card, when there is one, must be a finite number as a whole
// ("18O" is no 18): false after the Error line naming the project file and line. The word is
// left for the card's own reader.
bool number_word_ok(dq_reader& r, const char* card) {
    std::size_t after = 0;
    const std::string_view word = peek_word(r.line, &after);
    if (word.empty()) return true;
    double v = 0.0;
    const read_fault fault = check_double_word(word, -DBL_MAX, DBL_MAX, &v);
    if (fault == read_fault::none) return true;
    return report_read_fault(fault, read_place{r.path, r.line_number},
                             card_value_name(card).c_str(), word, -DBL_MAX, DBL_MAX);
}

bool next_word(dq_reader& r, std::string& word) {
    bool found = false;
    return next_word(r, word, found);
}

// True when `word` is a name of at most `max_size` characters. A longer one is refused here,
// where its line is known, never cut: a cut name would name another file.
bool name_fits(dq_reader& r, std::size_t max_size, const std::string& word) {
    if (word.size() <= max_size) return true;
    raise_error(ERR_STOP, input_msg::kCardNameTooLong, r.line_number, r.path.c_str(), max_size);
    return false;
}

bool copy_name(dq_reader& r, std::string& dest, std::size_t max_size, const std::string& word) {
    if (!name_fits(r, max_size, word)) return false;
    dest = word;
    return true;
}

bool store_text(dq_reader& r, const dq_field& f, const std::string& word) {
    return copy_name(r, *static_cast<std::string*>(f.at(r.rec)), f.max_size, word);
}

int& int_at(dq_reader& r, const dq_field& f) {
    return *static_cast<int*>(f.at(r.rec));
}
double& double_at(dq_reader& r, const dq_field& f) {
    return *static_cast<double*>(f.at(r.rec));
}

void store_int(dq_reader& r, const dq_field& f, int v) {
    int_at(r, f) = v;
}

void raise_flags(dq_reader& r, const dq_card& c, int first) {
    for (int i = first; i < 5 && c.fields[i]; ++i)
        store_int(r, c.fields[i], 1);
}

// The text of a text field (for actions that hand a stored name on).
std::string text_of(dq_reader& r, const dq_field& f) {
    return *static_cast<std::string*>(f.at(r.rec));
}

// True when the whole of `word` is a finite number. Any other word ("2d.asc", "inflow.asc",
// "nan") is a name, never a number read from its leading characters.
bool scan_number(const std::string& word, double& v) {
    return check_double_word(word, -DBL_MAX, DBL_MAX, &v) == read_fault::none;
}

// Takes a keyword argument, refusing one longer than the keyword field.
bool next_keyword(dq_reader& r, std::string& word) {
    if (!next_word(r, word)) return false;
    if (word.size() > KEYWORD_MAX) {
        raise_error(ERR_STOP, input_msg::kCardKeywordTooLong, r.line_number, r.path.c_str(),
                    KEYWORD_MAX);
        return false;
    }
    return true;
}

// ---- actions -----------------------------------------------------------------------------

bool act_super_quiet(dq_reader&, const dq_card&) {
    errptr.quiet = true;
    return true;
}

bool act_num_threads(dq_reader& r, const dq_card& c) {
    int n = 0;
    if (!dq_build::read_card_int(r, c.word, &n)) return false;
    if (n >= 1) {
        threads_asked(n);
        std::printf(input_msg::kThreadsSet, n);
    } else {
        std::printf(input_msg::kThreadsRefused, n);
    }
    return true;
}

// After the folder is stored in `project_folder`, it also becomes the process's project folder.
bool act_project_folder(dq_reader& r, const dq_card& c) {
    std::string folder = text_of(r, c.fields[0]);
    SetProjectFolder(folder);
    return true;
}

// Hands the card's word to `F` at once; F reports its own failures and the reading goes on.
template <auto F> bool hand_word(dq_reader& r, const dq_card&) {
    std::string word;
    if (!next_word(r, word)) return false;
    (void)F(word);
    return true;
}

bool next_xy_name(dq_reader& r, std::string& file) {
    return next_word(r, file) && name_fits(r, XY_OUTPUT_NAME_MAX, file);
}

// index: 0 points list, 1 inset mask.
bool act_xy_output_source(dq_reader& r, const dq_card& c) {
    std::string file;
    if (!next_xy_name(r, file)) return false;
    r.rec.options.xy_out.SetInput(file, c.index);
    return true;
}

// index: 0 overland depth, 1 groundwater head, 2 stream flow.
bool act_xy_output_file(dq_reader& r, const dq_card& c) {
    std::string file;
    if (!next_xy_name(r, file)) return false;
    xy_output_options& xy = r.rec.options.xy_out;
    if (c.index == 0) xy.SetOVOutputFile(file);
    if (c.index == 1) xy.SetGWOutputFile(file);
    if (c.index == 2) xy.SetSTOutputFile(file);
    return true;
}

// index: 0 overland cell form, 1 overland coordinate form (depths or stages), 2 groundwater
// cell form, 3 groundwater coordinate form, 4 stream hydrographs, 5 keyed stream series.
bool act_xy_input(dq_reader& r, const dq_card& c) {
    std::string file;
    if (!next_word(r, file)) return false;
    xy_input& xy = r.rec.options.xy_input;
    switch (c.index) {
    case 0:
        xy.readovts(file);
        break;
    case 1:
        xy.readovtsinterp(file);
        break;
    case 2:
        xy.readgwts(file);
        break;
    case 3:
        xy.readgwtsinterp(file);
        break;
    case 4:
        xy.readstts(file);
        break;
    default:
        xy.readst_KORVEts(file);
        break;
    }
    return true;
}

} // namespace

bool dq_build::choose_keyword(dq_reader& r, const dq_card& c,
                              std::initializer_list<keyword_choice> choices, int other) {
    std::string word;
    if (!next_keyword(r, word)) return false;
    for (const keyword_choice& k : choices)
        if (strncasecmp(word.c_str(), k.prefix, 4) == 0) {
            store_int(r, c.fields[0], k.value);
            return true;
        }
    if (other != KEEP) store_int(r, c.fields[0], other);
    return true;
}

namespace {

// A line without a number asks for every event (-1). fields: the event, its flag.
bool act_tpx_event_num(dq_reader& r, const dq_card& c) {
    int& event = int_at(r, c.fields[0]);
    bool found = false;
    if (!dq_build::read_card_int(r, c.word, &event, INT_MIN, INT_MAX, &found)) return false;
    if (!found) event = -1;
    store_int(r, c.fields[1], 1);
    return true;
}

// ---- catalogue -----------------------------------------------------------------------------

using namespace dq_build;

#define OPT(m) dq_member<&dunveloptions::m>(#m)
#define JOB(m) dq_member<&dunveljobcontrolrecord::m>(#m)
// A name field of the option record, of at most 2,055 characters.
#define LONG_NAME(m) OPT(m).up_to(DQ_LONG_FILE_NAME_MAX)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, LONG_NAME(x##_file), OPT(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, OPT(x), OPT(x##_given))

constexpr dq_card CATALOGUE[] = {
    // grid and outlet
    number("rows", JOB(rows)),
    number("cols", JOB(cols)),
    number("gridsize", JOB(gridsize)),
    number("outrow", JOB(outrow)),
    number("outcol", JOB(outcol)),
    number("outslope", JOB(outslope)),
    number("latitude", JOB(latitude), JOB(latitude_given)),
    number("longitude", JOB(longitude), JOB(longitude_given)),
    number("gmt", JOB(gmt), JOB(gmt_given)),
    number("units", JOB(units)).print(input_msg::kUnitsFlag),
    file("watershed_mask", LONG_NAME(watershed_mask_file)),
    file("elevation", LONG_NAME(elevation_file)),
    FILE_FLAG("mapping_table", mapping_table),
    FILE_FLAG("st_mapping_table", st_mapping_table),

    // period and time steps
    number("tot_time", JOB(tot_time)),
    number("timestep", JOB(timestep)),
    number("st_time_step", JOB(st_time_step)),
    numbers("start_date", JOB(start_year), JOB(start_month), JOB(start_day)),
    numbers("start_time", JOB(start_hour), JOB(start_minute)),
    numbers("end_time", JOB(end_year), JOB(end_month), JOB(end_day), JOB(end_hour),
            JOB(end_minute)),
    flag("long_term", OPT(long_term)),
    flag("strict_julian_date", OPT(strict_julian_date)),
    number("event_min_q", OPT(event_min_q)),

    // printing, threads and folders
    flag("quiet", JOB(quiet)),
    flag("super_quiet", OPT(super_quiet)).then(act_super_quiet),
    number("suppress_printing", OPT(suppress_printing)),
    NUMBER_GIVEN("flush_buffer", flush_buffer),
    flag("pause", OPT(pause)),
    flag("qout_cfs", JOB(qout_cfs)),
    action("num_threads", act_num_threads),
    action("output_folder", hand_word<SetOutputFolder>),
    action("replace_folder", hand_word<SetOutputFolder>),
    file("project_folder", LONG_NAME(project_folder)).then(act_project_folder),
    file("project_path", LONG_NAME(project_folder)).then(act_project_folder),
    action("time_series_file", hand_word<tsReadTSFile>),
    action("elev_series_file", hand_word<elReadESFile>),

    // summary, rain series and the location lists still input's (the flood maps, the other
    // location lists, STREAM_INFO, the reservoir-model and TALF files are output's section)
    file("summary", LONG_NAME(summary_file)),

    // map and link output
    number("map_type", JOB(map_type)),
    number("map_freq", JOB(map_freq)),
    number("hyd_freq", JOB(hyd_freq)),

    // (the rain, weather and evapotranspiration cards are forcing's section)

    // channels (the channel's own cards are the channel's section)
    code("chan_preiss", 1, JOB(chan_method)),
    code("chan_drain", 2, JOB(chan_method)),
    code("chan_mesh", 4, JOB(chan_method)),
    code("chan_backwater", 5, JOB(chan_method)),

    // infiltration method (the soil's own cards are soil's section)
    code("green_ampt", 1, JOB(infil_method)),
    code("inf_redist", 2, JOB(infil_method)),
    code("inf_layered_soil", 3, JOB(infil_method)),
    code("inf_richards", 4, JOB(infil_method)),

    // (the calibration, analyzer and parameter-replacement cards are calibration's section)

    // land-management coupling: the switches (the BRUK cards are run's)
    flag("tpx", OPT(tpx)),
    action_on("tpx_event_num", act_tpx_event_num, OPT(tpx_event_num), OPT(tpx_event_num_given)),

    // XY boundary outputs for a nested model
    flag("xybdyoutput_pts", OPT(xy_output_given)).then(act_xy_output_source, 0),
    flag("xybdyoutput_mask", OPT(xy_output_given)).then(act_xy_output_source, 1),
    action("xybdyoutput_ovdep", act_xy_output_file, 0),
    action("xybdyoutput_gwhead", act_xy_output_file, 1),
    action("xybdyoutput_stflow", act_xy_output_file, 2),

    // XY boundary inputs from an enclosing model, read at once (an overland one switches the
    // overland boundaries on: overland's derive reads xy_ov_input)
    flag("xybdyinput_ovdep", OPT(xy_ov_input)).then(act_xy_input, 0),
    flag("xybdyinput_ovdepthinterp", OPT(xy_ov_input)).then(act_xy_input, 1),
    flag("xybdyinput_ov_stage_interp", OPT(xy_ov_input), OPT(xy_ov_stage_input))
        .then(act_xy_input, 1),
    action("xybdyinput_gwhead", act_xy_input, 2),
    action("xybdyinput_gwheadinterp", act_xy_input, 3),
    action("xybdyinput_stflow", act_xy_input, 4),
    action("xybdyinput_sttimeseries", act_xy_input, 5),
};

#undef OPT
#undef JOB
#undef LONG_NAME
#undef FILE_FLAG
#undef NUMBER_GIVEN

// The installed sections, by group.
dq_card_section sections[dq_group_count];

// The whole catalogue and its index by card word, made again whenever a section is installed.
struct catalogue_index {
    std::vector<dq_card> cards;
    std::unordered_map<std::string_view, int> index;
};

catalogue_index make_catalogue() {
    catalogue_index c;
    c.cards.assign(std::begin(CATALOGUE), std::end(CATALOGUE));
    for (const dq_card_section& s : sections)
        for (dq_card card : s.cards) {
            card.group = s.group;
            c.cards.push_back(card);
        }
    c.index.reserve(c.cards.size() * 2);
    for (int i = 0; i < static_cast<int>(c.cards.size()); ++i)
        c.index.emplace(c.cards[i].word, i);
    return c;
}

catalogue_index& catalogue() {
    static catalogue_index c = make_catalogue();
    return c;
}

} // namespace

// A number gives a uniform value (mode 3), any other word a map (mode 1). fields: mode, value,
// map name.
bool dq_act_value_or_name(dq_reader& r, const dq_card& c) {
    std::string word;
    if (!next_word(r, word)) return false;
    double v = 0.0;
    if (scan_number(word, v)) {
        store_int(r, c.fields[0], 3);
        double_at(r, c.fields[1]) = v;
        return true;
    }
    store_int(r, c.fields[0], 1);
    return store_text(r, c.fields[2], word);
}

void dq_install_section(const dq_card_section& section) {
    if (section.group < 0 || section.group >= dq_group_count) return;
    const dq_card_section& held = sections[section.group];
    // The same section again changes nothing: the catalogue a reading holds stays valid.
    if (held.cards.data() == section.cards.data() && held.cards.size() == section.cards.size() &&
        held.reset == section.reset && held.derive == section.derive)
        return;
    sections[section.group] = section;
    catalogue() = make_catalogue();
}

const dq_card_section* dq_section(dq_group_id group) {
    if (group < 0 || group >= dq_group_count || sections[group].reset == nullptr) return nullptr;
    return &sections[group];
}

std::span<const dq_card> dq_catalogue() {
    return catalogue().cards;
}

int dq_find_card(std::string_view lower_word) {
    const auto& index = catalogue().index;
    auto it = index.find(lower_word);
    return it == index.end() ? -1 : it->second;
}

bool dq_run_card(dq_reader& r, const dq_card& c) {
    if (c.group != dq_group_count && r.rec.group[c.group] == nullptr) return true;
    switch (c.shape) {
    case dq_shape::inert:
    case dq_shape::action:
        break;
    case dq_shape::flag:
        store_int(r, c.fields[0], c.value);
        raise_flags(r, c, 1);
        break;
    case dq_shape::file:
    case dq_shape::file_keep:
    case dq_shape::file_if: {
        std::string word;
        bool found = false;
        if (!next_word(r, word, found)) return false;
        if (found || c.shape == dq_shape::file) {
            if (!store_text(r, c.fields[0], word)) return false;
        }
        if (found || c.shape != dq_shape::file_if) raise_flags(r, c, 1);
        break;
    }
    case dq_shape::number: {
        void* p = c.fields[0].at(r.rec);
        if (c.fields[0].kind == dq_kind::int_value) {
            if (!dq_build::read_card_int(r, c.word, static_cast<int*>(p))) return false;
            if (c.text != nullptr) std::printf(c.text, *static_cast<int*>(p));
        } else {
            if (!number_word_ok(r, c.word)) return false;
            daReadDouble(r.line, static_cast<double*>(p));
            if (c.bounded &&
                !check_bound(*static_cast<double*>(p), c.bound, read_place{r.path, r.line_number},
                             card_value_name(c.word).c_str()))
                return false;
            if (c.text != nullptr) std::printf(c.text, *static_cast<double*>(p));
        }
        raise_flags(r, c, 1);
        break;
    }
    case dq_shape::numbers:
        for (int i = 0; i < 5 && c.fields[i]; ++i)
            if (!dq_build::read_card_int(r, c.word, static_cast<int*>(c.fields[i].at(r.rec))))
                return false;
        break;
    case dq_shape::echo_int: {
        int v = 0;
        if (!dq_build::read_card_int(r, c.word, &v)) return false;
        std::printf(c.text, v);
        break;
    }
    case dq_shape::echo_double: {
        if (!number_word_ok(r, c.word)) return false;
        double v = 0.0;
        daReadDouble(r.line, &v);
        std::printf(c.text, v);
        break;
    }
    }
    return c.action == nullptr || c.action(r, c);
}

bool dq_build::card_int_word(dq_reader& r, const char* card, std::string_view word, int* value,
                             int lo, int hi) {
    const read_fault fault = check_int_word(word, lo, hi, value);
    return fault == read_fault::none ||
           report_read_fault(fault, read_place{r.path, r.line_number},
                             card_value_name(card).c_str(), word, lo, hi);
}

bool dq_build::read_card_int(dq_reader& r, const char* card, int* value, int lo, int hi,
                             bool* found) {
    std::size_t after = 0;
    const std::string_view word = peek_word(r.line, &after);
    if (found != nullptr) *found = !word.empty();
    *value = 0;
    // A missing number reads 0 where the card can take 0.
    if (word.empty())
        return (lo <= 0 && hi >= 0) ||
               report_read_fault(read_fault::missing, read_place{r.path, r.line_number},
                                 card_value_name(card).c_str(), word, lo, hi);
    r.line.skip(after);
    return card_int_word(r, card, word, value, lo, hi);
}

// overland's, quality's and calibration's
bool dq_build::next_card_word(dq_reader& r, std::string& word, bool& found) {
    return next_word(r, word, found);
}
bool dq_build::store_card_text(dq_reader& r, const dq_field& f, const std::string& word) {
    return store_text(r, f, word);
}
bool dq_build::scan_card_number(const std::string& word, double& v) {
    return scan_number(word, v);
}
bool dq_build::card_name(dq_reader& r, std::string& dest, std::size_t max_size,
                         const std::string& word) {
    return copy_name(r, dest, max_size, word);
}
