// Card catalogue of the project file: every card word with the shape of its arguments, the
// option field that receives them, the flags it raises and the action it starts at once.
// The project-file reader (input/project_file.cpp) looks the first word of each line up here
// and runs the card on the rest of the line.
#pragma once

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/checked_read.h"
#include "framework/text.h"
#include "input/options.h"

class main_var_struct;

// The option groups of the process folders: each folder declares its group's record in its
// own `<folder>_options.h` (the run's land-management coupling in run/tpx_options.h) and the
// entries of its cards in its own card section (see dq_card_section below), so that the card
// table needs nothing above input.
enum dq_group_id : int {
    dq_group_snow,        // snow/snow_options.h
    dq_group_forcing,     // forcing/forcing_options.h
    dq_group_soil,        // soil/soil_options.h
    dq_group_overland,    // overland/overland_options.h
    dq_group_channel,     // channel/channel_options.h
    dq_group_subsurface,  // subsurface/subsurface_options.h
    dq_group_quality,     // quality/quality_options.h
    dq_group_output,      // output/output_options.h
    dq_group_calibration, // calibration/calibration_options.h
    dq_group_tpx,         // run/tpx_options.h
    dq_group_count
};

// The two option records and the process folders' option groups that one project fills.
// A group is reached through its slot; a reading fills only the groups it is given.
struct dq_records {
    dunveloptions& options;
    dunveljobcontrolrecord& job;
    void* group[dq_group_count] = {};
};

// Longest file name a card takes, the longest name a file wrapper's resolved name holds:
// a longer one is refused with a message naming the project line.
inline constexpr std::size_t DQ_FILE_NAME_MAX = 1023;
// Longest name of the mask, elevation, summary, mapping-table, project-folder and nutrient
// cards: any word the line's word reader hands out (input's state and the nutrient start-up
// copy some of these names into fields of that size).
inline constexpr std::size_t DQ_LONG_FILE_NAME_MAX = DA_MAX_WORD;

// Kind of an option field that a card writes.
enum class dq_kind : unsigned char {
    none,         // no field
    int_value,    // int
    double_value, // double
    text_string,  // std::string
};

// One field of the option records: its kind, its member name and where it lies in a set of
// records. `max_size` is the longest name a text field takes (DQ_FILE_NAME_MAX unless the
// card says otherwise).
struct dq_field {
    dq_kind kind = dq_kind::none;
    const char* name = nullptr;
    void* (*at)(dq_records&) = nullptr;
    std::size_t max_size = DQ_FILE_NAME_MAX;

    constexpr explicit operator bool() const { return kind != dq_kind::none; }
    // The same text field taking names of at most `n` characters.
    constexpr dq_field up_to(std::size_t n) const {
        dq_field f = *this;
        f.max_size = n;
        return f;
    }
};

// How a card takes its arguments (the fields are those of its catalogue entry).
enum class dq_shape : unsigned char {
    inert,       // recognised; no effect
    flag,        // no argument: fields[0] = value, every further field = 1
    file,        // one word (empty when none) into fields[0]; every further field = 1
    file_keep,   // as file, but a line without a word leaves fields[0] as it was
    file_if,     // as file, but a line without a word changes nothing
    number,      // one int or double (by the kind of fields[0]); every further field = 1
    numbers,     // one int into each field in turn
    echo_int,    // one int, printed with `text` and stored nowhere
    echo_double, // one double, printed with `text` and stored nowhere
    action,      // the action alone reads the line
};

struct dq_card;

// State of one project reading that the cards act on.
struct dq_reader {
    dq_records rec;
    da_line& line;           // the card line, read position behind the card word
    const std::string& path; // project file name, for messages
    int line_number;         // 1-based line of the project file
    int toolbox_mode;        // 1 in toolbox runs
};

// Extra work of a card, after its shape's; returns false when the reading must end.
using dq_action = bool (*)(dq_reader&, const dq_card&);

// One card of the catalogue.
struct dq_card {
    const char* word = nullptr; // card word, lower case
    dq_shape shape = dq_shape::inert;
    dq_field fields[5] = {};
    int value = 1; // value that flag cards store in their first field
    int index = 0; // what the action acts on (a slot, a species, a kind)
    dq_action action = nullptr;
    const char* text = nullptr; // print format of echo cards and of cards that print their value
    // the option group its fields lie in (set when its section is installed), or none
    dq_group_id group = dq_group_count;
    // a number card's bound that no physical value breaks (`bounded` set), checked as read
    bool bounded = false;
    phys_bound bound = phys_bound::non_negative;

    // The same card with an action run after its shape's work, acting on `i`.
    constexpr dq_card then(dq_action a, int i = 0) const {
        dq_card c = *this;
        c.action = a;
        c.index = i;
        return c;
    }
    // The same number card refusing a value outside `b` on its line.
    constexpr dq_card within(phys_bound b) const {
        dq_card c = *this;
        c.bounded = true;
        c.bound = b;
        return c;
    }
    // The same card printing its value with `format` once it is stored.
    constexpr dq_card print(const char* format) const {
        dq_card c = *this;
        c.text = format;
        return c;
    }
};

// The cards of one process folder's option group, with what a reading does to the group: it
// starts every reading from a fresh record with its defaults (`reset`), and `derive` (null:
// none) sets, once the project is read, what the folder's state takes from its cards.
struct dq_card_section {
    dq_group_id group = dq_group_count;
    std::span<const dq_card> cards;
    void (*reset)(void* group) = nullptr;
    void (*derive)(main_var_struct* var) = nullptr;
};
// The `reset` of a section whose group is G: the group made afresh with its defaults.
template <class G> void dq_reset_group(void* group) {
    auto* g = static_cast<G*>(group);
    std::destroy_at(g);
    std::construct_at(g);
}
// Adds a folder's cards to the catalogue (another section of the same group replaces the earlier
// one; the same section again changes nothing). The run installs every folder's section before
// any project is read.
void dq_install_section(const dq_card_section& section);
// The installed section of a group, or null.
const dq_card_section* dq_section(dq_group_id group);

// Every card of the catalogue: input's own cards, then the installed sections' cards.
std::span<const dq_card> dq_catalogue();
// Catalogue index of a lower-case card word, or -1 when the word is not a card (hash lookup).
int dq_find_card(std::string_view lower_word);
// Runs `card` on the rest of the reader's line; false when the reading must end (the error
// record then holds the reason). A card of a group the reading was not given is passed over.
bool dq_run_card(dq_reader& reader, const dq_card& card);

// ---- field handles ---------------------------------------------------------------------

template <class R> R& dq_record_of(dq_records& r);
template <> inline dunveloptions& dq_record_of<dunveloptions>(dq_records& r) {
    return r.options;
}
template <> inline dunveljobcontrolrecord& dq_record_of<dunveljobcontrolrecord>(dq_records& r) {
    return r.job;
}

template <class M> struct dq_member_traits;
template <class R, class T> struct dq_member_traits<T R::*> {
    using record = R;
    using type = T;
};

template <auto M> void* dq_member_at(dq_records& r) {
    using tr = dq_member_traits<decltype(M)>;
    return &(dq_record_of<typename tr::record>(r).*M);
}

// The field handle of member M of one of the option records or groups.
template <auto M> constexpr dq_field dq_member(const char* name) {
    using T = typename dq_member_traits<decltype(M)>::type;
    dq_field f;
    f.name = name;
    f.at = &dq_member_at<M>;
    if constexpr (std::is_same_v<T, int>) {
        f.kind = dq_kind::int_value;
    } else if constexpr (std::is_same_v<T, double>) {
        f.kind = dq_kind::double_value;
    } else {
        static_assert(std::is_same_v<T, std::string>,
                      "a card field is an int, a double or a std::string");
        f.kind = dq_kind::text_string;
    }
    return f;
}

// ---- building a catalogue --------------------------------------------------------------
// The shapes of the card entries, for input's own catalogue and the folders' sections.
namespace dq_build {
template <class... F> constexpr dq_card make(const char* w, dq_shape s, F... f) {
    dq_card c;
    c.word = w;
    c.shape = s;
    int i = 0;
    ((c.fields[i++] = f), ...);
    return c;
}
template <class... F> constexpr dq_card flag(const char* w, F... f) {
    return make(w, dq_shape::flag, f...);
}
// A flag card that stores `code` instead of 1 in its first field.
template <class... F> constexpr dq_card code(const char* w, int code, F... f) {
    dq_card c = make(w, dq_shape::flag, f...);
    c.value = code;
    return c;
}
template <class... F> constexpr dq_card file(const char* w, F... f) {
    return make(w, dq_shape::file, f...);
}
template <class... F> constexpr dq_card number(const char* w, F... f) {
    return make(w, dq_shape::number, f...);
}
template <class... F> constexpr dq_card numbers(const char* w, F... f) {
    return make(w, dq_shape::numbers, f...);
}
constexpr dq_card inert(const char* w) {
    return make(w, dq_shape::inert);
}
constexpr dq_card action(const char* w, dq_action a, int i = 0) {
    return make(w, dq_shape::action).then(a, i);
}
// An action card that writes the fields it lists.
template <class... F> constexpr dq_card action_on(const char* w, dq_action a, F... f) {
    return make(w, dq_shape::action, f...).then(a);
}
constexpr dq_card echo_int(const char* w, const char* format) {
    return make(w, dq_shape::echo_int).print(format);
}
constexpr dq_card echo_double(const char* w, const char* format) {
    return make(w, dq_shape::echo_double).print(format);
}
} // namespace dq_build

// The integer cards' reader, for input's shapes and the folders' actions.
namespace dq_build {
// Takes the next word of the card line as a whole number within [lo, hi] (a zero fraction,
// "90.0", reads as 90); a fraction, an exponent form or a number outside the range stops the
// reading (false) after the Error line naming the card, the project file and the line. No word
// reads 0 (*found, when asked, tells which), or is refused when 0 is outside the range.
bool read_card_int(dq_reader& r, const char* card, int* value, int lo = INT_MIN, int hi = INT_MAX,
                   bool* found = nullptr);
// The same check on a word the card has taken itself.
bool card_int_word(dq_reader& r, const char* card, std::string_view word, int* value,
                   int lo = INT_MIN, int hi = INT_MAX);
} // namespace dq_build

// A number gives a uniform value (mode 3), any other word a map (mode 1). fields: mode, value,
// map name.
bool dq_act_value_or_name(dq_reader& r, const dq_card& c);

// soil: the keyword cards of the Richards solver (RICHARDS_K_OPTION, RICHARDS_C_OPTION,
// RICHARDS_UPPER_OPTION).
namespace dq_build {
// The first four letters of a keyword decide, whatever their case: the first choice that
// matches sets fields[0]; any other keyword sets `other`, or keeps the value when it is KEEP.
struct keyword_choice {
    const char* prefix;
    int value;
};
inline constexpr int KEEP = -1;
bool choose_keyword(dq_reader& r, const dq_card& c, std::initializer_list<keyword_choice> choices,
                    int other);
} // namespace dq_build

// overland's, quality's and calibration's cards: input's word readers, for their own actions.
namespace dq_build {
// Takes the next word of the card line into `word` (empty when there is none) and tells in
// `found` whether there was one; false, after a message, when the word reader refused an
// over-long word.
bool next_card_word(dq_reader& r, std::string& word, bool& found);
// Stores `word` into the text field `f`; a name longer than the field takes is refused with a
// message naming the project line (false).
bool store_card_text(dq_reader& r, const dq_field& f, const std::string& word);
// True, with the value, when the whole of `word` is a finite number.
bool scan_card_number(const std::string& word, double& v);
// Stores `word` as a name of at most `max_size` characters; a longer name is refused with its
// message naming the project line (false) and `dest` is left as it was.
bool card_name(dq_reader& r, std::string& dest, std::size_t max_size, const std::string& word);
} // namespace dq_build
