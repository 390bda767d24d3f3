#include "calibration/calibration_cards.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "calibration/calibration_messages.h"
#include "calibration/calibration_options.h"
#include "calibration/replace.h"
#include "forcing/forcing_files.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"

template <> inline calibration_options& dq_record_of<calibration_options>(dq_records& r) {
    return *static_cast<calibration_options*>(r.group[dq_group_calibration]);
}

namespace {

using namespace dq_build;

// The two words of a choice card (0 and 1) and the code that refuses any other.
struct choice_words {
    const char* first;
    const char* second;
    int refused;
};
constexpr choice_words kChoices[] = {
    {"DAILY", "EVENT", ERR_CALIB_COMP_DATA}, // CALIB_COMP_DATA
    {"RMSE", "HMLE", ERR_CALIB_OBJ_FUNC},    // CALIB_OBJ_FUNC
};

// The rest of the line is compared over five characters, the terminator included: a
// four-letter word must end the line; any other rest leaves 2 and stops the reading.
// index: the card's choice; fields: the choice.
bool act_choice(dq_reader& r, const dq_card& c) {
    const choice_words& w = kChoices[c.index];
    const char* rest = r.line.rest();
    int& v = *static_cast<int*>(c.fields[0].at(r.rec));
    v = std::strncmp(rest, w.first, 5) == 0 ? 0 : std::strncmp(rest, w.second, 5) == 0 ? 1 : 2;
    if (v != 2) return true;
    raise_error(w.refused);
    return false;
}

// REPLACE_PARAMS (index 0) and REPLACE_VALS (index 1) act at once, where they stand, so that
// the lines after them are read with the values; replacement says what failed. A file that
// cannot be read stops the run here: its keys would stay in the lines, where nothing could
// give them their values.
bool act_replace_file(dq_reader& r, const dq_card& c) {
    std::string word;
    bool found = false;
    if (!next_card_word(r, word, found)) return false;
    const int read = c.index == 0 ? rpCardParameterList(word) : rpCardValueFile(word);
    if (read == 0) return true;
    if (!errptr.stop) {
        // The value file's open message leaves its line open.
        if (c.index == 1) std::fputs("\n", stdout);
        raise_error(ERR_STOP, calibration_msg::kReplaceFileUnread, r.path.c_str(), r.line_number,
                    c.index == 0 ? "REPLACE_PARAMS" : "REPLACE_VALS", word.c_str());
    }
    return false;
}

// The card counts value lines from 1, replacement from 0.
bool act_replace_line(dq_reader& r, const dq_card& c) {
    int n = 0;
    if (!read_card_int(r, c.word, &n, 1, INT_MAX)) return false;
    rpSetLinenum(n - 1);
    return true;
}

#define CALIB(m) dq_member<&calibration_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, CALIB(x##_file), CALIB(x))

constexpr dq_card CARDS[] = {
    // calibration
    FILE_FLAG("optimize", optimize),
    flag("optimize_sed", CALIB(optimize_sed)),
    make("calib_comp_data", dq_shape::action, CALIB(calib_comp_data)).then(act_choice, 0),
    file("calib_obs_data", CALIB(calib_obs_data_file)),
    make("calib_obj_func", dq_shape::action, CALIB(calib_obj_func)).then(act_choice, 1),
    FILE_FLAG("analyzers", analyzers),
    // parameter replacement
    action("replace_params", act_replace_file, 0),
    action("replace_line", act_replace_line),
    action("replace_vals", act_replace_file, 1),
};

#undef CALIB
#undef FILE_FLAG

constexpr dq_card_section SECTION{dq_group_calibration, CARDS, dq_reset_group<calibration_options>,
                                  calibration_derive_switches};

} // namespace

const dq_card_section& calibration_card_section() {
    return SECTION;
}

void calibration_derive_switches(main_var_struct* var) {
    const calibration_options& o = *var->calibration_opts;
    var->optimize = o.optimize;
    var->optimize_sed = o.optimize_sed;
    if (o.optimize) forcing_set_optimize_file(var, o.optimize_file);
}
