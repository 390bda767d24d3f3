#include "run/unbuilt.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "run/run_messages.h"

namespace {

// One card of a process that is not built: its word and whether the project gave it.
struct unbuilt_card {
    const char* card;
    bool (*given)(const main_var_struct&);
    // the value the message names after the card, when the value is what is refused
    int (*value)(const main_var_struct&) = nullptr;
};

// The one list of such cards, tested in this order. It holds every switch, input file and
// output of a process that is not built; the plain numbers that only tune such a process
// stay accepted, since without its switch they change nothing.
constexpr unbuilt_card kUnbuilt[] = {
    // channel methods other than the explicit one
    {"CHAN_PREISS", [](const main_var_struct& var) { return var.job->chan_method == 1; }},
    {"CHAN_DRAIN", [](const main_var_struct& var) { return var.job->chan_method == 2; }},
    {"CHAN_MESH", [](const main_var_struct& var) { return var.job->chan_method == 4; }},
    {"CHAN_BACKWATER", [](const main_var_struct& var) { return var.job->chan_method == 5; }},
};

// A card the tests of a built process let through while that process waits on another.
std::string_view let_through;

} // namespace

void unbuilt_let_through(std::string_view card) {
    let_through = card;
}

void main_check_unbuilt_features(main_var_struct* var) {
    for (const unbuilt_card& c : kUnbuilt) {
        if (!c.given(*var) || (!let_through.empty() && let_through == c.card)) continue;
        if (c.value != nullptr) {
            char named[64];
            std::snprintf(named, sizeof named, run_msg::kCardWithValue, c.card, c.value(*var));
            raise_error(ERR_STOP, run_msg::kNotInThisBuild, named);
        } else {
            raise_error(ERR_STOP, run_msg::kNotInThisBuild, c.card);
        }
        return;
    }
}

std::vector<std::string_view> unbuilt_cards() {
    std::vector<std::string_view> cards;
    for (const unbuilt_card& c : kUnbuilt)
        cards.emplace_back(c.card);
    return cards;
}
