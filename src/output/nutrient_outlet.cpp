/*
 * Opens the nutrient model's outlet files when nutrients are on. It opens the three total-channel
 * series whose switches are set first. Then, for each species flagged 1, it opens a .conc and a
 * .mass file built from that species' base name. Every failure ends the function before any later
 * file is opened.
 */
#include "output/nutrient_outlet.h"

#include <cstdio>
#include <string>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/nutrient_options.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"

namespace {

// Opens `name` for writing; a failure leaves code 4 with `role` and the name, and the run stops.
bool open_out(gFILE& fp, const std::string& name, const char* role) {
    if (fp.open(name, "w")) return true;
    errptr.name = role;
    errptr.file = name;
    raise_error(ERR_OPEN_FILE);
    return false;
}

} // namespace

void ntr_OpenNutrientHydOut(const main_var_struct* var) {
    const quality_options& o = *var->quality_opts;
    if (!o.nutrients) return;
    output_state& out = *var->output;
    struct total_file {
        int on;
        const char* file;
        gFILE& fp;
        const char* role;
    };
    // Each entry ties a switch, a file name, an output handle and an error role; a failed open
    // returns before any species file is tried.
    const total_file totals[] = {{o.total_chan_n, o.total_chan_n_file.c_str(), out.total_chan_n_fp,
                                  "output total channel nitrogen"},
                                 {o.total_chan_kn, o.total_chan_kn_file.c_str(),
                                  out.total_chan_kn_fp, "output total channel Kjeldahl nitrogen"},
                                 {o.total_chan_p, o.total_chan_p_file.c_str(), out.total_chan_p_fp,
                                  "output total channel phosphorus"}};
    for (const total_file& t : totals)
        if (t.on && !open_out(t.fp, t.file, t.role)) return;
    if (o.nutr == nullptr) return;
    const nutr_oh_output& oh = o.nutr->oh_output;
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        // Only species flagged exactly 1 get files; the name filled in by ntr_PrintName appears
        // only in the failure messages.
        if (oh.flag[k] != 1) continue;
        char name[40] = {};
        ntr_PrintName(name, k, 0);
        // Names are built whole, whatever the length of the card's argument.
        const std::string conc = std::string(oh.file[k]) + ".conc";
        // On failure the message is printed and open_out tries the same file again, so a second
        // failure raises code 4 with the role; the function then returns, leaving later species
        // unopened.
        if (!out.nutr_hyd_conc_fp[k].open(conc, "w")) {
            std::printf(output_msg::kNutrientConcOpen, name, conc.c_str());
            open_out(out.nutr_hyd_conc_fp[k], conc, "nutrient concentration");
            return;
        }
        const std::string mass = std::string(oh.file[k]) + ".mass";
        if (!out.nutr_hyd_mass_fp[k].open(mass, "w")) {
            std::printf(output_msg::kNutrientMassOpen, name, mass.c_str());
            open_out(out.nutr_hyd_mass_fp[k], mass, "nutrient mass");
            return;
        }
    }
}
