#include "overland/overland_cards.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"

template <> inline overland_options& dq_record_of<overland_options>(dq_records& r) {
    return *static_cast<overland_options*>(r.group[dq_group_overland]);
}

namespace {

using namespace dq_build;

// A number gives the scheme itself; otherwise one of three names. Any other word is refused:
// a misspelt scheme would run another silently.
bool act_overtype(dq_reader& r, const dq_card&) {
    std::string word;
    bool found = false;
    if (!next_card_word(r, word, found)) return false;
    if (!found) return true;
    int& overtype = dq_record_of<overland_options>(r.rec).overtype;
    // A number is the scheme itself, written as a whole number.
    double v = 0.0;
    if (check_double_word(word, -DBL_MAX, DBL_MAX, &v) != read_fault::not_number) {
        return card_int_word(r, "overtype", word, &overtype);
    }
    const std::string written = word;
    daMakeLowercase(word);
    if (word == "explicit")
        overtype = 1;
    else if (word == "ade")
        overtype = 2;
    else if (word == "ade-pc")
        overtype = 3;
    else {
        raise_error(ERR_STOP, overland_msg::kOvertypeUnknown, r.line_number, r.path.c_str(),
                    written.c_str());
        return false;
    }
    return true;
}

// A map name, nothing (the map flag alone), or by mistake a number, which is taken as the
// uniform retention depth. fields: the map name.
bool act_reten_depth(dq_reader& r, const dq_card& c) {
    overland_options& o = dq_record_of<overland_options>(r.rec);
    std::string word;
    bool found = false;
    if (!next_card_word(r, word, found)) return false;
    if (!found) {
        o.reten_depth = 1;
        return true;
    }
    if (!store_card_text(r, c.fields[0], word)) return false;
    double v = 0.0;
    if (scan_card_number(word, v)) {
        std::printf(overland_msg::kRetenDepthUsage, v);
        o.retention_given = 1;
        o.retention = v;
    } else {
        o.reten_depth = 1;
    }
    return true;
}

#define OV(m) dq_member<&overland_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, OV(x##_file), OV(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, OV(x), OV(x##_given))

constexpr dq_card CARDS[] = {
    // snow on the overland (the snow model's own cards are snow's section)
    flag("route_lat_snow", OV(route_lat_snow)),
    NUMBER_GIVEN("snow_roughness", snow_roughness),
    NUMBER_GIVEN("snow_darcy", snow_darcy),
    NUMBER_GIVEN("snow_reynolds", snow_reynolds),

    // overland flow
    action_on("overtype", act_overtype, OV(overtype)),
    NUMBER_GIVEN("manning_n", manning_n),
    FILE_FLAG("roughness", roughness),
    NUMBER_GIVEN("retention", retention),
    action_on("reten_depth", act_reten_depth, OV(reten_depth_file), OV(reten_depth),
              OV(retention), OV(retention_given)),
    FILE_FLAG("initial_depth", initial_depth),
    FILE_FLAG("ov_init_depth", ov_init_depth),
    FILE_FLAG("read_ov_hotstart", ov_init_depth),
    number("init_elev_head", OV(init_elev_head_value), OV(init_elev_head)),
    flag("ovr_flow_block", OV(ovr_flow_block)),
    flag("ov_bmp", OV(ov_bmp)),
    flag("overland_backwater", OV(overland_backwater)),
    FILE_FLAG("ov_pump", ov_pump),
    FILE_FLAG("dike_map", dike_map),
    FILE_FLAG("embankment", dike_map),
    file("lowspot_file", OV(lowspot_file), OV(lowspot_file_given)),
    FILE_FLAG("overland_lake_map", overland_lake_map),
    file("overland_lake_file", OV(overland_lake_file)),
    FILE_FLAG("area_reduction", area_reduction),
    NUMBER_GIVEN("unif_area_reduction", unif_area_reduction),
    // (input's XY overland boundary cards switch the boundaries on too; see the derive)
    flag("ov_boundary", OV(ov_boundary)),
};

#undef OV
#undef FILE_FLAG
#undef NUMBER_GIVEN

constexpr dq_card_section SECTION{dq_group_overland, CARDS, dq_reset_group<overland_options>,
                                  ov_derive_switches};

} // namespace

const dq_card_section& overland_card_section() {
    return SECTION;
}

void ov_derive_switches(main_var_struct* var) {
    const overland_options& o = *var->overland_opts;
    const master_table_flags& table = input_view(var)->mtable_flags;
    ov_card_switches& sw = var->ov->sw;
    // A uniform Manning n outweighs the table's Roughness section.
    sw.roughness = o.manning_n_given ? o.roughness : (o.roughness || table.roughness);
    sw.snow_roughness = o.snow_roughness_given;
    if (o.snow_darcy_given) sw.snow_darcy = o.snow_darcy;
    sw.overtype = o.overtype;
    // Wetlands are simulated exactly when the mapping table describes them.
    sw.wetlands = table.wetlands;
    if (var->long_term) sw.route_lat_snow = o.route_lat_snow;
    sw.retention = o.retention_given ? o.retention : 0.0;
    sw.ov_boundary = o.ov_boundary || var->options->xy_ov_input ? 1 : 0;
}

bool ov_check_roughness_cards(main_var_struct* var) {
    if (!(var->overland_opts->manning_n_given && var->ov->sw.roughness)) return true;
    raise_error(ERR_ROUGHNESS_BOTH);
    return false;
}

bool ov_check_snow_routing(main_var_struct* var) {
    if (!(var->ov->sw.route_lat_snow && var->ov->sw.overtype == 1)) return true;
    raise_error(ERR_STOP, "%s", overland_msg::kRouteLatSnowOvertype);
    return false;
}
