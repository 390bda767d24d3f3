/*
 * Builds and tears down the run-state record. The constructor gives each option record and process
 * state a fresh default object, wrapped with a deleter made in this file where every type is
 * complete. The destructor empties the process-wide lists that the run's readers fill.
 * held_streams_of gathers the series-file streams held by the forcing, quality, subsurface and
 * snow states into one held_streams for output's writers.
 */
#include "run/run_record.h"

#include "calibration/calibration_state.h"
#include "calibration/replace.h"
#include "channel/channel_state.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/coupling.h"
#include "input/elevseries.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "overland/pumps.h"
#include "quality/quality_state.h"
#include "run/tpx_options.h"
#include "snow/snow_options.h"
#include "calibration/calibration_options.h"
#include "output/output_options.h"
#include "quality/quality_options.h"
#include "subsurface/subsurface_options.h"
#include "channel/channel_options.h"
#include "overland/overland_options.h"
#include "soil/soil_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/wells.h"

namespace {

// A fresh T for the record, with the deleter that frees it where T is known.
template <class T> held_state<T> make_held() {
    // The lambda is instantiated here, where each state's full type is included, so the deleter
    // frees a complete T; the header needs only declarations.
    return held_state<T>(new T(), [](T* p) { delete p; });
}

} // namespace

// Runs after main_var_struct's constructor has made every member, so each assignment here replaces
// that member with a new default object carrying this file's deleter.
run_record::run_record() {
    options = make_held<dunveloptions>();
    job = make_held<dunveljobcontrolrecord>();
    snow_opts = make_held<snow_options>();
    forcing_opts = make_held<forcing_options>();
    soil_opts = make_held<soil_options>();
    overland_opts = make_held<overland_options>();
    channel_opts = make_held<channel_options>();
    subsurface_opts = make_held<subsurface_options>();
    quality_opts = make_held<quality_options>();
    output_opts = make_held<output_options>();
    calibration_opts = make_held<calibration_options>();
    tpx_opts = make_held<tpx_options>();
    chan = make_held<channel_state>();
    ov = make_held<overland_state>();
    input = make_held<input_state>();
    forcing = make_held<forcing_state>();
    soil = make_held<soil_state>();
    snow = make_held<snow_state>();
    subsurface = make_held<subsurface_state>();
    quality = make_held<quality_state>();
    output = make_held<output_state>();
    calib = make_held<calibration_state>();
    balance = make_held<balance_state>();
    coupling = make_held<coupling_record>();
}

// Runs before main_var_struct's destructor, whose body empties the same five lists again
// afterwards.
run_record::~run_record() {
    // The states free what they hold with their members. What ends here are the process-wide
    // lists that the run's readers fill.
    tsDestroyTheList();
    elDestroyTheList();
    pmDestroyLists();
    wlDestroyWellList();
    rpDestroyReplaceSet();
}

// var and its forcing, quality, subsurface and snow states must exist, since every holder is read
// through them; each handle is taken as it is at the call.
held_streams held_streams_of(main_var_struct* var) {
    held_streams files;
    files.calibration = var->forcing->optimize_fp.get_fp();
    files.outlet_sed_flux = var->quality->outlet_sed_flux_fp.get_fp();
    files.outlet_sed_tss = var->quality->outlet_sed_tss_fp.get_fp();
    files.sed_locations = var->quality->out_sed_hyd_location_fp.get_fp();
    files.tss_locations = var->quality->out_tss_loc_fp.get_fp();
    files.well_levels = var->subsurface->gw_well_level_fp.get_fp();
    files.gipl_temperatures = var->snow->out_gipl_temp_fp.get_fp();
    return files;
}
