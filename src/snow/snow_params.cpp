#include "snow/snow_params.h"

#include <cstdio>
#include <cstring>

#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "snow/snow_messages.h"
#include "snow/snow_state.h"

namespace {

// The eight per-cell parameters in the band file's column order, with their card, its flag
// and the default.
struct band_param {
    fixed_array_1d<double> snow_state::*array;
    const char* name;
    int input_state::*given;
    double dunveloptions::*value;
    double fallback;
};

constexpr band_param kParams[] = {
    {&snow_state::MF_Min, "MF_Min", &input_state::nwsrfs_mf_min, &dunveloptions::nwsrfs_mf_min,
     0.0},
    {&snow_state::MF_Max, "MF_Max", &input_state::nwsrfs_mf_max, &dunveloptions::nwsrfs_mf_max,
     1.2},
    {&snow_state::SCF, "SCF", &input_state::nwsrfs_scf, &dunveloptions::nwsrfs_scf, 1.0},
    {&snow_state::fr_use, "fr_use", &input_state::nwsrfs_fr_use, &dunveloptions::nwsrfs_fr_use,
     0.0},
    {&snow_state::TIPM, "TIPM", &input_state::nwsrfs_tipm, &dunveloptions::nwsrfs_tipm, 0.2},
    {&snow_state::NMF, "NMF", &input_state::nwsrfs_nmf, &dunveloptions::nwsrfs_nmf, 0.2},
    {&snow_state::fua, "fua", &input_state::nwsrfs_fua, &dunveloptions::nwsrfs_fua, 0.18},
    {&snow_state::PLWHC, "PLWHC", &input_state::nwsrfs_plwhc, &dunveloptions::nwsrfs_plwhc, 0.05},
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

void stop_run() {
    raise_stop();
}

// One white-space separated word of the band file; empty at the end of the file.
void next_word(std::FILE* fp, char (&word)[256]) {
    word[0] = '\0';
    if (std::fscanf(fp, "%255s", word) != 1) word[0] = '\0';
}

// Temperature-index and energy-balance models that cannot run together: the message and the
// stop (true), or false.
bool contradictory_models(main_var_struct* var) {
    const input_state& in = *var->input;
    if (in.eb_snow == 1) {
        const char* other = in.nwsrfs_snow         ? "NWSRFS_SNOW"
                            : in.nwsrfs_snow_w_rad ? "NWSRFS_SNOW_W_RAD"
                            : in.hy_snow           ? "HY_SNOW"
                                                   : nullptr;
        if (other != nullptr) {
            std::printf(snow_msg::kEbWithTempIndex, other);
            stop_run();
            return true;
        }
    }
    if ((in.nwsrfs_snow || in.nwsrfs_snow_w_rad) && in.hy_snow) {
        std::fputs(snow_msg::kTempIndexAndHybrid, stdout);
        stop_run();
        return true;
    }
    return false;
}

// The band rows over the cells' parameters; false when the file is not laid out as it must be
// (its messages printed).
bool read_bands(main_var_struct* var, std::FILE* fp, const char* name) {
    bool failed = false;
    char word[256];
    int bands = 0;
    next_word(fp, word);
    if (std::strcmp(word, "Number_Bands:") != 0) {
        std::printf(snow_msg::kBandFileBad, name);
        failed = true;
    } else if (std::fscanf(fp, "%d", &bands) != 1) {
        bands = 0;
    }
    next_word(fp, word);
    for (int k = 0; k < 10; ++k) {
        if (std::strcmp(word, kHeader[k]) != 0) {
            std::printf(snow_msg::kBandFileBad, name);
            failed = true;
        }
        if (k < 9) next_word(fp, word);
    }
    if (failed) return false;

    snow_state& s = *var->snow;
    for (int b = 0; b < bands; ++b) {
        double row[10];
        int got = 0;
        for (int k = 0; k < 10; ++k)
            got += std::fscanf(fp, "%lf", &row[k]) == 1;
        // A row cut short by the end of the file is not applied (nor is any after it).
        if (got != 10) break;
        for (int i = 1; i <= var->num_cells; ++i) {
            if (!(var->elev[i] > row[0] && var->elev[i] < row[1])) continue;
            for (int p = 0; p < 8; ++p)
                if ((*var->input).*kParams[p].given != 1) (s.*kParams[p].array)[i] = row[2 + p];
        }
    }
    return true;
}

} // namespace

void Read_NWSRFS_Model(main_var_struct* var) {
    const dunveloptions& o = *var->options;
    input_state& in = *var->input;
    snow_state& s = *var->snow;
    s.snow_base_temp = in.snow_temp_base == 1 ? o.snow_temp_base : 0.0;
    var->forcing->pxtemp = in.snow_pxtemp == 1 ? o.snow_pxtemp : 0.0;
    if (var->long_term != 1) return;
    if (contradictory_models(var)) return;
    const int n = var->num_cells;

    if (in.eb_snow == 1) {
        for (int i = 1; i <= n; ++i)
            s.SCF[i] = in.nwsrfs_scf == 1 ? o.nwsrfs_scf : 1.0;
        return;
    }
    for (const band_param& p : kParams)
        (s.*p.array).alloc_once(n, p.name);
    s.mf_constant = o.nwsrfs_mf_constant;
    for (const band_param& p : kParams) {
        const double v = in.*p.given == 1 ? o.*p.value : p.fallback;
        for (int i = 1; i <= n; ++i)
            (s.*p.array)[i] = v;
    }
    if (in.nwsrfs_elev_snow != 1) return;

    const char* name = in.nwsrfs_elev_snow_file;
    if (!s.nwsrfs_elev_snow_fp.open(name, "r")) {
        std::printf(snow_msg::kBandFileNoOpen, name);
        stop_run();
        return;
    }
    const bool read = read_bands(var, s.nwsrfs_elev_snow_fp.get_fp(), name);
    s.nwsrfs_elev_snow_fp.close();
    if (read) return;
    std::printf(snow_msg::kBandFileBadEnd, name);
    std::fputs(snow_msg::kBandFileFormat, stdout);
    stop_run();
}

void Setup_NWSRFS_Ret(main_var_struct* var) {
    var->snow->S2.alloc_once(var->num_cells, "S2");
    for (int i = 1; i <= var->num_cells; ++i)
        var->snow->S2[i] = 0.0;
}

void Setup_Snow_Variables(main_var_struct*) {}
