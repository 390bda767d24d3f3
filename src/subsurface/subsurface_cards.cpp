/*
 * Declares the subsurface project cards and what follows from them. A table binds each card name
 * to the subsurface option or job-control field it fills. The section built from that table
 * carries the group's reset and the derive step. The derive step copies groundwater options into
 * the subsurface state, and three checks refuse or warn on settings that cannot run together.
 */
#include "subsurface/subsurface_cards.h"

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "input/options.h"
#include "input/readprj.h"
#include "soil/soil_options.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

// The subsurface group is stored untyped in the record set; this cast gives the card readers its
// typed options.
template <> inline subsurface_options& dq_record_of<subsurface_options>(dq_records& r) {
    return *static_cast<subsurface_options*>(r.group[dq_group_subsurface]);
}

namespace {

using namespace dq_build;

// Each macro pairs a member pointer with the member's name as text, so a card and its field are
// named in one place.
#define SUB(m) dq_member<&subsurface_options::m>(#m)
#define JOB(m) dq_member<&dunveljobcontrolrecord::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, SUB(x##_file), SUB(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, SUB(x), SUB(x##_given))

// The spellings gw_fluxboundtable and gw_flux_boundtable fill the same fields, so either card
// works. Bounds such as non-negative or porosity are attached to the numbers they check.
constexpr dq_card CARDS[] = {
    // groundwater
    flag("gw_simulation", SUB(gw_simulation)),
    flag("gw_assign_theta", SUB(gw_assign_theta)),
    flag("use_wells", SUB(use_wells)),
    FILE_FLAG("water_table", water_table),
    file("aquifer_bottom", SUB(aquifer_bottom_file)),
    number("aquifer_delta_z", SUB(aquifer_delta_z)),
    number("gw_lsor_dir", SUB(gw_lsor_dir)),
    number("gw_timestep", SUB(gw_timestep)),
    number("gw_lsor_con", SUB(gw_lsor_con)),
    number("single_unsat_sat", SUB(single_unsat_sat)),
    number("gw_leakage_rate", SUB(gw_leakage_rate)).within(phys_bound::non_negative),
    number("gw_relax_coeff", SUB(gw_relax_coeff)),
    file("gw_fluxboundtable", SUB(gw_fluxboundtable_file), JOB(gw_flux_boundtable)),
    file("gw_flux_boundtable", SUB(gw_fluxboundtable_file), JOB(gw_flux_boundtable)),
    make("gw_boundfile", dq_shape::file_if, SUB(gw_boundfile), SUB(gw_boundfile_given)),
    FILE_FLAG("gw_output", gw_output),
    FILE_FLAG("gw_porosity_map", gw_porosity_map),
    FILE_FLAG("gw_hycond_map", gw_hycond_map),
    FILE_FLAG("gw_well_level", gw_well_level),
    NUMBER_GIVEN("gw_unif_porosity", gw_unif_porosity).within(phys_bound::porosity),
    NUMBER_GIVEN("gw_unif_hycond", gw_unif_hycond).within(phys_bound::non_negative),
    file("out_well_location", SUB(out_well_location_file)),
    FILE_FLAG("in_gwflux_location", in_gwflux_location),

    // storm sewers and subsurface drains
    FILE_FLAG("storm_sewer", storm_sewer),
    FILE_FLAG("storm_drain", storm_drain),
    FILE_FLAG("drain_output", drain_output),
    FILE_FLAG("pipe_flow", pipe_flow),
    FILE_FLAG("pipe_head", pipe_head),
    FILE_FLAG("pipe_tile", pipe_tile),
    FILE_FLAG("superlink_junc_flow", superlink_junc_flow),
    FILE_FLAG("superlink_node_flow", superlink_node_flow),
    FILE_FLAG("superlink_junc_location", superlink_junc_location),
    FILE_FLAG("superlink_node_location", superlink_node_location),
    file("grid_pipe", SUB(grid_pipe_file)),
    file("drain_grid_pipe", SUB(drain_grid_pipe_file)),
    flag("superlink_c_opt", SUB(superlink_c_opt)),
    flag("high_head_release", SUB(high_head_release)),
    flag("superlink_drainmod", SUB(superlink_drainmod)),
};

#undef SUB
#undef JOB
#undef FILE_FLAG
#undef NUMBER_GIVEN

// Ties the card table to the subsurface group, with the group's reset and
// subsurface_derive_switches passed as the section's hooks.
constexpr dq_card_section SECTION{dq_group_subsurface, CARDS, dq_reset_group<subsurface_options>,
                                  subsurface_derive_switches};

} // namespace

const dq_card_section& subsurface_card_section() {
    return SECTION;
}

// Without a water table nothing is copied and the state keeps its own values; without groundwater
// simulation only the theta and simulation switches are copied.
void subsurface_derive_switches(main_var_struct* var) {
    const subsurface_options& o = *var->subsurface_opts;
    subsurface_state& s = *var->subsurface;
    if (!o.water_table) return;
    s.gw_assign_theta = o.gw_assign_theta;
    s.gw_simulation = o.gw_simulation;
    if (!s.gw_simulation) return;
    s.gw_lsor_dir = o.gw_lsor_dir;
    s.gw_timestep = o.gw_timestep;
    s.gw_lsor_con = o.gw_lsor_con;
    s.single_unsat_sat = o.single_unsat_sat;
    s.gw_leakage_rate = o.gw_leakage_rate;
    s.gw_relax_coeff = o.gw_relax_coeff;
    s.aquifer_delta_z = o.aquifer_delta_z;
    s.gw_porosity_map = o.gw_porosity_map;
    s.gw_unif_porosity_given = o.gw_unif_porosity_given;
    s.gw_unif_porosity = o.gw_unif_porosity;
    s.gw_hycond_map = o.gw_hycond_map;
    s.gw_unif_hycond_given = o.gw_unif_hycond_given;
    s.gw_unif_hycond = o.gw_unif_hycond;
    s.gw_fluxboundtable_file = o.gw_fluxboundtable_file;
    s.gw_output_file = o.gw_output_file;
    s.gw_well_level_file = o.gw_well_level_file;
    s.gw_well_level = o.gw_well_level;
    s.gw_output = o.gw_output;
}

bool subsurface_check_richards_aquifer(main_var_struct* var) {
    const subsurface_state& s = *var->subsurface;
    // A delta z of zero or below is refused whenever groundwater runs.
    if (s.gw_simulation && s.aquifer_delta_z <= 0.0)
        return raise_refusal(ERR_AQUIFER_DELTA_Z_MISSING);
    return 1;
}

bool subsurface_check_groundwater(main_var_struct* var) {
    const subsurface_state& s = *var->subsurface;
    // Skipped unless the groundwater switch is exactly 1.
    if (s.gw_simulation != 1) return 1;
    const int table = input_view(var)->mtable_flags.groundwater;
    // A porosity map and a uniform porosity together are refused; neither, without the table's
    // groundwater flag, only warns. Hydraulic conductivity follows the same rule.
    if (s.gw_porosity_map == 1 && s.gw_unif_porosity_given == 1)
        return raise_refusal(ERR_GW_POROSITY_BOTH);
    if (s.gw_porosity_map != 1 && s.gw_unif_porosity_given != 1 && table != 1)
        raise_warning(ERR_WARN_GW_POROSITY_NONE);
    if (s.gw_hycond_map == 1 && s.gw_unif_hycond_given == 1)
        return raise_refusal(ERR_GW_HYCOND_BOTH);
    if (s.gw_hycond_map != 1 && s.gw_unif_hycond_given != 1 && table != 1)
        raise_warning(ERR_WARN_GW_HYCOND_NONE);
    // Groundwater cannot run together with the Sacramento soil option.
    if (var->soil_opts->sacramento) return raise_refusal(ERR_GW_AND_SACRAMENTO);
    const double relax = s.gw_relax_coeff, tol = s.gw_lsor_con;
    // Written as negations so a NaN fails too. A relaxation of exactly 2.0 or a tolerance of 0
    // stops the run, and when both are wrong only the relaxation is reported.
    if (!(relax > 0.0 && relax < 2.0) || !(tol > 0.0)) {
        if (!(relax > 0.0 && relax < 2.0))
            raise_error(ERR_STOP, subsurface_msg::kGwSweepCard, "GW_RELAX_COEFF", relax,
                        "greater than 0 and less than 2");
        else
            raise_error(ERR_STOP, subsurface_msg::kGwSweepCard, "GW_LSOR_CON", tol,
                        "greater than 0");
        return 0;
    }
    return 1;
}

bool subsurface_check_tpx(main_var_struct* var) {
    // Refused whenever groundwater simulation is on.
    if (var->subsurface->gw_simulation) return raise_refusal(ERR_TPX_GROUNDWATER);
    return 1;
}
