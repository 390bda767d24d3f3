/*
 * Writes the sediment part of the summary file: report_sediment_summaries for each event and
 * finish_sediment_summary once at the end of the run. Both write nothing when soil erosion is off
 * or the overland sediment state is null. Otherwise they print the per-class overland budget when
 * sed_scheme is 1. With channel routing and a channel sand state, they then fill a sed_budget with
 * either the event or the run figures and its label tables, print it through channel_budget, and
 * pass the lake figures to lake_block through a lake_summary. Only the end of the run also writes
 * the bed elevations file. All state is read through the views and never changed.
 */
#include "output/sed_summary.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "quality/quality_view.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

// The 1e-16 guard keeps an empty budget from dividing by zero. The result is negative when out
// exceeds in: in 10 and out 9.5 give 5 percent, while in 10 and out 11 give -10 percent.
double sed_budget_error(double in, double out) {
    return in > 1e-16 ? (in - out) / in * 100.0 : 0.0;
}

namespace {

// The figures and labels that make the event's and the run's budgets differ.
struct sed_budget {
    // True selects the lines printed only in the event report: the heading, the initial wash load
    // and the maximum wash-load rate.
    bool event;
    // channel sand
    double init_sand, sand_in, lake_sand, sand_out;
    // channel wash load
    double init_wash, wash_in, chan_to_lake, lake_to_chan, wash_out;
    // Each table holds five printf formats, and each format takes one double. Their order must
    // match the indices channel_budget uses, 0 to 4 as listed.
    const char* const* sand_labels; // initial, from overland, to lakes, outlet, final
    const char* const* wash_labels; // from overland, chan to lakes, lake to chan, outlet, final
};

// Entries 0 and 4 match kRunSand; only the "Event" and "Total" wording of the flow lines differs.
constexpr const char* kEventSand[] = {"Initial volume of sand in channels:        %16.8lf m3\n",
                                      "Event sand to chan from overland:          %16.8lf m3\n",
                                      "Event sand from chan to lakes:             %16.8lf m3\n",
                                      "Event sand outlet discharge:               %16.8lf m3\n",
                                      "Final sand in channels:                    %16.8lf m3\n"};
constexpr const char* kRunSand[] = {"Initial volume of sand in channels:        %16.8lf m3\n",
                                    "Total sand to chan from overland:          %16.8lf m3\n",
                                    "Total sand from chan to lakes:             %16.8lf m3\n",
                                    "Total sand outlet discharge:               %16.8lf m3\n",
                                    "Final sand in channels:                    %16.8lf m3\n"};
constexpr const char* kEventWash[] = {"Event wash-load to chan from overland:     %16.8lf m3\n",
                                      "Event wash-load from chan to lakes :       %16.8lf m3\n",
                                      "Event wash-load from lake to chan:         %16.8lf m3\n",
                                      "Event wash-load outlet discharge:          %16.8lf m3\n",
                                      "Final wash-load remaining in suspension:   %16.8lf m3\n"};
constexpr const char* kRunWash[] = {"Total wash-load to chan from overland:     %16.8lf m3\n",
                                    "Total wash-load from chan to lakes :       %16.8lf m3\n",
                                    "Total wash-load from lake to chan:         %16.8lf m3\n",
                                    "Total wash-load outlet discharge:          %16.8lf m3\n",
                                    "Final wash-load remaining in suspension:   %16.8lf m3\n"};

// Lakes count only when lakes are flagged and the lake-to-channel array exists. Every lake array
// read in this file is guarded by this test, directly or through `routed`.
bool channel_lakes(const main_var_struct* var) {
    return chan_view(var)->lakes_present != 0 && quality_view(var)->SS_vol_lake_to_chan != nullptr;
}

// Per-class overland budget; `event` picks the event report's superlink lines.
void overland_budget(const main_var_struct* var, const report_out& out, bool event) {
    const quality_state& q = *quality_view(var);
    const subsurface_state& sub = *subsurface_view(var);
    // When tot is null, every overland figure for the class is printed as 0.
    const double* const* tot = quality_view(var)->ov_sed->tot_sed;
    const bool routed = input_view(var)->chan_sed_routing != 0;
    const bool lakes = routed && channel_lakes(var);
    const bool sewer = var->subsurface_opts->storm_sewer != 0;
    out("Overland Sediment Summary\n");
    if (event) {
        out("Quantities, except for amounts to Superlinks, are running totals for simulation - "
            "NOT EVENT \n");
        out("Quantities for amount of sediment to superlink is for the single event\n");
    }
    // Sediment classes are 1-based and run to num_sed_classes inclusive; index 0 is not read here.
    for (long s = 1; s <= input_view(var)->sed_flags.num_sed_classes; ++s) {
        // The soil store's total is negated, so the eroded volume enters the budget as its input.
        const double eroded = tot != nullptr ? -tot[s][SED_STORE_SOIL] : 0.0;
        const double susp = tot != nullptr ? tot[s][SED_STORE_SUSPENDED] : 0.0;
        const double depo = tot != nullptr ? tot[s][SED_STORE_DEPOSITED] : 0.0;
        out("Total sediment %ld eroded from surface:        %16.8lf m3\n", s, eroded);
        out("Total sediment %ld deposited on surface:       %16.8lf m3\n", s, depo);
        out("Total sediment %ld remaining in suspension:    %16.8lf m3\n", s, susp);
        // sum collects where the eroded sediment went: what remains suspended and deposited, plus
        // the path that leaves the surface.
        double sum = susp + depo;
        // A class with sand[s] equal to 0 is handled as wash load; only those classes add their
        // net lake volume to sum.
        const bool wash = q.sand[s] == 0;
        // Without channel routing, sediment leaves through the outlet store; with routing, it
        // leaves through the volume carried into channels.
        if (!routed) {
            const double gone = tot != nullptr ? tot[s][SED_STORE_OUTLET] : 0.0;
            out("Total sediment %ld routed through outlet       %16.8lf m3\n", s, gone);
            sum += gone;
        } else {
            out("Total sediment %ld transported into channels:  %16.8lf m3\n", s,
                q.tot_sed_to_chan[s]);
            sum += q.tot_sed_to_chan[s];
            if (lakes) {
                // Row 0 of sed_vol_overland_to_lake holds the per-class net volumes.
                const double net = q.sed_vol_overland_to_lake[0][s];
                out("Net sediment %ld from overland to lakes:       %16.8lf m3\n", s, net);
                if (wash) sum += net;
            }
        }
        if (sewer) {
            // The run total into superlinks is added to sum even in the event report, where only
            // the event figure is printed.
            const double run =
                sub.GLOBAL_OV_TO_SUPERLINK_SED != nullptr ? sub.GLOBAL_OV_TO_SUPERLINK_SED[s] : 0.0;
            if (event) {
                out("Total sediment %ld into superlinks (event)     %16.8lf m3\n", s,
                    sub.event_ov_to_superlink_sed != nullptr ? sub.event_ov_to_superlink_sed[s]
                                                             : 0.0);
                // The water volume is not per class, so it is printed once, after class 1.
                if (s == 1) {
                    out("\n");
                    out("Total water carrying sediments to superlinks (event) %16.8lf m3\n",
                        sub.event_superlink_sed_water_vol);
                }
            } else {
                out("Total sediment %ld into superlinks:            %16.8lf m3\n", s, run);
            }
            sum += run;
        }
        // For example, eroded 100 and sum 98 report 2 percent.
        out("Mass balance error for sediment %ld %10.4lf percent \n", s,
            sed_budget_error(eroded, sum));
        // The note appears only for wash classes when lakes are present, the same case in which
        // lake volumes enter sum.
        if (wash && lakes) {
            out("NOTE:  Interactions between sediment %ld and lakes in the watershed prevent an "
                "exact mass balance calculation \n",
                s);
            out("       Reported errors are likely accounting errors only \n");
        }
        out("\n");
    }
}

// Prints the per-class inflow to channels, then the sand and wash lines, then the three balance
// errors. The final sand and wash volumes come from the quality state and not from b.
void channel_budget(const main_var_struct* var, const report_out& out, const sed_budget& b) {
    const quality_state& q = *quality_view(var);
    const bool lakes = channel_lakes(var);
    const double final_sand = quality_view(var)->final_chan_sand_vol;
    const double final_wash = quality_view(var)->final_chan_wash_vol;
    out("Channel sediment routing mass quantities\n");
    if (b.event) out("Quanties are this Event \n");
    for (int s = 1; s <= input_view(var)->sed_flags.num_sed_classes; ++s) {
        // The event figures use a %10.2 format; the run figures use %16.8.
        if (b.event)
            out("Total sediment %d transported into channels this event: %10.2lf m3\n", s,
                q.event_sed_to_chan[s]);
        else
            out("Total sediment %d transported into channels: %16.8lf m3\n", s,
                q.tot_sed_to_chan[s]);
    }
    out("\n");
    out(b.sand_labels[0], b.init_sand);
    out(b.sand_labels[1], b.sand_in);
    // Lake lines are printed only when lakes are present. This matches the lake terms that the
    // balance below sets to zero.
    if (lakes) out(b.sand_labels[2], b.lake_sand);
    out(b.sand_labels[3], b.sand_out);
    out(b.sand_labels[4], final_sand);
    out("\n");
    if (b.event) out("Initial wash load in suspension:           %16.8lf m3 \n", b.init_wash);
    out(b.wash_labels[0], b.wash_in);
    if (lakes) {
        out(b.wash_labels[1], b.chan_to_lake);
        out(b.wash_labels[2], b.lake_to_chan);
    }
    out(b.wash_labels[3], b.wash_out);
    out(b.wash_labels[4], final_wash);
    if (b.event) {
        out("\n");
        out("Maximum rate of wash-load discharge: %16.8lf cms\n", q.event_max_wash_rate);
    }
    // The lake terms are forced to zero without lakes, so the balance does not depend on what the
    // caller placed in those fields.
    const double to_lake = lakes ? b.chan_to_lake : 0.0;
    const double from_lake = lakes ? b.lake_to_chan : 0.0;
    const double lake_sand = lakes ? b.lake_sand : 0.0;
    // Sand balance: initial plus inflow from overland against final plus outlet plus settled in
    // lakes. For example, initial 5 and inflow 3 against final 6, outlet 1.5 and lakes 0.5 give 8
    // against 8, an error of 0.
    const double sand_in = b.sand_in + b.init_sand;
    const double sand_out = final_sand + b.sand_out + lake_sand;
    // Wash balance: initial plus inflow from overland plus lake-to-channel against final plus
    // outlet plus channel-to-lake. In the run budget the initial wash is 0.
    const double wash_in = b.init_wash + b.wash_in + from_lake;
    const double wash_out = final_wash + b.wash_out + to_lake;
    out(b.event ? "\n Event channel sediment mass-balance:\n"
                : "\n Total channel sediment mass-balance:\n");
    out("Mass conservation error for wash load:     %10.6lf percent\n",
        sed_budget_error(wash_in, wash_out));
    out("Mass conservation error for sand load:     %10.6lf percent\n",
        sed_budget_error(sand_in, sand_out));
    // The overall error sums both inputs and both outputs, so the sand and wash errors can partly
    // offset each other.
    out("Overall channel sediment mass cons. error: %10.6lf percent\n",
        sed_budget_error(sand_in + wash_in, sand_out + wash_out));
}

// The labels and figures of a lake summary, the event's or the run's.
struct lake_summary {
    // With a null note, no line is printed under the main heading and a blank line follows each
    // lake's heading.
    const char* note;      // line under each heading (null: a blank line per lake)
    const char* totals[4]; // wash in, wash settled, sand in lake beds, sand at boundaries
    double total[4];
    const char* init; // the lake's initial suspended sediment (null: not printed)
    const double* init_vol;
    const char* flows[4];   // lake to chan, chan to lake, overland to lake, settled
    // Each pointer is indexed [lake][0], with lakes from 1 to num_lakes.
    const double* const* flow[4]; // [lake][0] of each
    const char* sand[2];    // sand into the lake's bed and at its boundary
    const double* sand_vol[2];
};

// Prints the four totals first, then one block per lake with its flows, suspended sediment,
// concentrations and sand. The formats in s must each take one double.
void lake_block(const main_var_struct* var, const report_out& out, const lake_summary& s) {
    const quality_state& q = *quality_view(var);
    out("\n");
    out("Lake Summary \n");
    if (s.note != nullptr) out("%s", s.note);
    for (int k = 0; k < 4; ++k)
        out(s.totals[k], s.total[k]);
    out("\n");
    for (int l = 1; l <= chan_view(var)->num_lakes; ++l) {
        out("Summary for lake %d \n", l);
        out("%s", s.note != nullptr ? s.note : "\n");
        if (s.init != nullptr) out(s.init, s.init_vol[l]);
        for (int k = 0; k < 4; ++k)
            out(s.flows[k], s.flow[k][l][0]);
        out("Total Suspended Sediment in lake            %16.8lf m3 \n", q.SS_vol_lake[l][0]);
        out("\n");
        // The volumetric concentration is multiplied by 1,000,000 to express it in the cc/m3 the
        // label shows.
        out("Suspended Sediment Concentration              %16.8lf cc/m3\n",
            q.SS_conc_vol_lake[l][0] * 1000000.0);
        out("Suspended Sediment Concentration              %16.8lf mg/L\n", q.SS_conc_lake[l][0]);
        out("\n");
        out(s.sand[0], s.sand_vol[0][l]);
        out(s.sand[1], s.sand_vol[1][l]);
    }
}

void event_lakes(const main_var_struct* var, const report_out& out) {
    const quality_state& q = *quality_view(var);
    // The event totals read row 0 of the sand and deposit arrays, and the event summary prints
    // each lake's initial suspended volume.
    const lake_summary s{
        "Quanties are for this event \n",
        {"Net wash-load into lakes from overland:                     %16.8lf m3\n",
         "Total wash-load settled in lakes:                           %16.8lf m3\n",
         "Total sand-load from upstream channel settled in lake bed:  %16.8lf m3\n",
         "Total overland sand-load settled in lake boundaries:        %16.8lf m3\n"},
        {q.event_lake_wash_in, q.event_lake_wash_settled, q.event_lake_sand_in[0],
         q.event_lake_depo_in[0]},
        "Initial vol of SS in lake:                  %16.8lf m3 \n",
        quality_view(var)->init_sed_vol_lake,
        {"Event vol of SS from lake to chan           %16.8lf m3 \n",
         "Event vol of SS from chan to lake           %16.8lf m3 \n",
         "Event net vol of SS from overland to lake   %16.8lf m3 \n",
         "Event vol of SS settled in lake             %16.8lf m3 \n"},
        {q.SS_vol_lake_to_chan, q.SS_vol_chan_to_lake, q.SS_vol_overland_to_lake,
         q.SS_vol_lake_settled},
        {"Event sand settled into lake bottom:        %16.8lf m3 \n",
         "Event sand settled in lake boundary:        %16.8lf m3 \n"},
        {q.event_lake_sand_in, q.event_lake_depo_in}};
    lake_block(var, out, s);
}

void run_lakes(const main_var_struct* var, const report_out& out) {
    const quality_state& q = *quality_view(var);
    // The run summary has no note and no initial volume, and prints its totals with %10.1 instead
    // of %16.8.
    const lake_summary s{
        nullptr,
        {"Net wash-load into lakes from overland:                     %10.1lf m3\n",
         "Total wash-load settled in lakes:                           %10.1lf m3\n",
         "Total sand-load from upstream channel settled in lake bed:  %10.1lf m3\n",
         "Total overland sand-load settled in lake boundaries:        %10.1lf m3\n"},
        {q.tot_lake_wash_in, q.tot_lake_wash_settled, q.tot_lake_sand_in[0], q.tot_lake_depo_in[0]},
        nullptr,
        nullptr,
        {"Total vol of SS from lake to chan           %16.8lf m3 \n",
         "Total vol of SS from chan to lake           %16.8lf m3 \n",
         "Total net vol of SS from overland to lake   %16.8lf m3 \n",
         "Total vol of SS settled in lake             %16.8lf m3 \n"},
        {q.GLOBAL_SS_vol_lake_to_chan, q.GLOBAL_SS_vol_chan_to_lake,
         q.GLOBAL_SS_vol_overland_to_lake, q.GLOBAL_SS_vol_lake_settled},
        {"Total sand settled into lake bottom:        %16.8lf m3 \n",
         "Total sand settled in lake boundary:        %16.8lf m3 \n"},
        {q.tot_lake_sand_in, q.tot_lake_depo_in}};
    lake_block(var, out, s);
}

// The bed elevations of every node; false when the file cannot be opened (run stopped).
bool write_bed_elevations(const main_var_struct* var) {
    // The stream is kept in the output state; this function opens it but does not close it.
    gFILE& fp = var->output->new_bed_elev_fp;
    // If the file cannot be opened, a stopping error is raised and reported through main_err, and
    // false tells the caller to stop.
    if (!fp.open(output_msg::kNewBedFile, "w")) {
        raise_error(ERR_STOP, output_msg::kNewBedOpenFailed, output_msg::kNewBedFile);
        main_err(&errptr);
        return false;
    }
    const channel_state& ch = *chan_view(var);
    // When the bed is adjusted, the bed elevations in bel are printed; otherwise those in new_bel
    // are. Both are printed beside the original elevation in org_bel.
    const bool adjusted = input_view(var)->sed_flags.adjust_channel_bed == 1;
    std::fputs("Link Node  New Elev(m) Old ELev (m) struct_flag: 0 no structure, 1 - structure, "
               "2 - lake \n",
               fp);
    // Links run from 1 to links. A lake link gets one line with flag 2 and no node rows.
    for (long l = 1; l <= ch.links; ++l) {
        if (is_lake(ch.ltype[l])) {
            std::fprintf(fp, "Link %5ld is a lake %5ld  \n", l, 2L);
            continue;
        }
        const long flag = is_structure(ch.ltype[l]) ? 1 : 0;
        // Nodes run from 1 to og_nx1[l], and the flag is 1 for a structure link and 0 otherwise.
        for (long n = 1; n <= ch.og_nx1[l]; ++n) {
            const double old = quality_view(var)->org_bel[n][l];
            if (adjusted)
                std::fprintf(fp, "%ld %ld %10.3lf %10.3lf %ld \n", l, n, ch.bel[n][l], old, flag);
            else
                std::fprintf(fp, "%ld %ld %10.3lf %10.3lf  %ld \n", l, n, ch.new_bel[n][l], old,
                             flag);
        }
    }
    return true;
}

} // namespace

// The overland budget, when sed_scheme is 1, is printed before the channel check. So with routing
// off or no channel sand state, only the overland part appears.
void report_sediment_summaries(const main_var_struct* var) {
    if (input_view(var)->sed_flags.soil_erosion == 0 || quality_view(var)->ov_sed == nullptr)
        return;
    const report_out out{summary_stream()};
    if (quality_view(var)->sed_scheme == 1) {
        overland_budget(var, out, true);
        out("\n");
    }
    if (input_view(var)->chan_sed_routing == 0 || quality_view(var)->ch_sand_vol == nullptr) return;
    const quality_state& q = *quality_view(var);
    const bool lakes = channel_lakes(var);
    // When no lakes are present, the lake figures are set to 0 here as well as in channel_budget.
    const sed_budget b{true,
                       quality_view(var)->event_init_chan_sand_vol,
                       q.event_sand_to_chan,
                       lakes ? q.event_lake_sand_in[0] : 0.0,
                       q.event_sand_out,
                       quality_view(var)->event_init_wash_vol,
                       q.event_sed_to_chan[0],
                       lakes ? q.SS_vol_chan_to_lake[0][0] : 0.0,
                       lakes ? q.SS_vol_lake_to_chan[0][0] : 0.0,
                       q.event_wash_out,
                       kEventSand,
                       kEventWash};
    channel_budget(var, out, b);
    if (lakes) event_lakes(var, out);
    out("\n");
}

bool finish_sediment_summary(const main_var_struct* var) {
    const report_out out{summary_stream()};
    // Returns true, the value for no failure, when nothing is to be written. False is returned
    // only when the bed elevations file fails to open.
    if (input_view(var)->sed_flags.soil_erosion == 0 || quality_view(var)->ov_sed == nullptr)
        return true;
    if (quality_view(var)->sed_scheme == 1) overland_budget(var, out, false);
    // The blank line is written even when sed_scheme is not 1 and no overland budget was printed.
    out("\n");
    if (input_view(var)->chan_sed_routing != 0 && quality_view(var)->ch_sand_vol != nullptr) {
        const quality_state& q = *quality_view(var);
        const bool lakes = channel_lakes(var);
        const sed_budget b{false,
                           quality_view(var)->run_init_chan_sand_vol,
                           q.tot_sand_to_chan,
                           lakes ? q.tot_lake_sand_in[0] : 0.0,
                           q.tot_sand_out,
                           0.0,
                           q.tot_sed_to_chan[0],
                           lakes ? q.GLOBAL_SS_vol_chan_to_lake[0][0] : 0.0,
                           lakes ? q.GLOBAL_SS_vol_lake_to_chan[0][0] : 0.0,
                           q.tot_wash_out,
                           kRunSand,
                           kRunWash};
        channel_budget(var, out, b);
        if (lakes) run_lakes(var, out);
        // The bed elevations are written only when channels are routed, after the channel and lake
        // summaries. On failure, the closing blank line is skipped.
        if (!write_bed_elevations(var)) return false;
    }
    out("\n");
    return true;
}
