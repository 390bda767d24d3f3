#include "forcing/forcing_cards.h"

#include <memory>
#include <string>

#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_state.h"

template <> inline forcing_options& dq_record_of<forcing_options>(dq_records& r) {
    return *static_cast<forcing_options*>(r.group[dq_group_forcing]);
}

namespace {

using namespace dq_build;

#define FORCING(m) dq_member<&forcing_options::m>(#m)

constexpr dq_card CARDS[] = {
    // interception
    file("storage_capacity", FORCING(storage_capacity_file), FORCING(storage_capacity)),
    file("interception_coeff", FORCING(interception_coeff_file), FORCING(interception)),
    flag("interception", FORCING(interception), FORCING(storage_capacity)),
};

#undef FORCING

void reset(void* group) {
    auto* g = static_cast<forcing_options*>(group);
    std::destroy_at(g);
    std::construct_at(g);
}

constexpr dq_card_section SECTION{dq_group_forcing, CARDS, reset, nullptr};

// Opens one map; a failure stops the run with code 4 naming `role`, unless `tolerated`. The
// name loses its quotes, as every name the file opening opens does. False after a stop.
bool open_map(gFILE& f, std::string& name, const char* role, bool tolerated) {
    if (f.open(name, "r") || tolerated) return true;
    errptr.name = role;
    errptr.file = name;
    raise_error(ERR_OPEN_FILE);
    return false;
}

} // namespace

const dq_card_section& forcing_card_section() {
    return SECTION;
}

void forcing_open_interception_maps(main_var_struct* var) {
    forcing_options& o = *var->forcing_opts;
    if (!o.interception) return;
    const bool table = var->input->mtable_flags.interception != 0;
    if (open_map(var->forcing->storage_capacity_fp, o.storage_capacity_file,
                 "interception storage", table))
        open_map(var->forcing->interception_coeff_fp, o.interception_coeff_file,
                 "interception coeff.", table);
}
