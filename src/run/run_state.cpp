/*
 * Makes and frees the base run-state record. The constructor creates each option record and
 * process state with make_unique, so the record owns them and frees them with itself, then
 * installs the scheduler's rules. The destructor empties the process-wide lists of time series,
 * elevation series, pumps, wells and parameter replacement that the run's readers fill.
 */
#include "framework/run_state.h"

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
#include "run/scheduler.h"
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

// The members are built in their declaration order, whatever order this list shows;
// scheduler_install runs in the body, only after every member's initialiser has finished.
main_var_struct::main_var_struct()
    : options(std::make_unique<dunveloptions>()), job(std::make_unique<dunveljobcontrolrecord>()),
      precip(std::make_unique<dunvelprecip>()), snow_opts(std::make_unique<snow_options>()),
      forcing_opts(std::make_unique<forcing_options>()),
      soil_opts(std::make_unique<soil_options>()),
      overland_opts(std::make_unique<overland_options>()),
      channel_opts(std::make_unique<channel_options>()),
      subsurface_opts(std::make_unique<subsurface_options>()),
      quality_opts(std::make_unique<quality_options>()),
      output_opts(std::make_unique<output_options>()),
      calibration_opts(std::make_unique<calibration_options>()),
      tpx_opts(std::make_unique<tpx_options>()),
      chan(std::make_unique<channel_state>()), ov(std::make_unique<overland_state>()),
      input(std::make_unique<input_state>()), forcing(std::make_unique<forcing_state>()),
      soil(std::make_unique<soil_state>()), snow(std::make_unique<snow_state>()),
      subsurface(std::make_unique<subsurface_state>()), quality(std::make_unique<quality_state>()),
      output(std::make_unique<output_state>()), calib(std::make_unique<calibration_state>()),
      balance(std::make_unique<balance_state>()), coupling(std::make_unique<coupling_record>()) {
    // The steps hand the clocks they wake or put to sleep to the scheduler's rules.
    scheduler_install();
}

// The body runs before the members are destroyed, so every state still exists while the lists are
// emptied; the unique_ptr members then free the states in reverse declaration order.
main_var_struct::~main_var_struct() {
    // The states free what they hold with their members. What ends here are the process-wide
    // lists that the run's readers fill.
    tsDestroyTheList();
    elDestroyTheList();
    pmDestroyLists();
    wlDestroyWellList();
    rpDestroyReplaceSet();
}
