/*
 * Declares the TPX card section: each card binds a card word to a member of tpx_options, usually a
 * file name together with its on flag. The section also names the group's reset and a derive step,
 * tpx_derive_exchange_names, which places the exchanged files under "exchange/". tpx_check_cards
 * then tests the cards against the TPX option and the rain file.
 */
#include "run/tpx_cards.h"

#include <cstdio>
#include <string>

#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/options.h"
#include "run/run_messages.h"
#include "run/tpx_options.h"
#include "subsurface/subsurface_cards.h"

// Tells the card builder where the tpx_options record sits among the card groups.
template <> inline tpx_options& dq_record_of<tpx_options>(dq_records& r) {
    return *static_cast<tpx_options*>(r.group[dq_group_tpx]);
}

namespace {

using namespace dq_build;

// Binds a member of tpx_options and uses its own name as the label.
#define TPX(m) dq_member<&tpx_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, TPX(x##_file), TPX(x))

constexpr dq_card CARDS[] = {
    FILE_FLAG("bruk", bruk),
    flag("bruk_first", TPX(bruk_first)),
    FILE_FLAG("moist_to_bruk", moist_to_bruk),
    FILE_FLAG("ksat_to_bruk", ksat_to_bruk),
    FILE_FLAG("rough_to_bruk", rough_to_bruk),
    FILE_FLAG("poros_to_bruk", poros_to_bruk),
    FILE_FLAG("erosivity_to_bruk", erosivity_to_bruk),
    FILE_FLAG("crop_fact_to_bruk", crop_fact_to_bruk),
    FILE_FLAG("net_erosion_to_bruk", net_erosion_to_bruk),
    FILE_FLAG("moist_from_bruk", moist_from_bruk),
    FILE_FLAG("ksat_from_bruk", ksat_from_bruk),
    FILE_FLAG("rough_from_bruk", rough_from_bruk),
    FILE_FLAG("erosivity_from_bruk", erosivity_from_bruk),
    FILE_FLAG("crop_fact_from_bruk", crop_fact_from_bruk),
    FILE_FLAG("et_demand_from_bruk", et_demand_from_bruk),
};

#undef TPX
#undef FILE_FLAG

// Wires in the reset of the group's options and the derive step that builds the exchange paths.
constexpr dq_card_section SECTION{dq_group_tpx, CARDS, dq_reset_group<tpx_options>,
                                  tpx_derive_exchange_names};

// Leaves a code that ends the run in the error record; the driver reports it.
bool refuse(int code) {
    raise_error(code);
    return false;
}

} // namespace

const dq_card_section& tpx_card_section() {
    return SECTION;
}

void tpx_derive_exchange_names(main_var_struct* var) {
    const tpx_options& o = *var->tpx_opts;
    const std::string folder = "exchange/";
    // A card name "day.txt" becomes "exchange/day.txt". A name left empty yields the folder path
    // alone.
    var->bruk_share_file = folder + o.bruk_file;
    var->moist_to_bruk_file = folder + o.moist_to_bruk_file;
    var->ksat_to_bruk_file = folder + o.ksat_to_bruk_file;
    var->rough_to_bruk_file = folder + o.rough_to_bruk_file;
    var->poros_to_bruk_file = folder + o.poros_to_bruk_file;
    var->moist_from_bruk_file = folder + o.moist_from_bruk_file;
    var->ksat_from_bruk_file = folder + o.ksat_from_bruk_file;
    var->rough_from_bruk_file = folder + o.rough_from_bruk_file;
}

bool tpx_check_cards(main_var_struct* var) {
    const tpx_options& o = *var->tpx_opts;
    const dunveloptions& in = *var->options;
    // Without TPX, a BRUK card is refused and no other check applies.
    if (!in.tpx) return o.bruk ? refuse(ERR_BRUK_WITHOUT_TPX) : true;
    std::printf(run_msg::kTpxRunning);
    // The notices are printed before the refusals below, so a refused run still shows what it was
    // set up to do.
    if (o.bruk) std::printf(run_msg::kTpxShareFile, var->bruk_share_file.c_str());
    if (in.tpx_event_num_given) std::printf(run_msg::kTpxEventCall, in.tpx_event_num);
    if (!o.bruk) return refuse(ERR_TPX_NO_COMODEL);
    // A negative event number counts as missing only when the card was given.
    if (in.tpx_event_num < 0 && in.tpx_event_num_given) return refuse(ERR_TPX_EVENT_NUM_MISSING);
    if (!subsurface_check_tpx(var)) return false;
    // Without events the end test would wait for a flood that never comes.
    if (!var->forcing->precip_file_given) {
        raise_error(ERR_STOP, std::string(run_msg::kTpxNeedsRainFile));
        return false;
    }
    return true;
}
