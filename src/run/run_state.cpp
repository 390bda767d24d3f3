
#include "calibration/analyzers.h"
#include "calibration/calibration_state.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "input/elevseries.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "output/output_state.h"
#include "output/q8.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_state.h"
#include "overland/pumps.h"
#include "overland/wetlands.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/wells.h"

namespace {

// Deletes an owned sub-record when present and clears the pointer.
template <class T> void delete_record(T*& p) {
    delete p;
    p = nullptr;
}

// Deletes an owned record array (made with new[]) when present and clears the pointer.
template <class T> void delete_records(T*& p) {
    delete[] p;
    p = nullptr;
}

// Deletes every analyzer of a run's list, each closing its own output file, so that the
// runs of a batch or calibration do not pile up analyzers and open files.
void delete_analyzer_list(analyzer*& head) {
    while (head) {
        analyzer* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

main_var_struct::main_var_struct()
    : options(std::make_unique<dunveloptions>()), job(std::make_unique<dunveljobcontrolrecord>()),
      precip(std::make_unique<dunvelprecip>()), chan(std::make_unique<channel_state>()),
      ov(std::make_unique<overland_state>()), input(std::make_unique<input_state>()),
      forcing(std::make_unique<forcing_state>()), soil(std::make_unique<soil_state>()),
      snow(std::make_unique<snow_state>()), subsurface(std::make_unique<subsurface_state>()),
      quality(std::make_unique<quality_state>()), output(std::make_unique<output_state>()),
      calib(std::make_unique<calibration_state>()), balance(std::make_unique<balance_state>()) {
    // Diagnostic names of the per-constituent totals, reported with a bad index.
    quality->OV_MASS_INIT.set_name("OV_MASS_INIT");
    quality->OV_MASS_FINAL.set_name("OV_MASS_FINAL");
    quality->OV_MASS_OUT.set_name("OV_MASS_OUT");
    quality->OV_QLAT_MASS.set_name("OV_QLAT_MASS");
    quality->OV_MASS_DECAY.set_name("OV_MASS_DECAY");
    quality->OV_POINT_MASS.set_name("OV_POINT_MASS");
    quality->OV_EXFIL_MASS.set_name("OV_EXFIL_MASS");
    quality->OV_PRECIP_MASS.set_name("OV_PRECIP_MASS");
    quality->OV_INFIL_MASS.set_name("OV_INFIL_MASS");
    quality->OV_MASS_ERROR.set_name("OV_MASS_ERROR");
    quality->OV_LAND_MASS.set_name("OV_LAND_MASS");
    quality->OV_LAND_MASS_INIT.set_name("OV_LAND_MASS_INIT");
    quality->OV_LAND_MASS_FINAL.set_name("OV_LAND_MASS_FINAL");
    quality->OV_UPTAKE_MASS.set_name("OV_UPTAKE_MASS");
    quality->event_ov_mass_init.set_name("event_ov_mass_init");
    quality->event_ov_decay_mass.set_name("event_ov_decay_mass");
    quality->event_ov_uptake_mass.set_name("event_ov_uptake_mass");
    quality->event_ov_infil_mass.set_name("event_ov_infil_mass");
    quality->event_ov_exfil_mass.set_name("event_ov_exfil_mass");
    quality->event_ov_qlat_mass.set_name("event_ov_qlat_mass");
    quality->event_ov_mass_out.set_name("event_ov_mass_out");
    quality->event_ov_point_mass.set_name("event_ov_point_mass");
    quality->event_ov_precip_mass.set_name("event_ov_precip_mass");
    quality->event_ov_land_mass.set_name("event_ov_land_mass");
    quality->event_ov_neg_mass.set_name("event_ov_neg_mass");
    quality->ov_out_dmt.set_name("ov_out_dmt");
    quality->ov_point_dmt.set_name("ov_point_dmt");
    quality->ov_decay_dmt.set_name("ov_decay_dmt");
    quality->ov_infil_dmt.set_name("ov_infil_dmt");
    quality->ov_qlat_dmt.set_name("ov_qlat_dmt");
    quality->ov_uptake_dmt.set_name("ov_uptake_dmt");
    quality->ov_kvl_dmt.set_name("ov_kvl_dmt");
    quality->ov_kvl_dmt_in.set_name("ov_kvl_dmt_in");
    quality->ov_kvl_dmt_out.set_name("ov_kvl_dmt_out");
    quality->ov_precip_dmt.set_name("ov_precip_dmt");
    quality->GLOBAL_MASS_CON_ERROR.set_name("GLOBAL_MASS_CON_ERROR");
    quality->GLOBAL_MASS_DECAY.set_name("GLOBAL_MASS_DECAY");
    quality->GLOBAL_MASS_INIT.set_name("GLOBAL_MASS_INIT");
    quality->GLOBAL_MASS_FINAL.set_name("GLOBAL_MASS_FINAL");
    quality->GLOBAL_POINT_SOURCE.set_name("GLOBAL_POINT_SOURCE");
    quality->GLOBAL_MASS_OUT.set_name("GLOBAL_MASS_OUT");
    quality->GLOBAL_GW_MASS.set_name("GLOBAL_GW_MASS");
    quality->ov_exit_mass.set_name("ov_exit_mass");
    quality->constituent_type.set_name("constituent_type");
    quality->precip_conc.set_name("precip_conc");
    quality->water_soil_partition_coef.set_name("water_soil_partition_coef");
    quality->soil_mass.set_name("soil_mass");
    quality->soil_conc.set_name("soil_conc");
}

main_var_struct::~main_var_struct() {
    // Arrays and owned records, block by block; release is a no-op on a null pointer, so
    // whatever this run never allocated costs nothing.
    // Input and output files
    // Grid, outlet and run control
    // Water-balance volumes, card switches and channel output files
    // Calendar of the current time and the per-process clocks
    // Cell arrays, weather record and process options
    // Constituents
    // Storm sewer and drains
    // Drains and the output locations (the channel's state goes with `chan`)
    // Channel and lake constituents
    // Rain file and current rain event
    // Sediment
    // Snow, frozen ground and their clocks
    // Overland lakes
    // Output switches and the option records
    // Card file names
    // Groundwater, Richards soil columns, weather gages and radiation
    // Summary values
    // Land-management coupling
    // Sub-records, options and totals
    // Soil table
    // Cell numbering, owned records, run flags and permafrost
    delete_analyzer_list(analyzer_list);

    // The reservoir-model flux record closes its own file.
    q8FluxFree(&q8_data);

    // Process-wide lists that end with the run.
    tsDestroyTheList();
    elDestroyTheList();
    pmDestroyLists();
    wlDestroyWellList();
    rpDestroyReplaceSet();

    // The members (file wrappers, growable arrays, sub-records) release themselves.
}
