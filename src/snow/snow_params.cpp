/*
 * Sets up the temperature-index snow model of long-term runs. Read_NWSRFS_Model sets the base and
 * rain/snow temperatures in every run, then stops on contradictory melt models. It gives the eight
 * per-cell parameters their card value or default. The elevation-band file then overwrites cells
 * inside a band for each parameter whose card was not given. kParams ties each parameter's array,
 * card flag, card value and default together through member pointers, so every loop treats all
 * eight alike. The remaining functions zero the retention store, restore SNAP defaults and clear
 * one cell's snow start state.
 */
#include "snow/snow_params.h"

#include <climits>
#include <cstdio>
#include <string>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "snow/snow_event.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"

namespace {

// The eight per-cell parameters in the band file's column order, with their card, its flag
// and the default.
struct band_param {
    // Member pointers let one table address var->snow, var->snow->sw and var->snow_opts alike.
    fixed_array_1d<double> snow_state::*array;
    const char* name;
    int snow_switches::*given;
    double snow_options::*value;
    double fallback;
};

// The order must match the band file's columns after the two elevations, because read_bands writes
// row[2 + p] into kParams[p]. Reordering either one mixes up the parameters.
constexpr band_param kParams[] = {
    {&snow_state::MF_Min, "MF_Min", &snow_switches::nwsrfs_mf_min, &snow_options::nwsrfs_mf_min,
     0.0},
    {&snow_state::MF_Max, "MF_Max", &snow_switches::nwsrfs_mf_max, &snow_options::nwsrfs_mf_max,
     1.2},
    {&snow_state::SCF, "SCF", &snow_switches::nwsrfs_scf, &snow_options::nwsrfs_scf, 1.0},
    {&snow_state::fr_use, "fr_use", &snow_switches::nwsrfs_fr_use, &snow_options::nwsrfs_fr_use,
     0.0},
    {&snow_state::TIPM, "TIPM", &snow_switches::nwsrfs_tipm, &snow_options::nwsrfs_tipm, 0.2},
    {&snow_state::NMF, "NMF", &snow_switches::nwsrfs_nmf, &snow_options::nwsrfs_nmf, 0.2},
    {&snow_state::fua, "fua", &snow_switches::nwsrfs_fua, &snow_options::nwsrfs_fua, 0.18},
    {&snow_state::PLWHC, "PLWHC", &snow_switches::nwsrfs_plwhc, &snow_options::nwsrfs_plwhc, 0.05},
};

constexpr const char* kHeader[10] = {"Lower_Elevation",
                                     "Upper_Elevation",
                                     "MF_Min",
                                     "MF_Max",
                                     "SCF",
                                     "FR_USE",
                                     "TIPM",
                                     "NMF",
                                     "FUA",
                                     "PLWHC"};

// The bounds of the band file's columns: the melt factors and the catch correction scale
// water (SCF is a factor, not a share), FR_USE, TIPM and PLWHC are fractions; the elevations
// and FUA take any value.
constexpr phys_bound kNonNegative = phys_bound::non_negative, kFraction = phys_bound::fraction;
// Indexed like kHeader; a null entry means the column is not bound-checked.
constexpr const phys_bound* kBandBounds[10] = {
    nullptr,    nullptr,    &kNonNegative, &kNonNegative, &kNonNegative,
    &kFraction, &kFraction, &kNonNegative, nullptr,       &kFraction};

// Raises ERR_STOP and returns, so each caller must still return by itself.
template <class... A> void stop_run(const char* format, A... a) {
    raise_error(ERR_STOP, err_format(format, a...));
}

// Temperature-index and energy-balance models that cannot run together: the message and the
// stop (true), or false.
bool contradictory_models(main_var_struct* var) {
    const snow_switches& in = var->snow->sw;
    if (in.eb_snow == 1) {
        // Only the first set switch in this order is named, even when several are set.
        const char* other = in.nwsrfs_snow         ? "NWSRFS_SNOW"
                            : in.nwsrfs_snow_w_rad ? "NWSRFS_SNOW_W_RAD"
                            : in.hy_snow           ? "HY_SNOW"
                                                   : nullptr;
        if (other != nullptr) {
            stop_run(snow_msg::kEbWithTempIndex, other);
            return true;
        }
    }
    // Checked with or without EB_SNOW.
    if ((in.nwsrfs_snow || in.nwsrfs_snow_w_rad) && in.hy_snow) {
        stop_run("%s", snow_msg::kTempIndexAndHybrid);
        return true;
    }
    return false;
}

enum class band_read { done, bad_layout, bad_value };

// The band rows over the cells' parameters: bad_layout when the file is not laid out as it
// must be (its messages printed), bad_value after the Error line of a count or value that is
// not a number the rows can use (the run stopped).
band_read read_bands(main_var_struct* var, std::FILE* fp, const char* name) {
    bool failed = false;
    word_stream in(fp);
    int bands = 0;
    // A wrong layout does not return at once. Every mismatched word is reported before bad_layout
    // is returned, and without "Number_Bands:" the band count stays 0.
    std::string_view word = in.next();
    if (word != "Number_Bands:") {
        std::printf(snow_msg::kBandFileBad, name);
        failed = true;
    } else {
        // Every band is a row of the file: the count is a whole number of 0 or more, and the
        // rows it promises must be there.
        word = in.next();
        // A count that is not a whole number in 0..INT_MAX returns at once, before the header is
        // checked.
        if (!checked_int_word(word, in.place(name), "band count", &bands, 0, INT_MAX))
            return band_read::bad_value;
    }
    word = in.next();
    for (int k = 0; k < 10; ++k) {
        if (word != kHeader[k]) {
            std::printf(snow_msg::kBandFileBad, name);
            failed = true;
        }
        // The first header word was read above, so a word is fetched only for the next nine. This
        // leaves the stream at band 1's first number.
        if (k < 9) word = in.next();
    }
    // No cell is written when the layout is wrong.
    if (failed) return band_read::bad_layout;

    snow_state& s = *var->snow;
    // With zero bands, every cell keeps its card value or default.
    for (int b = 1; b <= bands; ++b) {
        double row[10];
        for (int k = 0; k < 10; ++k) {
            word = in.next();
            const read_place at = in.place(name);
            const std::string what = std::string(kHeader[k]) + " of band " + std::to_string(b);
            // A bad value returns in the middle of the file, and cells already set by earlier
            // bands keep those values.
            if (!checked_double_word(word, at, what.c_str(), &row[k]) ||
                (kBandBounds[k] != nullptr &&
                 !check_bound(row[k], *kBandBounds[k], at, what.c_str())))
                return band_read::bad_value;
            // Checked once both elevations are read: the lower must lie below the upper.
            if (k == 1 && !check_below(row[0], row[1], place_text(at),
                                       ("Lower_Elevation of band " + std::to_string(b)).c_str(),
                                       "Upper_Elevation"))
                return band_read::bad_value;
        }
        for (int i = 1; i <= var->num_cells; ++i) {
            // Both bounds are strict. With bands 0–1000 and 1000–2000, a cell at exactly 1000
            // matches neither and keeps its card value or default.
            if (!(var->elev[i] > row[0] && var->elev[i] < row[1])) continue;
            for (int p = 0; p < 8; ++p)
                if (var->snow->sw.*kParams[p].given != 1) (s.*kParams[p].array)[i] = row[2 + p];
        }
    }
    return band_read::done;
}

} // namespace

void Read_NWSRFS_Model(main_var_struct* var) {
    const snow_options& o = *var->snow_opts;
    const snow_switches& in = var->snow->sw;
    snow_state& s = *var->snow;
    // Set in every run, before the long-term check.
    s.snow_base_temp = in.snow_temp_base == 1 ? o.snow_temp_base : 0.0;
    s.pxtemp = in.snow_pxtemp == 1 ? o.snow_pxtemp : 0.0;
    // Event runs stop here, with the parameter arrays left unallocated.
    if (var->long_term != 1) return;
    if (contradictory_models(var)) return;
    const int n = var->num_cells;

    // With EB_SNOW only SCF is written (the card value or 1.0), and the band file is never read.
    if (in.eb_snow == 1) {
        for (int i = 1; i <= n; ++i)
            s.SCF[i] = in.nwsrfs_scf == 1 ? o.nwsrfs_scf : 1.0;
        return;
    }
    for (const band_param& p : kParams)
        (s.*p.array).alloc_once(n, p.name);
    s.mf_constant = o.nwsrfs_mf_constant;
    for (const band_param& p : kParams) {
        // For example, without the NWSRFS_TIPM card every cell's TIPM is 0.2.
        const double v = in.*p.given == 1 ? o.*p.value : p.fallback;
        for (int i = 1; i <= n; ++i)
            (s.*p.array)[i] = v;
    }
    if (in.nwsrfs_elev_snow != 1) return;

    const char* name = in.nwsrfs_elev_snow_file.c_str();
    if (!s.nwsrfs_elev_snow_fp.open(name, "r")) {
        stop_run(snow_msg::kBandFileNoOpen, name);
        return;
    }
    const band_read read = read_bands(var, s.nwsrfs_elev_snow_fp.get_fp(), name);
    // Closed before the result is looked at, so every path leaves the file shut.
    s.nwsrfs_elev_snow_fp.close();
    if (read == band_read::done) return;
    // bad_value has already raised its own error. Only bad_layout gets the file name and the
    // expected format.
    if (read == band_read::bad_value) return; // its Error line has stopped the run
    stop_run("%s%s", err_format(snow_msg::kBandFileBadEnd, name).c_str(),
             snow_msg::kBandFileFormat);
}

void Setup_NWSRFS_Ret(main_var_struct* var) {
    var->snow->S2.alloc_once(var->num_cells, "S2");
    for (int i = 1; i <= var->num_cells; ++i)
        var->snow->S2[i] = 0.0;
}

void Setup_Snow_Variables(main_var_struct*) {}

void snap_params_start(main_var_struct* var) {
    // Restores defaults 3 and 4, snap_param_10 and the time step to their initial values.
    // snap_param_9 and the other defaults keep whatever they hold.
    var->snow->snap_param_defaults[3] = 3.0;
    var->snow->snap_param_defaults[4] = 0.67;
    var->snow->snap_param_10 = 0.077;
    var->snow->snap_timestep = 3600;
}

void snow_cell_start(main_var_struct* var, int i) {
    snow_state& s = *var->snow;
    // Each array is touched only if it is allocated.
    if (s.sn_stat != nullptr) {
        for (int k = 1; k <= 23; ++k)
            s.sn_stat[i][k] = 0.0;
        // After all 23 elements are zeroed, elements 16 and 10 get their starting values.
        s.sn_stat[i][16] = 3.0;
        s.sn_stat[i][10] = 0.67;
    }
    if (s.snap_korve_params != nullptr) {
        for (int k = 1; k <= 7; ++k)
            s.snap_korve_params[i][k] = s.snap_param_defaults[k];
        // Elements 8 to 11 take the time step, snap_param_9, and snap_param_10 twice.
        s.snap_korve_params[i][8] = s.snap_timestep;
        s.snap_korve_params[i][9] = s.snap_param_9;
        s.snap_korve_params[i][10] = s.snap_param_10;
        s.snap_korve_params[i][11] = s.snap_param_10;
    }
    double* zeroed[] = {s.Snowpack_Temp, s.Snowpack_Density, s.Prev_Timestep_Temp, s.CFGI};
    for (double* a : zeroed)
        if (a != nullptr) a[i] = 0.0;
    // 51 waves of 5 values each; Melt_Waves below holds 6 waves of 3.
    if (s.wave != nullptr)
        for (int w = 1; w <= 51; ++w)
            for (int k = 1; k <= 5; ++k)
                s.wave[i][w][k] = 0.0;
    if (s.Melt_Waves != nullptr)
        for (int w = 1; w <= 6; ++w)
            for (int k = 1; k <= 3; ++k)
                s.Melt_Waves[i][w][k] = 0.0;
    // Without an INIT_SWE_DEPTH card the depths are cleared. Otherwise a cell with no SWE is left
    // untouched here.
    if (var->snow_opts->init_swe_depth < 1) {
        if (s.snowdepth != nullptr) s.snowdepth[i] = 0.0;
        if (s.snowdepth_m != nullptr) s.snowdepth_m[i] = 0.0;
    } else if (s.snowdepth != nullptr && s.snowdepth[i] > 0.0) {
        // A pack without a density has no depth after its first compaction.
        if (s.Snowpack_Density != nullptr) s.Snowpack_Density[i] = kInitialSnowDensity;
        // Only cells that start with SWE are marked to keep rain from soaking in.
        if (var->snow_opts->snow_no_infiltrate && s.snow_no_infil_cell != nullptr)
            s.snow_no_infil_cell[i] = 1;
    }
}
