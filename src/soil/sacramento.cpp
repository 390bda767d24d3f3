/*
 * Reads the Sacramento soil-moisture-accounting parameters of one lumped set of stores from a card
 * file, checks them and turns them into millimetres, then steps those stores each time their clock
 * is due. Read_Sacramento opens the file and calls read_sacramento_params, which fills
 * soil.sac_params and derives pbase. It then optionally builds topo_dex, records the start
 * contents and zeroes the running totals before starting the channel inflow. mainloop_sac_sma
 * turns the infiltration gained since its last run into millimetres, passes it to sac_sma, which
 * moves water among the five stores and returns actual evapotranspiration and outflow, and hands
 * the outflow to the channel. sac_storage_vol and sac_run_totals turn millimetre depths into
 * volumes with the watershed area.
 */
#include "soil/sacramento.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "channel/channel_view.h"
#include "channel/lateral_inflow.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/card_file.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "soil/upslope.h"

namespace {

// kNumBasinsCard, kBasinCard and kSavedCard are indices into kCards, and kUnknownCard is one past
// its last entry.
constexpr const char* kHeader = "KORVE_SACRAMENTO";
constexpr int kUnknownCard = 20;
constexpr int kNumBasinsCard = 17;
constexpr int kBasinCard = 18;
constexpr int kSavedCard = 19;
// Values that must each occur once: cards 1-16 and `saved`.
constexpr int kValueCount = 17;
// Index 0 is the header card, 1-16 follow the member order in field(), and 17-19 are num_basins,
// basin and saved.
constexpr const char* kCards[] = {"korve_sacramento",
                                  "uztwm",
                                  "uzfwm",
                                  "uzk",
                                  "zperc",
                                  "rexp",
                                  "lztwm",
                                  "lzfsm",
                                  "lzfpm",
                                  "lzsk",
                                  "lzpk",
                                  "pfree",
                                  "uztwc",
                                  "uzfwc",
                                  "lztwc",
                                  "lzfsc",
                                  "lzfpc",
                                  "num_basins",
                                  "basin",
                                  "saved"};
// Start fractions above this are taken as nearly full, below 0 as nearly empty.
constexpr double kFullFraction = 0.99;
constexpr double kEmptyFraction = 0.01;
constexpr double kHighRate = 0.5;
constexpr double kLowRate = 0.05;
// Upper free water plus excess per sub-step, mm: the sub-step count grows with it.
constexpr double kSubStepDepth = 5.0;
constexpr double kSubStepBias = 1.00001;
// Upper free water plus input below this (mm) does not percolate in a sub-step.
constexpr double kNoPercolation = 0.01;
constexpr double kMmPerCm = 10.0;
constexpr double kMmPerM = 1000.0;
// m2 x mm / (s per hour x mm per m) gives m3/s.
constexpr double kCmsDivisor = 3600.0 * 1000.0;

// Maps a card number to its member: cards 1-16 and saved (19) have one, while 0, num_basins and
// basin give null. Callers dereference the result only for 1-16 and 19.
double* field(fland_params* r, int card) {
    double* const f[] = {nullptr,   &r->uztwm, &r->uzfwm, &r->uzk,   &r->zperc, &r->rexp,
                         &r->lztwm, &r->lzfsm, &r->lzfpm, &r->lzsk,  &r->lzpk,  &r->pfree,
                         &r->uztwc, &r->uzfwc, &r->lztwc, &r->lzfsc, &r->lzfpc};
    return card >= 1 && card <= 16 ? f[card] : (card == kSavedCard ? &r->saved : nullptr);
}

// The cards whose values must each be given once.
const std::vector<int>& value_cards() {
    // Built once on first use, in the order 1..16 then saved; used only to name the cards still
    // missing in the error text.
    static const std::vector<int> cards = [] {
        std::vector<int> c;
        for (int card = 1; card <= 16; ++card)
            c.push_back(card);
        c.push_back(kSavedCard);
        return c;
    }();
    return cards;
}

void warn_changed(const char* key) {
    std::fprintf(stderr, soil_msg::kSacChanged, key);
}

// Keeps a rate within 0..1: above 1 half drains, below 0 a twentieth.
void bound_rate(double& v, const char* key) {
    if (v > 1.0) {
        v = kHighRate;
        warn_changed(key);
    }
    if (v < 0.0) {
        v = kLowRate;
        warn_changed(key);
    }
}

} // namespace

int dqGetSACCard(da_line& line) {
    return card_number(line, kCards, kUnknownCard);
}

// Returns 1 with rec filled and checked, or 0 after raising ERR_STOP. num_basins is stored, a
// basin card is parsed but its value dropped, and every other card writes its member through
// field().
int read_sacramento_params(gFILE& file, const char* name, int* num_basins, fland_params* rec) {
    card_twice twice;
    card_progress progress;
    const card_read r = read_card_values(
        file, kHeader, kCards, kUnknownCard, kValueCount,
        [&](int card, da_line& line, const read_place& at) {
            if (card == kNumBasinsCard || card == kBasinCard) {
                int n = 0;
                if (!read_checked_int(line, at, kCards[card], &n)) return card_take::bad_value;
                if (card == kNumBasinsCard) *num_basins = n;
                return card_take::skipped;
            }
            double v = 0.0;
            if (!read_checked_double(line, at, kCards[card], &v)) return card_take::bad_value;
            *field(rec, card) = v;
            return card_take::value;
        },
        &twice, &progress);
    // Returns 0 here with no message of its own.
    if (r == card_read::bad_value) return 0;
    if (r != card_read::ok) {
        const std::string lack =
            card_file_lack(r, file.get_file_name(), kHeader, kCards, value_cards(), progress);
        if (r == card_read::early_end) {
            raise_error(ERR_STOP, std::string(soil_msg::kSacEarlyEnd) + lack);
            return 0;
        }
        // An early end gets its own message; a bad header adds the list of missing cards, and a
        // duplicate adds the file, the card and both line numbers.
        std::string text = r == card_read::bad_header  ? soil_msg::kSacHeader
                           : r == card_read::duplicate ? soil_msg::kSacDuplicate
                                                       : "";
        text += soil_msg::kSacTerminated;
        if (r == card_read::duplicate)
            text += err_format(soil_msg::kCardTwice, file.get_file_name().c_str(),
                               kCards[twice.card], twice.first_line, twice.second_line);
        if (r == card_read::bad_header) text += lack;
        raise_error(ERR_STOP, text, err_outlet::error_stream);
        return 0;
    }
    // These capacities are the divisors in sac_sma. Writing the test as !(x > 0) rejects NaN as
    // well as zero and negatives.
    const int capacities[] = {1, 2, 6, 7, 8};
    for (int c : capacities)
        if (!(*field(rec, c) > 0.0)) {
            raise_error(ERR_STOP, soil_msg::kSacCapacity, kCards[c], name);
            return 0;
        }
    // Start contents are given as fractions of their capacities (cards 12-16 of 1, 2, 6, 7, 8).
    const int contents[] = {12, 13, 14, 15, 16};
    // Both clamps run before scaling, so a fraction of 1.4 becomes 0.99 and one of -0.2 becomes
    // 0.01.
    for (int i = 0; i < 5; ++i) {
        double& f = *field(rec, contents[i]);
        if (f > 1.0) {
            f = kFullFraction;
            warn_changed(kCards[contents[i]]);
        }
    }
    for (int i = 0; i < 5; ++i) {
        double& f = *field(rec, contents[i]);
        if (f < 0.0) {
            f = kEmptyFraction;
            warn_changed(kCards[contents[i]]);
        }
    }
    // Pairs each content with its capacity by position: a uztwc of 0.5 with uztwm 50 becomes 25
    // mm.
    for (int i = 0; i < 5; ++i)
        *field(rec, contents[i]) *= *field(rec, capacities[i]);
    bound_rate(rec->uzk, "uzk");
    bound_rate(rec->lzsk, "lzsk");
    bound_rate(rec->lzpk, "lzpk");
    // saved is compared with lzfpc after lzfpc has been scaled to mm.
    if (rec->saved > rec->lzfpc) {
        rec->saved = rec->lzfpc;
        warn_changed("saved");
    }
    // The lower zone's drainage per step with both free stores full. With lzsk 0.05, lzfsm 20,
    // lzpk 0.01 and lzfpm 100 this gives 1 + 1 = 2 mm.
    rec->pbase = rec->lzsk * rec->lzfsm + rec->lzpk * rec->lzfpm;
    return 1;
}

// Rows and columns run from 1 and topo_dex is indexed by the mask value, so unmasked cells all
// write slot 0. Only masked cells are checked for a negative index. Returns 1, or 0 after
// ERR_STOP.
int calc_topo_dex(const double* elev, int* const* mask, double* topo_dex, int rows, int cols,
                  double gridsize) {
    upslope_grids g;
    if (upslope_accumulate(elev, mask, rows, cols, gridsize, true, g) < 0) {
        raise_error(ERR_STOP, err_outlet::error_stream, "%s", soil_msg::kTopoPasses);
        return 0;
    }
    bool negative = false;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            topo_dex[mask[r][c]] = g.t(r, c);
            if (mask[r][c] != 0 && g.t(r, c) < 0.0) negative = true;
        }
    if (negative) {
        raise_error(ERR_STOP, err_outlet::error_stream, "%s", soil_msg::kTopoNegative);
        return 0;
    }
    return 1;
}

// The bias makes the truncation round up and gives at least one step: 12 mm gives 12/5 + 1.00001 =
// 3.4 and so 3 sub-steps, and 0 mm gives 1.
int sac_sub_steps(double depth) {
    return static_cast<int>(depth / kSubStepDepth + kSubStepBias);
}

// One step of the stores. P is the input in mm. *ET holds the demand on entry and the actual loss
// on return. *deep is always set to 0, and outflow, the stores and total_residual are updated in
// rec.
void sac_sma(double P, fland_params* rec, double* ET, double* deep) {
    fland_params& s = *rec;
    double c1 = s.uztwc, c2 = s.uzfwc, c3 = s.lztwc, c4 = s.lzfsc, c5 = s.lzfpc;
    const double s0 = c1 + c2 + c3 + c4 + c5;
    const double demand = *ET;

    // Evapotranspiration comes from the upper tension store, the rest from the free store.
    double e1 = demand * c1 / s.uztwm;
    double e2 = 0.0;
    c1 -= e1;
    if (c1 < 0.0) {
        e1 = s.uztwc;
        c1 = 0.0;
        const double rest = demand - e1;
        if (c2 >= rest) {
            e2 = rest;
            c2 -= rest;
        } else {
            e2 = c2;
            c2 = 0.0;
        }
    }
    // Tension water draws free water up to the same relative fill.
    if (c1 / s.uztwm < c2 / s.uzfwm) {
        const double u = (c1 + c2) / (s.uztwm + s.uzfwm);
        c1 = s.uztwm * u;
        c2 = s.uzfwm * u;
    }
    // The lower tension store is resupplied from free water above the saved depth.
    const double rl = (c5 + c4 + c3 - s.saved) / (s.lzfpm + s.lzfsm + s.lztwm - s.saved);
    if (c3 / s.lztwm < rl) {
        const double x = (rl - c3 / s.lztwm) * s.lztwm;
        c3 += x;
        c4 -= x;
        if (c4 < 0.0) {
            c5 += c4;
            c4 = 0.0;
        }
    }
    // Rain first fills the tension deficit. Only the excess twx enters the sub-step loop, spread
    // evenly over the sub-steps.
    double twx = P - (s.uztwm - c1);
    if (twx < 0.0) {
        c1 += P;
        twx = 0.0;
    } else {
        c1 = s.uztwm;
    }

    const int n = sac_sub_steps(c2 + twx);
    const double dinc = 1.0 / n;
    const double pinc = twx * dinc;
    double duz = s.uzk, dlzs = s.lzsk, dlzp = s.lzpk;
    if (n > 1) {
        // Rewrites each rate so that n sub-steps drain the same fraction as one whole step: uzk
        // 0.3 over 2 sub-steps gives 1 - sqrt(0.7), about 0.163.
        duz = 1.0 - std::pow(1.0 - s.uzk, dinc);
        dlzs = 1.0 - std::pow(1.0 - s.lzsk, dinc);
        dlzp = 1.0 - std::pow(1.0 - s.lzpk, dinc);
    }
    const double lz_capacity = s.lzfpm + s.lzfsm + s.lztwm;
    double sur = 0.0, sif = 0.0, bf = 0.0;
    for (int i = 0; i < n; ++i) {
        // Baseflow leaves the two lower free stores before anything percolates into them in this
        // sub-step.
        bf += c5 * dlzp + c4 * dlzs;
        c5 *= 1.0 - dlzp;
        c4 *= 1.0 - dlzs;
        // Almost empty free water plus input stays put: no baseflow change is skipped, but
        // percolation, interflow and runoff are.
        if (pinc + c2 <= kNoPercolation) {
            c2 += pinc;
            continue;
        }
        // The lower zone's deficit as a fraction from 0 to 1. Percolation rises from pbase by
        // zperc times this raised to rexp, scaled by the upper free fill.
        const double defr = ((s.lzfpm - c5) + (s.lzfsm - c4) + (s.lztwm - c3)) / lz_capacity;
        double perc = s.pbase * dinc * c2 / s.uzfwm * (1.0 + s.zperc * std::pow(defr, s.rexp));
        if (perc > c2) perc = c2;
        c2 -= perc;
        // Percolation is cut so the lower zone stays within its total capacity, and the surplus
        // goes back to upper free water.
        const double check = c3 + c4 + c5 + perc - lz_capacity;
        if (check > 0.0) {
            perc -= check;
            c2 += check;
        }
        sif += duz * c2;
        c2 -= duz * c2;

        // pfree of the percolation goes straight to the free stores. The rest fills lower tension
        // water, and whatever overflows it joins the free part.
        const double perct = perc * (1.0 - s.pfree);
        double excess = 0.0;
        if (s.lztwm - c3 >= perct) {
            c3 += perct;
        } else {
            excess = perct - (s.lztwm - c3);
            c3 = s.lztwm;
        }
        const double percf = perc * s.pfree + excess;
        if (percf > 0.0) {
            // The primary store's share grows with its relative room: with lzfpm 100, lzfsm 20 and
            // both half full, hpl is 0.833, room 1, and fracp 0.833.
            const double hpl = s.lzfpm / (s.lzfpm + s.lzfsm);
            const double rp = c5 / s.lzfpm;
            const double rs = c4 / s.lzfsm;
            const double room = (1.0 - rp) + (1.0 - rs);
            // With both free stores full the split is 0/0: the primary store takes it all.
            const double fracp = room != 0.0 ? (1.0 - rp) * 2.0 * hpl / room : 1.0;
            double percs = percf * (1.0 - fracp);
            c4 += percs;
            if (c4 > s.lzfsm) {
                percs -= c4 - s.lzfsm;
                c4 = s.lzfsm;
            }
            // The primary store also takes what the supplementary store could not hold. It has no
            // cap of its own here.
            c5 += percf - percs;
        }
        // Input joins upper free water after percolation, and whatever exceeds uzfwm becomes
        // surface runoff.
        if (pinc > 0.0) {
            if (s.uzfwm - c2 > pinc) {
                c2 += pinc;
            } else {
                sur += pinc - (s.uzfwm - c2);
                c2 = s.uzfwm;
            }
        }
    }
    s.uztwc = c1;
    s.uzfwc = c2;
    s.lztwc = c3;
    s.lzfsc = c4;
    s.lzfpc = c5;
    s.outflow = sur + sif + bf;
    *ET = e1 + e2;
    *deep = 0.0;
    // Storage change plus input minus evapotranspiration and outflow accumulates across steps. It
    // stays at zero while the step balances.
    s.total_residual += (s0 - (c1 + c2 + c3 + c4 + c5)) + P - (e1 + e2) - s.outflow;
}

// Does nothing unless the Sacramento option is on. A failed open, read or topographic index
// returns early, before sac_chan_topo is allocated and the totals are reset.
void Read_Sacramento(main_var_struct* var) {
    if (!var->soil_opts->sacramento) return;
    soil_state& soil = *var->soil;
    soil.sac_params = fland_params{};
    gFILE& fp = var->soil->sacramento_fp;
    if (!open_basin_card_file(var, "SACRAMENTO", fp, var->soil->sacramento_file,
                              soil_msg::kSacOpen))
        return;
    const int ok = read_sacramento_params(fp, var->soil->sacramento_file.c_str(), &soil.num_basins,
                                          &soil.sac_params);
    fp.close();
    if (!ok) return;
    if (var->soil->topo_index) {
        soil.topo_dex.alloc(var->num_cells, "topo_dex");
        if (!calc_topo_dex(var->elev, var->mask, soil.topo_dex, var->rows, var->cols,
                           var->gridsize))
            return;
    }
    soil.sac_chan_topo.alloc(var->num_cells, "sac_chan_topo");
    fland_params& s = soil.sac_params;
    s.total_residual = 0.0;
    // The start contents in mm, kept for sac_run_totals.
    soil.sac_init_uztwc = s.uztwc;
    soil.sac_init_uzfwc = s.uzfwc;
    soil.sac_init_lztwc = s.lztwc;
    soil.sac_init_lzfpc = s.lzfpc;
    soil.sac_init_lzfsc = s.lzfsc;
    soil.sac_step_count = 0;
    soil.sac_infil_depth = soil.sac_infil_depth_last = 0.0;
    soil.sac_init_storage_mm = soil.sac_vol_init_mm = soil.sac_rain_mm = soil.sac_vol_precip_mm =
        soil.sac_pet_mm = soil.sac_aet_mm = soil.sac_vol_et_mm = soil.sac_outflow_mm =
            soil.sac_deep_recharge_mm = soil.sac_outflow_vol = 0.0;
    chan_sac_inflow_start(var);
    // A notice for long-term runs in which neither Richards infiltration nor soil moisture
    // accounting is on.
    if (var->long_term && !input_view(var)->inf_richards && !input_view(var)->sm_accounting)
        std::printf("%s", soil_msg::kSacNoDemand);
}

// Runs only when sac_clock is due; the clock is marked as run before the stores are stepped.
void mainloop_sac_sma(main_var_struct* var) {
    if (!var->soil_opts->sacramento || !var->soil->sac_clock.due(var->now, var->time_tol)) return;
    soil_state& soil = *var->soil;
    const double W = input_view(var)->watershed_area;
    ++soil.sac_step_count;
    fland_params& s = soil.sac_params;
    // The storage on the first due step is the start storage for the run's balance.
    if (soil.sac_step_count == 1) {
        soil.sac_init_storage_mm = soil.sac_vol_init_mm =
            s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc;
        soil.sac_infil_depth_last = 0.0;
    }
    soil.sac_clock.ran(var->now);
    // aet_rate is multiplied by 10 to give mm. sac_sma then overwrites sac_et_mm with the actual
    // loss.
    soil.sac_et_mm = kMmPerCm * soil.aet_rate;
    // sac_infil_depth is cumulative, so the change since the last step, divided by num_cells and
    // converted from m, is this step's average input in mm.
    soil.sac_infil_mm =
        kMmPerM * (soil.sac_infil_depth - soil.sac_infil_depth_last) / var->num_cells;
    soil.sac_rain_mm += soil.sac_infil_mm;
    soil.sac_vol_precip_mm += soil.sac_infil_mm;
    var->soil->event_sac_infil_vol += W * soil.sac_infil_mm / kMmPerM;
    soil.sac_pet_mm += soil.sac_et_mm;

    sac_sma(soil.sac_infil_mm, &s, &soil.sac_et_mm, &soil.sac_deep_recharge);

    var->soil->sac_et_vol += W * soil.sac_et_mm / kMmPerM;
    soil.sac_aet_mm += soil.sac_et_mm;
    soil.sac_vol_et_mm += soil.sac_et_mm;
    soil.sac_outflow_mm += s.outflow;
    soil.sac_deep_recharge_mm += soil.sac_deep_recharge;
    // W m2 times mm over 1000 gives m3, and dividing by 3600 spreads it over an hour: 1 mm on 1e6
    // m2 gives about 0.278 m3/s.
    chan_sac_inflow_stage(var, W * s.outflow / kCmsDivisor, var->now, soil.sac_clock.dt);
    var->soil->event_sac_baseflow_vol += W * s.outflow / kMmPerM;
    soil.sac_outflow_vol += W * s.outflow / kMmPerM;
    // Has to follow the step, so the next difference counts only new infiltration.
    soil.sac_infil_depth_last = soil.sac_infil_depth;
}

// Store contents as a volume in m3 plus the water still in transit in the channel handover.
double sac_storage_vol(const main_var_struct* var) {
    const fland_params& s = var->soil->sac_params;
    return (s.uzfwc + s.uztwc + s.lztwc + s.lzfsc + s.lzfpc) * input_view(var)->watershed_area /
               kMmPerM +
           chan_view(var)->sac_handover.in_transit();
}

// The start volume counts the two tension stores as soil and the three free stores, upper free
// water included, as groundwater.
void sac_run_totals(main_var_struct* var) {
    soil_state& soil = *var->soil;
    const double W = input_view(var)->watershed_area;
    soil.sac_run_init_soil_vol = (soil.sac_init_lztwc + soil.sac_init_uztwc) * W / kMmPerM;
    soil.sac_run_init_gw_vol =
        (soil.sac_init_lzfsc + soil.sac_init_uzfwc + soil.sac_init_lzfpc) * W / kMmPerM;
    soil.sac_tot_evap_vol = W * soil.sac_aet_mm / kMmPerM;
}
