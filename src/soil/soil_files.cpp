/*
 * Opens and closes the soil state's input streams. Each opener returns at once unless its
 * infiltration method is on. It then opens its files in a fixed order, and a file that fails to
 * open ends the opener, so the files after it stay closed. The last argument given to
 * open_option_file is built from the mapping-table flags. soil_close_files closes all twelve
 * handles the state holds.
 */
#include "soil/soil_files.h"

#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "input/soil_map_name.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"

void soil_close_files(main_var_struct* var) {
    // A run without a soil state has no handles to close.
    if (!var->soil) return;
    auto& s = *var->soil;
    gFILE* const files[] = {
        &s.area_reduction_fp, &s.soil_type_map_fp, &s.soil_layer_input_file_fp,
        &s.conductivity_fp,   &s.capillary_fp,     &s.porosity_fp,
        &s.pore_index_fp,     &s.residual_sat_fp,  &s.read_sm_hotstart_fp,
        &s.sacramento_fp,     &s.conceptual_gw_fp, &s.moisture_fp,
    };
    for (gFILE* f : files)
        f->close();
}

void soil_open_tables(main_var_struct* var) {
    const input_state& in = *input_view(var);
    if (in.inf_layered_soil != 1 && in.inf_richards != 1 && in.inf_redist != 1) return;
    const master_table_flags& t = in.mtable_flags;
    // A file is required only when its method has no table of its own in the mapping table:
    // Richards without a Havercamp or Brooks table, or the layered soil without a multi-layer
    // Green-Ampt table. With redistribution alone, neither file is required.
    const bool required = (in.inf_richards == 1 && !t.richards_havercamp && !t.richards_brooks) ||
                          (in.inf_layered_soil == 1 && !t.multi_layer_ga);
    soil_state& s = *var->soil;
    // An empty name means no card gave one, so the mapping table's name for the retention option
    // is used.
    if (s.soil_type_map_file[0] == '\0') {
        std::string name;
        GetSoilFileNameFromMappingTable(in.mapping_table_file, var->soil_opts->richards_c_option,
                                        name);
        // The name must fit together with its terminating null, so a name exactly the buffer's
        // size is refused too. For example, a 256-byte buffer holds at most 255 characters.
        if (name.size() >= sizeof s.soil_type_map_file) {
            raise_error(ERR_STOP, soil_msg::kSoilMapNameTooLong, in.mapping_table_file,
                        sizeof s.soil_type_map_file - 1, name.c_str());
            return;
        }
        std::memcpy(s.soil_type_map_file, name.c_str(), name.size() + 1);
    }
    // The type map is read later by this name, which loses its quotes where it is held, as
    // every name the opening opens does.
    daRemoveQuote(s.soil_type_map_file);
    std::string name = s.soil_type_map_file;
    // If the type map fails to open, the layer table is not tried.
    if (!open_option_file(s.soil_type_map_fp, name, "r", "soil type", !required)) return;
    open_option_file(s.soil_layer_input_file_fp, var->soil_opts->soil_layer_input_file, "r",
                     "multi-layer soil table", !required);
}

void soil_open_green_ampt_maps(main_var_struct* var) {
    const input_state& in = *input_view(var);
    if (in.green_ampt != 1 && in.inf_redist != 1) return;
    soil_options& o = *var->soil_opts;
    soil_state& s = *var->soil;
    // Each map is tried only when its card flag is 1. The moisture map's last argument comes from
    // the mapping table's soil-moisture flag; the other maps take it from the infiltration flag.
    if (s.moisture == 1 && !open_option_file(s.moisture_fp, o.moisture_file, "r", "soil moisture",
                                             in.mtable_flags.ga_soil_moisture != 0))
        return;
    const bool ga = in.mtable_flags.ga_infiltration != 0;
    if (s.conductivity == 1 &&
        !open_option_file(s.conductivity_fp, o.conductivity_file, "r", "Ks", ga))
        return;
    if (s.capillary == 1 && !open_option_file(s.capillary_fp, o.capillary_file, "r", "Hc", ga))
        return;
    if (s.porosity == 1 &&
        !open_option_file(s.porosity_fp, o.porosity_file, "r", "soil porosity", ga))
        return;
    // Only redistribution reads the pore index and residual saturation, so plain Green-Ampt stops
    // here.
    if (in.inf_redist != 1) return;
    if (s.pore_index == 1 &&
        !open_option_file(s.pore_index_fp, o.pore_index_file, "r", "pore dist. index", ga))
        return;
    if (s.residual_sat == 1)
        open_option_file(s.residual_sat_fp, o.residual_sat_file, "r", "residual saturation", ga);
}

void soil_open_sm_hotstart(main_var_struct* var) {
    soil_options& o = *var->soil_opts;
    // This file is opened only when READ_SM_HOTSTART is set, and unlike the other files it is
    // given no mapping-table flag.
    if (o.read_sm_hotstart)
        open_option_file(var->soil->read_sm_hotstart_fp, o.read_sm_hotstart_file, "r",
                         "soil moisture hotstart");
}
