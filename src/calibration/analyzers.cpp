/*
 * Builds the run's analyzers from a definition file and fires them at trigger points.
 * add_analyzers reads each line, keeps only 1DS and 2DS types, and lets ParseLine read the data
 * word, time flags, operator, value and print flags, then SECONDS and the file name when their
 * flags ask for them; SetData binds the comparison. Each built analyzer is appended to the tail of
 * the run's list. do_analyzers walks that list, and Do_Analysis runs the comparison and report
 * when the trigger matches. analyzer_report_files re-reads the same word order without building
 * anything, so it must follow ParseLine's order.
 */
#include "calibration/analyzers.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "calibration/calibration_messages.h"
#include "calibration/calibration_state.h"
#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/quality_view.h"

namespace {

// 0.01 s in days. With it a step whose clock lands a rounding error before `next` still fires,
// instead of waiting a whole extra interval.
constexpr double kClockTolerance = 0.01 / 86400.0; // days
constexpr int kPrintByLink = 2;
constexpr int kPrintPassingOnly = 1;
// Print bits: 1 reports passing nodes only, 2 reports by link, 8 sends the report to the
// analyzer's own file, which also makes ParseLine read a file name word.
constexpr int kPrintFileBit = 8;

bool begins_with(const std::string& word, const char* name) {
    // The compare is limited to the name's length, so "flowrate" matches "flow". A word shorter
    // than the name, such as "con" against "conc", is not equal.
    return word.compare(0, std::strlen(name), name) == 0;
}

// The row of a [constituent][channel node] matrix; none when the run did not allocate it.
const double* row_of(const double* const* matrix, int index) {
    return matrix != nullptr ? matrix[index] : nullptr;
}

} // namespace

// ---- timer --------------------------------------------------------------------------------

void simtime::settime(const double* now_) {
    now = now_;
}

void simtime::setupdate(int seconds) {
    // 3600 seconds become 3600 / 86400 = 0.0416667 days.
    setupdate(seconds / 86400.0);
}

void simtime::setupdate(double days) {
    interval = days;
    // With `last` one interval back and `next` at now, the first has_passed call after set-up
    // fires at once.
    last = (now != nullptr ? *now : 0.0) - interval;
    next = now != nullptr ? *now : 0.0;
}

bool simtime::has_passed() {
    // The interval restarts from the actual firing time, not from `next`. With a 1 h interval and
    // `next` at 10.0, a firing at 10.05 sets `next` to 10.05 plus 1 h, so late steps shift the
    // schedule.
    if (now == nullptr || *now < next - kClockTolerance) return false;
    last = *now;
    next = *now + interval;
    return true;
}

// ---- analyzer -----------------------------------------------------------------------------

void analyzer::ParseTimeFlags(const std::string& word) {
    // Flags start from zero on every call, and any letter not listed is ignored.
    time_flags = 0;
    for (const char c : word) {
        switch (c) {
        case 't':
            time_flags |= trigger_step;
            break;
        case 'E':
            time_flags |= trigger_event_start;
            break;
        case 'e':
            time_flags |= trigger_event_end;
            break;
        case 'S':
            time_flags |= trigger_sim_start;
            break;
        case 's':
            time_flags |= trigger_sim_end;
            break;
        case 'c':
            time_flags |= trigger_crash;
            break;
        default:
            break;
        }
    }
}

void analyzer::ParsePrintFlags(const std::string& word) {
    print_flags = 0;
    for (const char c : word) {
        switch (c) {
        case 't': // "t" and "v" exclude each other: the later letter wins
            // "tv" ends as 2 (by link) and "vt" as 1 (passing only).
            print_flags = (print_flags & ~kPrintByLink) | kPrintPassingOnly;
            break;
        case 'v':
            print_flags = (print_flags & ~kPrintPassingOnly) | kPrintByLink;
            break;
        case 's':
            print_flags |= 4;
            break;
        case 'f':
            print_flags |= kPrintFileBit;
            break;
        case 'c':
            print_flags |= 16;
            break;
        case 'd':
            print_flags |= 32;
            break;
        default:
            break;
        }
    }
}

bool analyzer::ParseLine(main_var_struct* var, da_line& line, const read_place& at) {
    std::string word;
    daReadString(line, word);
    // SetData can return true without binding a comparison. The analyzer is then still listed, and
    // do_compare_print returns at once.
    if (!SetData(var, word, at)) return false;
    word.clear();
    daReadString(line, word);
    ParseTimeFlags(word);
    word.clear();
    daReadString(line, word);
    // Operator codes 5..9 are stored too, but do_compare_print reports nothing for them.
    op = get_op_flag(word);
    // A missing VALUE or SECONDS reads 0; a word that is no such number stops the run.
    test_value = 0.0;
    if (!read_optional_double(line, at, "analyzer VALUE", &test_value)) return false;
    word.clear();
    daReadString(line, word);
    ParsePrintFlags(word);
    // The SECONDS word exists only with the 't' flag. Without it, the next word is taken as the
    // file name when bit 8 is set.
    if (time_flags & trigger_step) {
        int seconds = 0;
        if (!read_optional_int(line, at, "analyzer SECONDS", &seconds)) return false;
        // settime must come first because setupdate reads *now to place the first firing.
        timer.settime(&var->now);
        timer.setupdate(seconds);
    }
    // The report file is opened once at parse time and stays open for the whole run.
    if (print_flags & kPrintFileBit) {
        daReadString(line, out_file_name);
        OpenFile();
    }
    return true;
}

void analyzer::OpenFile() {
    out_file.open(out_file_name, "w");
}

void analyzer::CloseFile() {
    out_file.close();
}

void analyzer::Do_Analysis(int trigger) {
    // The trigger is masked by the analyzer's own flags. has_passed runs, and advances the timer,
    // only when the step bit survives the mask.
    const int f = time_flags & trigger;
    const bool step_due = (f & trigger_step) && timer.has_passed();
    if (step_due || (f & (trigger_event_start | trigger_event_end | trigger_sim_start |
                          trigger_sim_end | trigger_crash)))
        do_compare_print(trigger);
}

void analyzer::do_compare_print(int trigger) {
    if (comparison == nullptr) return;
    logical_OP& c = *comparison;
    switch (op) {
    case op_less:
        (void)(c < test_value); // records each element's result for the print below
        break;
    case op_greater:
        (void)(c > test_value); // records each element's result for the print below
        break;
    case op_equal:
        (void)(c == test_value); // records each element's result for the print below
        break;
    case op_at_most:
        (void)(c <= test_value); // records each element's result for the print below
        break;
    case op_at_least:
        (void)(c >= test_value); // records each element's result for the print below
        break;
    default:
        return;
    }
    c.print(print_flags, trigger, out_file);
}

// ---- the two kinds --------------------------------------------------------------------------

const double* stanalyzer_1dst::get_array(const std::string& word, main_var_struct* var,
                                         const read_place& at, bool& stop) {
    // Underscores become spaces so that "gwmass_3" reads as name "gwmass" and index 3.
    std::string spaced = word;
    for (char& c : spaced)
        if (c == '_') c = ' ';
    da_line line;
    line.set(spaced);
    std::string name;
    daReadString(line, name);
    int index = 0;
    // A missing index reads 0 and fails the range check below with a message. Only a word that is
    // no whole number sets `stop`.
    if (!read_optional_int(line, at, "1DS analyzer index", &index)) {
        stop = true;
        return nullptr;
    }
    // No constituents, or an index out of range, prints a message but leaves `stop` unset, so the
    // run goes on with an analyzer that never reports.
    const int count = quality_view(var)->num_constituents;
    if (count == 0) {
        std::fputs(calibration_msg::kNoConstituents1DS, stdout);
        return nullptr;
    }
    if (index < 1 || index > count) {
        std::printf(calibration_msg::kIndexOutOfRange1DS, name.c_str(), index, 1, count);
        return nullptr;
    }
    // Later entries replace earlier ones; each is matched by its own length.
    enum { none, conc, mass, point, qlat_conc, qlat_mass, gw, kvl } which = none;
    const std::pair<const char*, decltype(which)> entries[] = {
        {"conc", conc},          {"mass", mass}, {"pointconc", point}, {"qlatconc", qlat_conc},
        {"qlatmass", qlat_mass}, {"gwmass", gw}, {"kvlsource", kvl}};
    for (const auto& [entry, kind] : entries)
        if (begins_with(name, entry)) which = kind;
    const double* row = nullptr;
    switch (which) {
    case none:
        std::printf(calibration_msg::kNotFound1DS, name.c_str());
        return nullptr;
    case conc:
        row = chan_view(var)->chan_conc[index];
        break;
    case mass:
        row = row_of(chan_view(var)->chan_node_mass, index);
        break;
    case point:
        row = row_of(chan_view(var)->chan_point_conc, index);
        break;
    case qlat_conc:
        row = row_of(quality_view(var)->conc_qlat, index);
        break;
    case qlat_mass:
        row = row_of(quality_view(var)->chan_qlat_mass, index);
        break;
    case gw:
        row = row_of(quality_view(var)->chan_gw_mass, index);
        break;
    case kvl:
        row = row_of(quality_view(var)->chan_kvl_source, index);
        break;
    }
    if (row == nullptr) {
        // Reading a row the run never allocated would read freed or foreign memory.
        raise_error(ERR_STOP, calibration_msg::kNotAllocated1DS, word.c_str(),
                    std::string(at.file).c_str());
        stop = true;
    }
    return row;
}

bool stanalyzer_1dst::SetData(main_var_struct* var, const std::string& word, const read_place& at) {
    bool stop = false;
    const double* row = get_array(word, var, at, stop);
    // A null row stops the run only when get_array set `stop`; otherwise the parse succeeds with
    // nothing bound.
    if (row == nullptr) return !stop;
    auto c = std::make_unique<st1d_logical_OP>();
    // The report uses the raw word, index suffix included, as the array name.
    c->init_OP(row, chan_view(var)->links, chan_view(var)->nx, chan_view(var)->node_dim, &var->now,
               word);
    comparison = std::move(c);
    return true;
}

const double* const* stanalyzer_2dst::get_array(const std::string& word, main_var_struct* var) {
    da_line line;
    line.set(word);
    std::string name;
    daReadString(line, name);
    // Only 2DS names are lowercased, so "Depth" works here, while 1DS names must already be
    // lowercase.
    daMakeLowercase(name);
    const double* const* array = nullptr;
    if (begins_with(name, "depth")) {
        array = chan_view(var)->yp;
        // For "depth" the compared value at each node becomes yp minus bel. This goes through
        // st2d_op, which SetData must set before calling here.
        st2d_op->set_rh_op(op_minus, chan_view(var)->bel);
    }
    if (begins_with(name, "area")) array = chan_view(var)->area;
    if (begins_with(name, "flow")) array = chan_view(var)->qp;
    return array;
}

bool stanalyzer_2dst::SetData(main_var_struct* var, const std::string& word, const read_place&) {
    auto c = std::make_unique<st2d_logical_OP>();
    // st2d_op must point at the new comparison before get_array, whose depth branch configures it.
    st2d_op = c.get();
    const double* const* array = get_array(word, var);
    if (array == nullptr) {
        // An unknown name (or a run without a channel): the analyzer stays silent.
        st2d_op = nullptr;
        return true;
    }
    c->init_OP(array, chan_view(var)->links, chan_view(var)->nx, chan_view(var)->node_dim,
               &var->now, word);
    comparison = std::move(c);
    return true;
}

// ---- the list -------------------------------------------------------------------------------

int get_analyzer_type(da_line& line) {
    std::string word;
    daReadString(line, word);
    // The array position is the type code. add_analyzers builds only codes 1 and 2 and skips the
    // rest.
    const char* names[] = {"2DG", "1DS", "2DS", "KVL_OV", "KVL_ST", "KVL_SL"};
    for (int t = 0; t < 6; ++t)
        if (begins_with(word, names[t])) return t;
    return -1;
}

int get_op_flag(const std::string& word) {
    // The two-character operators are tested first, since "<=" would otherwise match '<' as
    // op_less.
    if (begins_with(word, "<=")) return op_at_most;
    if (begins_with(word, ">=")) return op_at_least;
    if (begins_with(word, "==")) return op_equal;
    switch (word.empty() ? '\0' : word[0]) {
    case '<':
        return op_less;
    case '>':
        return op_greater;
    case '+':
        return op_plus;
    case '-':
        return op_minus;
    case '*':
        return op_times;
    case '\\':
        return op_divide;
    default:
        return op_none;
    }
}

void add_analyzers(main_var_struct* var, const char* file) {
    gFILE in;
    if (!in.open(file, "r")) {
        // A switched-on card whose input cannot be read stops the run.
        raise_error(ERR_STOP, calibration_msg::kAnalyzerFileOpen, file);
        return;
    }
    const std::string file_name = in.get_file_name();
    // Walking to the tail makes a second call append to the list instead of replacing it.
    owned<analyzer>* tail = &var->calib->analyzer_list;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    int count = 0;
    int line_no = 0;
    bool continued = false;
    da_line line;
    while (daGetLine(line, in)) {
        // A line cut into pieces by daGetLine keeps one line number, since only the piece after a
        // complete line counts a new one.
        if (!continued) ++line_no;
        continued = line.cut;
        // Blank and '#' lines are skipped, and so are unknown or unbuilt types, without any
        // message.
        if (line.text.empty() || line.text[0] == '#') continue;
        const int type = get_analyzer_type(line);
        std::unique_ptr<analyzer> a;
        if (type == 1)
            a = std::make_unique<stanalyzer_1dst>();
        else if (type == 2)
            a = std::make_unique<stanalyzer_2dst>();
        else
            continue;
        // On a parse failure, analyzers already built stay in the list, the failing one is dropped
        // and no count is printed.
        if (!a->ParseLine(var, line, {file_name, line_no})) return;
        *tail = std::move(a);
        // The tail moves to the new analyzer's `next` so the list keeps file order.
        tail = &(*tail)->next;
        ++count;
    }
    // The count covers built analyzers only.
    if (!var->super_quiet) std::printf(calibration_msg::kAnalyzersSetUp, count);
}

std::vector<std::string> analyzer_report_files(const char* file) {
    std::vector<std::string> files;
    gFILE in;
    if (!in.open(file, "r")) return files;
    da_line line;
    while (daGetLine(line, in)) {
        if (line.text.empty() || line.text[0] == '#') continue;
        const int type = get_analyzer_type(line);
        // The same type filter as add_analyzers, so only files that would really be opened are
        // listed.
        if (type != 1 && type != 2) continue;
        // The words ParseLine takes, in its order: data, times, operation, value, print flags.
        std::string word[5];
        for (std::string& w : word)
            daReadString(line, w);
        // A throwaway analyzer is used only to decode the flags. It binds no array and opens no
        // file.
        stanalyzer_2dst flags;
        flags.ParseTimeFlags(word[1]);
        flags.ParsePrintFlags(word[4]);
        std::string seconds;
        // SECONDS is read only to skip it, mirroring ParseLine's optional word.
        if (flags.time_flags & trigger_step) daReadString(line, seconds);
        std::string name;
        if (flags.print_flags & kPrintFileBit) daReadString(line, name);
        if (!name.empty()) files.push_back(name);
    }
    return files;
}

void do_analyzers(main_var_struct* var, int trigger) {
    // Analyzers fire in list order, which is their order in the file.
    for (analyzer* a = var->calib->analyzer_list.get(); a != nullptr; a = a->Get_Next())
        a->Do_Analysis(trigger);
}
