#include "forcing/forcing_cards.h"

#include <string>

#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "input/openfiles.h"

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

constexpr dq_card_section SECTION{dq_group_forcing, CARDS, dq_reset_group<forcing_options>,
                                  nullptr};

} // namespace

const dq_card_section& forcing_card_section() {
    return SECTION;
}

void forcing_open_interception_maps(main_var_struct* var) {
    forcing_options& o = *var->forcing_opts;
    if (!o.interception) return;
    const bool table = input_view(var)->mtable_flags.interception != 0;
    if (open_option_file(var->forcing->storage_capacity_fp, o.storage_capacity_file, "r",
                         "interception storage", table))
        open_option_file(var->forcing->interception_coeff_fp, o.interception_coeff_file, "r",
                         "interception coeff.", table);
}
