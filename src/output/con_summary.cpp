/*
 * Writes the constituent mass-balance summaries to the summary stream. The event report has soil,
 * overland and channel blocks, with a lake block after each channel block. The end-of-run report
 * has the same blocks and adds a global block and the nutrient kinetics summary. For each
 * constituent c (1..num_constituents) a block sums inputs into in and outputs into out, stores the
 * percent error in the output state's arrays, then prints the figures. A con_view bundles the
 * option switches and the state for one report, and size_balance_errors runs first so the error
 * arrays exist before any block writes to them.
 */
#include "output/con_summary.h"

#include <cstdarg>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/lake_input.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_state.h"
#include "output/run_report.h"
#include "overland/overland_view.h"
#include "quality/con_masses.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "quality/sed_constituents.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"

// The percent of the inputs that the outputs leave unaccounted for. With in 200 and out 190 it
// gives 5.0; with out 210 it gives -5.0. When in is at or below threshold the error is 0, which
// also keeps the division away from a zero or negative in.
double con_balance_error(double in, double out, double threshold) {
    return in > threshold ? (in - out) / in * 100.0 : 0.0;
}

// Books a signed exchange on the side its sign names. e = 3 adds 3 to in; e = -3 adds 3 to out; e
// = 0 takes the first branch and adds nothing.
void con_add_exchange(double e, double& in, double& out) {
    if (e <= 0.0)
        out -= e;
    else
        in += e;
}

namespace {

// Inputs at or below these count as no mass, so their error is 0. The run-end soil block uses the
// looser 1e-6; the event soil and overland blocks use 1e-16.
constexpr double kSoilEventThreshold = 1e-16;
constexpr double kSoilRunThreshold = 1e-6;
constexpr double kTransportThreshold = 1e-16;
// Size of each name buffer; the sediment title is bounded by it through snprintf.
constexpr int kNameRoom = 64;

// The switches and records the summaries read.
struct con_view {
    // Bound once per report: q and ch are only read, while o receives the error each block
    // computes.
    const main_var_struct* var;
    const quality_state& q;
    const channel_state& ch;
    output_state& o; // the balance errors the summaries work out
    // May be null; out() then prints nothing, but every balance error is still computed and
    // stored.
    FILE* fp;
    // Each switch is true when its option field is nonzero, read once at construction.
    bool soil, ov, chan, wt, table, nutrients, sed, static_conc, lakes, explic, loss;

    // q and ch are references, so the pointers quality_view and chan_view return must be non-null
    // for the whole report.
    explicit con_view(const main_var_struct* v)
        : var(v), q(*quality_view(v)), ch(*chan_view(v)), o(*v->output), fp(summary_stream()),
          soil(v->quality_opts->soil_con_trans != 0), ov(quality_view(v)->ov_con_trans != 0),
          chan(quality_view(v)->chan_con_trans != 0), wt(v->subsurface_opts->water_table != 0),
          table(quality_view(v)->contam_table != 0), nutrients(v->quality_opts->nutrients != 0),
          sed(v->quality_opts->sediment_contam != 0),
          static_conc(v->quality_opts->soil_static_conc != 0),
          lakes(chan_view(v)->lakes_present != 0), explic(input_view(v)->chan_explic != 0),
          loss(chan_view(v)->stream_loss != 0) {}

    con_type kind(int c) const { return q.constituent_type[c]; }
    bool contaminant(int c) const { return kind(c) == CON_CONTAMINANT; }
    bool nutrient(int c) const { return kind(c) == CON_NUTRIENT; }
    // True for both the surface nutrient species and the soil nutrient pools, while nutrient() is
    // true only for the species.
    bool any_nutrient(int c) const { return nutrient(c) || kind(c) == CON_SOIL_NUTRIENT; }
    bool sediment(int c) const { return kind(c) == CON_SEDIMENT; }

    // printf-style output that is silently dropped when there is no summary stream.
    void out(const char* format, ...) const {
        if (fp == nullptr) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(fp, format, args);
        va_end(args);
    }
    // A labelled event value, lined up on its decimal point; `extra` empty lines after it.
    void line(const char* label, double value, int extra = 0,
              const char* format = "%14.2lf") const {
        fprintline(fp, label, value, 50, format, '.', 14, extra);
    }
    // Title name of constituent c: its description, or the nutrient name of index c - first
    // from `table`; nullptr when it gets none.
    const char* name(int c, int first, int table_of_names, bool nutrient_kind, char* buf) const {
        // A contaminant always gets a title; it is empty when the description table is absent,
        // never nullptr.
        if (contaminant(c)) return q.contamdescriptions != nullptr ? q.contamdescriptions[c] : "";
        // Writes "sediment class N" into the caller's buffer, cut to kNameRoom bytes.
        if (sediment(c)) {
            std::snprintf(buf, kNameRoom, "sediment class %d", sed_con_class(var, c));
            return buf;
        }
        // Any other kind the caller does not pass as a nutrient gets nullptr, and the caller then
        // prints no heading line.
        if (!nutrient_kind) return nullptr;
        // c - first is the row's place among the nutrient rows. With first = 3 and c = 5,
        // ntr_PrintName gets index 2 and the table selector the caller passed.
        buf[0] = '\0';
        ntr_PrintName(buf, c - first, table_of_names);
        return buf;
    }
};

// A missing lake array reads as 0, so it adds nothing to a balance and prints as 0.
double lake_in_of(const double* a, int c) {
    return a != nullptr ? a[c] : 0.0;
}

// ---------------------------------------------------------------- event report

void event_soil(const con_view& v) {
    // Event soil block: in is the inflow, infiltration and initial mass; out is the outflow and
    // final mass. Further terms join both sides depending on the switches and the constituent's
    // kind.
    const quality_state& q = v.q;
    // Stays -1 until the loop meets its first nutrient-kind row. If rows 1 and 2 are contaminants
    // and row 3 is a nutrient, first becomes 3 at c = 3, and that row's name index is 0.
    int first = -1;
    char buf[kNameRoom];
    for (int c = 1; c <= q.num_constituents; ++c) {
        double in =
            q.event_soil_mass_in[c] + q.event_soil_infil_mass[c] + q.event_soil_mass_init[c];
        double out = q.event_soil_mass_out[c] + q.event_soil_mass_final[c];
        // What the columns gave up to the surface: the overland step may release part of it
        // only after the report, so the overland's figure is not the soil's loss.
        if (v.wt) out += q.event_soil_exfil_mass[c];
        // Table contaminants book decay and the transfer to the surface as losses, and the
        // transfer back from the surface as a gain.
        if (v.table && v.contaminant(c)) {
            out += q.event_soil_decay_mass[c] + q.event_soil_to_ov_mass[c];
            in += q.event_ov_to_soil_mass[c];
        }
        // Nutrient rows of either kind book both surface directions. A row is never both a
        // contaminant and a nutrient, so the two branches never add the same term twice.
        if (v.nutrients && v.any_nutrient(c)) {
            out += q.event_soil_to_ov_mass[c];
            in += q.event_ov_to_soil_mass[c];
        }
        // Net sediment exchange: a positive value adds to in, a negative value adds its size to
        // out.
        if (v.sed) con_add_exchange(q.event_soil_sed_mass[c], in, out);
        v.o.SOIL_MASS_ERROR[c] = con_balance_error(in, out, kSoilEventThreshold);

        // first is set before name() is called, so the first nutrient row already has a valid
        // index.
        if (first < 0 && v.any_nutrient(c)) first = c;
        v.out("\n\n");
        // Kinds that name() does not title print only the separator lines and the figures, with no
        // heading.
        if (const char* s = v.name(c, first, 1, v.any_nutrient(c), buf))
            v.out("Soil Contaminant Transport Summary for %s \n", s);
        v.out("\n");
        v.line("Initial Mass in Soil Column", q.event_soil_mass_init[c]);
        // The 1 adds one empty line after the figure, splitting initial and final masses from the
        // fluxes.
        v.line("Final Mass in Soil Column", q.event_soil_mass_final[c], 1);
        v.line("Mass added by infiltration", q.event_soil_infil_mass[c], 1);
        if (v.wt) v.line("Exfiltration mass loss", q.event_soil_exfil_mass[c]);
        v.line("Mass seepage to water table", q.event_soil_mass_out[c]);
        if (v.wt) v.line("Mass seepage from water table", q.event_soil_mass_in[c]);
        if (v.table && v.contaminant(c)) {
            v.line("Soil decay mass", q.event_soil_decay_mass[c]);
            v.line("Surface water exchange from soil", q.event_soil_to_ov_mass[c]);
            v.line("Surface water exchange to soil", q.event_ov_to_soil_mass[c]);
        }
        if (v.nutrients && v.any_nutrient(c)) {
            v.line("KVL surface water exchange from soil", q.event_soil_to_ov_mass[c]);
            v.line("KVL surface water exchange to soil", q.event_ov_to_soil_mass[c]);
        }
        if (v.sed) v.line("Sediment eroded(-)/deposited(+)", q.event_soil_sed_mass[c]);
        v.out("\n");
        // The error is printed to four decimals, while the figures use two.
        v.line("Soil mass balance error %", v.o.SOIL_MASS_ERROR[c], 0, "%14.4lf");
        if (v.static_conc)
            v.out("When using static soil concentrations, mass balance errors represent implied "
                  "additions to soil top layer \n");
    }
}

void event_overland(const con_view& v, int first) {
    const quality_state& q = v.q;
    char buf[kNameRoom];
    for (int c = 1; c <= q.num_constituents; ++c) {
        // KVL terms apply only when the nutrients option is on and the row is a surface species,
        // not a soil pool.
        const bool kvl = v.nutrients && v.nutrient(c);
        // Negative mass the transport cut to 0 was created there: it counts as an input.
        double in = q.event_ov_precip_mass[c] + q.event_ov_point_mass[c] + q.event_ov_mass_init[c] +
                    q.event_ov_neg_mass[c];
        double out = q.OV_MASS_FINAL[c] + q.event_ov_infil_mass[c];
        // Exfiltration brings mass onto the surface only when a water table is simulated.
        if (v.wt) in += q.event_ov_exfil_mass[c];
        if (v.table && v.contaminant(c)) {
            // the net uptake, as printed ("Uptake from soil"); with soil transport the soil
            // block prints its two directions
            out += q.event_ov_decay_mass[c];
            in += q.event_ov_uptake_mass[c];
        }
        // Without explicit channels, mass leaves through the outlet; with them, it leaves as
        // lateral flow to the streams. Exactly one of the two is counted, matching the line
        // printed below.
        if (!v.explic) {
            // (the attached mass leaving at the outlet leaves the attached store: the dissolved
            // budget sees it only through the sediment source)
            out += q.event_ov_mass_out[c];
        } else {
            out += q.event_ov_qlat_mass[c];
        }
        // Overland flow into lakes is counted as a loss only when lakes exist.
        if (v.lakes) out += lake_in_of(v.ch.event_lake_ov_inflow_mass, c);
        // a sediment class's exchange with the surface: eroded less settled
        if (v.sediment(c)) con_add_exchange(q.event_ov_uptake_mass[c], in, out);
        if (v.sed) con_add_exchange(q.event_ov_sed_source_mass[c], in, out);
        // For KVL rows, decay and uptake enter only with soil transport. Contaminants took them in
        // the table branch above, so no row counts them twice.
        if (kvl) {
            out += q.event_ov_kvl_mass_out[c];
            in += q.event_ov_kvl_mass_in[c];
            if (v.soil) {
                out += q.event_ov_decay_mass[c];
                in += q.event_ov_uptake_mass[c];
            }
        }
        // Soil pools get an error of 0 here, since they are not carried on the surface.
        v.o.OV_MASS_ERROR[c] =
            v.kind(c) == CON_SOIL_NUTRIENT ? 0.0 : con_balance_error(in, out, kTransportThreshold);

        // Printed before the soil-pool check, so a skipped soil pool still leaves its blank lines
        // in the report.
        v.out("\n \n");
        if (v.kind(c) == CON_SOIL_NUTRIENT) continue;
        if (const char* s = v.name(c, first, 0, v.nutrient(c), buf))
            v.out("Overland Contaminant Transport Summary for %s \n", s);
        v.out("Amounts are total mass for event in (Kg) \n \n");
        v.line("Initial Dissolved Mass on Overland", q.event_ov_mass_init[c]);
        v.line("Final Dissolved Mass on Overland", q.OV_MASS_FINAL[c]);
        if (v.sed) {
            v.line("Final attached to susp seds", q.OV_SED_SUSP_MASS[c]);
            v.line("Final total (attached+dissolved)", q.OV_TOT_MASS_FINAL[c]);
        }
        v.out("\n");
        // Undissolved surface mass is shown only when soil transport is off and the table is on;
        // the balance above does not use it.
        if (!v.soil && v.table) {
            v.line("Initial undissolved mass", q.event_ov_land_mass[c]);
            v.line("Final undissolved mass", q.OV_LAND_MASS_FINAL[c]);
            v.out("\n");
        }
        v.line("Point source mass gain", q.event_ov_point_mass[c]);
        if (v.wt) v.line("Exfiltration gain", q.event_ov_exfil_mass[c]);
        v.line("Precipitation gain", q.event_ov_precip_mass[c]);
        if (v.table && v.contaminant(c)) v.line("Uptake from soil", q.event_ov_uptake_mass[c]);
        if (v.sediment(c)) v.line("Eroded(+)/settled(-) sediment", q.event_ov_uptake_mass[c]);
        if (v.nutrients && v.soil && v.nutrient(c))
            v.line("Uptake from soil (KVL)", q.event_ov_uptake_mass[c]);
        if (v.nutrient(c))
            v.line("Gained from KVL kinetics", q.event_ov_kvl_mass_in[c], 0, "%14.4lf");
        v.out("\n");
        v.line("Infiltration", q.event_ov_infil_mass[c]);
        // Mirrors the outlet-or-lateral choice made in the balance.
        if (!v.explic)
            v.line("Outlet flux", q.event_ov_mass_out[c]);
        else
            v.line("Lateral flow to streams", q.event_ov_qlat_mass[c]);
        // (a nutrient species decays in the water through the soil interaction)
        if ((v.table && v.contaminant(c)) || (kvl && v.soil))
            v.line("Decay loss", q.event_ov_decay_mass[c]);
        if (v.nutrient(c)) v.line("Loss to KVL kinetics", q.event_ov_kvl_mass_out[c], 0, "%14.4lf");
        if (v.lakes) v.line("Flux to lake", lake_in_of(v.ch.event_lake_ov_inflow_mass, c));
        // Printed for every kind, though for some rows it may always be 0.
        v.line("Negative mass", q.event_ov_neg_mass[c]);
        if (v.sed) {
            v.line("Sediment source", q.event_ov_sed_source_mass[c], 1);
            // The channel-side figure goes through lake_in_of so that a missing array prints as 0.
            if (!v.explic)
                v.line("Attached exiting outlet", q.event_ov_sed_out_mass[c]);
            else
                v.line("Attached entering channels", lake_in_of(q.event_chan_qlat_sed_mass, c));
            if (v.lakes)
                v.line("Attached entering lakes", lake_in_of(q.event_ov_lake_sed_contam_mass, c));
        }
        v.out("\n");
        v.line("Dissolved mass balance error %", v.o.OV_MASS_ERROR[c], 0, "%14.4lf");
    }
    v.out("\n");
}

void event_lake(const con_view& v, int c, const char* title) {
    const quality_state& q = v.q;
    const channel_state& ch = v.ch;
    // Lake event balance for row c: seven sources on the in side. Decay is on the out side for
    // every constituent kind, whatever the table switch.
    double in = ch.event_lake_precip_mass[c] + ch.event_lake_mass_init[c] +
                ch.event_lake_chan_inflow_mass[c] + ch.event_lake_ov_inflow_mass[c] +
                ch.event_lake_gw_mass[c] + ch.event_lake_chan_exchange_mass[c] +
                ch.event_lake_point_mass[c];
    // The attached-to-dissolved source counts as an input only when sediment is simulated.
    if (v.sed) in += q.event_lake_sed_contam_source_mass[c];
    const double out = ch.event_lake_chan_outflow_mass[c] + q.event_lake_mass_final[c] +
                       ch.event_lake_decay_mass[c];
    // A threshold of 0 means any positive in gives an error, and an in of 0 or less reports 0.
    v.o.event_lake_mass_balance[c] = con_balance_error(in, out, 0.0);
    if (title != nullptr) v.out("Lake Contaminant Transport Summary for %s \n", title);
    v.out("Amounts are total mass for event (Kg) \n \n");
    v.out("Dissolved State Mass Balance...\n");
    v.line("Initial Dissolved in Lakes", ch.event_lake_mass_init[c]);
    v.line("Final Dissolved in Lakes", q.event_lake_mass_final[c]);
    v.out("\n");
    v.line("Precip", ch.event_lake_precip_mass[c]);
    v.line("Inflow", ch.event_lake_chan_inflow_mass[c]);
    v.line("Lake/chan exchange", ch.event_lake_chan_exchange_mass[c]);
    v.line("Overland flux", ch.event_lake_ov_inflow_mass[c]);
    v.line("Point source", ch.event_lake_point_mass[c]);
    v.line("Groundwater flux", ch.event_lake_gw_mass[c], 1);
    v.line("Outflow", ch.event_lake_chan_outflow_mass[c]);
    v.line("Dissolved decay loss", ch.event_lake_decay_mass[c]);
    if (v.sed) v.line("Exchange with attached", q.event_lake_sed_contam_source_mass[c]);
    v.out("\n");
    v.line("Dissolved mass balance error %", v.o.event_lake_mass_balance[c], 0, "%14.4lf");
    // These attached figures are only printed; apart from the exchange, none of them enters the
    // dissolved balance above.
    if (v.sed) {
        v.out("\n");
        v.line("Overland inflow", q.event_ov_lake_sed_contam_mass[c]);
        v.line("Channel inflow", q.event_chan_lake_sed_contam_mass[c]);
        v.line("Exchange with dissolved", q.event_lake_sed_contam_source_mass[c]);
    }
    v.out("\n");
    // Per-lake lines for lakes 1..num_lakes; the mass is divided by 1000 before printing, so 2500
    // prints as 2.50.
    for (long l = 1; l <= ch.num_lakes; ++l) {
        v.out("Final Mass in lake %ld =        %14.2lf \n", l, q.lake_mass[c][l] / 1000.0);
        v.out("Final Conc in lake (mg/L) %ld = %14.2lf \n \n", l, q.lake_conc[c][l]);
    }
}

void event_channel(const con_view& v, int first) {
    const quality_state& q = v.q;
    const channel_state& ch = v.ch;
    char buf[kNameRoom];
    for (int c = 1; c <= q.num_constituents; ++c) {
        // Soil pools get neither a balance nor a block, and unlike the overland block no separator
        // is printed for them.
        if (v.kind(c) == CON_SOIL_NUTRIENT) continue;
        // The groundwater term is always an input here, although its line is printed only with
        // stream loss.
        double in = ch.event_chan_point_mass[c] + ch.event_chan_mass_init[c] +
                    ch.event_chan_lat_mass[c] + ch.event_chan_gw_mass[c];
        double out = ch.event_chan_decay_mass[c] + q.CHAN_MASS_FINAL[c] + ch.event_chan_mass_out[c];
        // With lakes, outflow from a lake enters the channels, while inflow to the lakes and the
        // lake exchange leave them.
        if (v.lakes) {
            in += ch.event_lake_chan_outflow_mass[c];
            out += ch.event_lake_chan_inflow_mass[c] + ch.event_lake_chan_exchange_mass[c];
        }
        if (v.sed) con_add_exchange(q.event_chan_sed_source_mass[c], in, out);
        if (v.nutrient(c)) { // the reactions the block prints are part of its balance
            in += ch.event_chan_kvl_mass_in[c];
            out += ch.event_chan_kvl_mass_out[c];
        }
        // With a threshold of 0, only an in of 0 or less reports 0.
        v.o.CHAN_MASS_BALANCE[c] = con_balance_error(in, out, 0.0);

        // The title is computed once and passed on to the lake block, so both blocks share it.
        const char* title = v.name(c, first, 0, v.nutrient(c), buf);
        v.out("\n \n");
        if (title != nullptr) v.out("Channel Contaminant Transport Summary for %s \n", title);
        v.out("Amounts are total for event in (Kg) \n \n");
        v.out("Dissolved State Mass Balance... \n \n");
        v.line("Initial Dissolved Mass in Channels", ch.event_chan_mass_init[c]);
        v.line("Final Dissolved Mass in Channels", q.CHAN_MASS_FINAL[c], 1);
        v.line("Mass gain from overland", ch.event_chan_lat_mass[c]);
        v.line("Point source mass gain", ch.event_chan_point_mass[c]);
        if (v.nutrient(c))
            v.line("Mass gained in KVL kinetics", ch.event_chan_kvl_mass_in[c], 1, "%14.4lf");
        if (v.lakes) {
            v.line("Flow from lake to channel", ch.event_lake_chan_outflow_mass[c]);
            v.line("Exchange with lakes (-)", ch.event_lake_chan_exchange_mass[c]);
        }
        // Printed only with stream loss, though the term enters the balance either way.
        if (v.loss) v.line("Groundwater net mass gain(+)/loss(-)", ch.event_chan_gw_mass[c]);
        if (v.sed) v.line("Exhange with sediments", q.event_chan_sed_source_mass[c]);
        if (v.lakes) v.line("Flows to lake", ch.event_lake_chan_inflow_mass[c]);
        v.line("Outlet mass flux", ch.event_chan_mass_out[c]);
        if (v.table && v.contaminant(c)) v.line("Mass decay loss", ch.event_chan_decay_mass[c]);
        if (v.nutrient(c))
            v.line("Mass lost in KVL kinetics", ch.event_chan_kvl_mass_out[c], 0, "%14.4lf");
        v.out("\n");
        v.line("Contam mass balance error %", v.o.CHAN_MASS_BALANCE[c], 0, "%14.4lf");
        v.out("\n");
        if (v.sed) {
            v.out("Contaminants Attached to Sediment Mass Balance...\n \n");
            v.line("Lateral flow into channels", q.event_chan_qlat_sed_mass[c]);
            v.line("Exiting watershed", q.event_chan_outlet_sed_mass[c]);
            v.line("Exchange with dissolved", q.event_chan_sed_source_mass[c]);
            v.line("Attached to suspended sed", q.CHAN_SED_TOT_MASS[c]);
            if (v.lakes) v.line("Attached entering lakes", q.event_chan_lake_sed_contam_mass[c]);
            v.line("Total (dissolved+attached)", q.CHAN_TOT_NODE_MASS[c], 0, "%14.4lf");
            v.out("\n");
        }
        // The lake block follows each constituent's channel block rather than coming once at the
        // end.
        if (v.lakes) event_lake(v, c, title);
    }
    v.out("\n");
}

// The first constituent of nutrient-species kind, or -1.
int first_nutrient(const quality_state& q) {
    // Only surface species count; soil pools never become the first nutrient here.
    for (int c = 1; c <= q.num_constituents; ++c)
        if (q.constituent_type[c] == CON_NUTRIENT) return c;
    return -1;
}

// ---------------------------------------------------------------- end of the run

void run_soil(const con_view& v) {
    const quality_state& q = v.q;
    char buf[kNameRoom];
    // Seeded from the first surface species. The update in the loop takes effect only when there
    // is no species and a soil pool exists.
    int first = first_nutrient(q);
    v.out("Soil Contaminant Transport Summary \n \n");
    for (int c = 1; c <= q.num_constituents; ++c) {
        // The run balance takes OV_LAND_MASS_INIT as the initial soil mass and the event final
        // mass as the final one, both printed below.
        const double in = q.OV_LAND_MASS_INIT[c] + q.SOIL_INFIL_MASS[c] + q.SOIL_MASS_IN[c];
        double out = q.event_soil_mass_final[c] + q.SOIL_MASS_OUT[c];
        if (v.wt) out += q.SOIL_EXFIL_MASS[c];
        // A row is either a contaminant or a nutrient, so at most one of these two lines adds
        // decay.
        if (v.table && v.contaminant(c)) out += q.SOIL_MASS_DECAY[c] + q.OV_UPTAKE_MASS[c];
        if (v.nutrients && v.any_nutrient(c)) out += q.SOIL_EXCHANGE_MASS[c] + q.SOIL_MASS_DECAY[c];
        // in is const, so the sediment exchange is booked on this copy, which the error then uses.
        double in_all = in;
        if (v.sed) con_add_exchange(q.SOIL_SED_MASS[c], in_all, out);
        // Inputs at or below 1e-6 report an error of 0.
        v.o.SOIL_MASS_ERROR[c] = con_balance_error(in_all, out, kSoilRunThreshold);

        if (first < 0 && v.any_nutrient(c)) first = c;
        v.out("\n \n");
        if (const char* s = v.name(c, first, 1, v.any_nutrient(c), buf))
            v.out("Soil Constituent Transport Summary for %s \n", s);
        v.out("\n");
        v.out("Initial Mass in Soil Column   %14.2lf \n", q.OV_LAND_MASS_INIT[c]);
        v.out("Final Mass in Soil Column     %14.2lf \n \n", q.event_soil_mass_final[c]);
        v.out("Mass added by infiltration    %14.2lf \n", q.SOIL_INFIL_MASS[c]);
        v.out("Mass seepage up from GW       %14.2lf \n \n", q.SOIL_MASS_IN[c]);
        if (v.table && v.contaminant(c)) {
            v.out("Uptake from soil              %14.2lf \n", q.OV_UPTAKE_MASS[c]);
            v.out("Soil decay mass               %14.2lf \n", q.SOIL_MASS_DECAY[c]);
        }
        if (v.nutrients && v.any_nutrient(c)) {
            v.out("Uptake from soil (KVL)        %14.2lf \n", q.SOIL_EXCHANGE_MASS[c]);
            v.out("KVL decay mass               %14.2lf \n", q.SOIL_MASS_DECAY[c]);
        }
        if (v.wt) v.out("Exfiltration mass loss        %14.2lf \n", q.SOIL_EXFIL_MASS[c]);
        v.out("Mass seepage down to GW       %14.2lf \n \n", q.SOIL_MASS_OUT[c]);
        if (v.sed) v.out("Sediment eroded(-)/deposited  %14.2lf \n \n", q.SOIL_SED_MASS[c]);
        v.out("Soil mass balance error       %14.4lf percent \n", v.o.SOIL_MASS_ERROR[c]);
        if (v.static_conc)
            v.out("When using static soil concentrations, mass balance errors represent implied "
                  "additions to soil top layer \n");
        v.out("\n");
    }
}

void run_overland(const con_view& v, int first) {
    const quality_state& q = v.q;
    char buf[kNameRoom];
    v.out("\n\n *************   Overland Transport Summaries   **************** \n\n");
    for (int c = 1; c <= q.num_constituents; ++c) {
        // uptake covers table contaminants and KVL species. Both book OV_UPTAKE_MASS by its sign
        // below.
        const bool kvl = v.nutrients && v.nutrient(c);
        const bool uptake = (v.table && v.contaminant(c)) || kvl;
        // Only printed lines enter the error: a negative mass cut to 0 (no longer made by the
        // transport) shows in it rather than hiding in an unprinted input.
        double in = q.OV_MASS_INIT[c] + q.OV_POINT_MASS[c] + q.OV_PRECIP_MASS[c];
        if (v.wt) in += q.OV_EXFIL_MASS[c];
        double out = q.OV_MASS_FINAL[c] + q.OV_INFIL_MASS[c];
        if (uptake) {
            // A value at or below 1e-16 is a loss: out -= -2 adds 2 to out. Above it, the value is
            // a gain, so 5 adds 5 to in. A value of exactly 0 changes nothing.
            if (q.OV_UPTAKE_MASS[c] <= kTransportThreshold)
                out -= q.OV_UPTAKE_MASS[c];
            else
                in += q.OV_UPTAKE_MASS[c];
        }
        // Outlet flux counts only without explicit channels and lateral flow only with them,
        // though the outlet line is always printed.
        if (!v.explic) out += q.OV_MASS_OUT[c];
        if (v.table && v.contaminant(c)) out += q.OV_MASS_DECAY[c];
        if (v.explic) out += q.OV_QLAT_MASS[c];
        if (v.lakes) out += lake_in_of(q.LAKE_OV_INFLOW_MASS, c);
        if (v.sediment(c)) con_add_exchange(q.OV_UPTAKE_MASS[c], in, out);
        if (kvl) {
            out += q.OV_KVL_MASS_OUT[c];
            in += q.OV_KVL_MASS_IN[c];
        }
        if (v.sed) con_add_exchange(q.OV_SED_SOURCE_MASS[c], in, out);
        // Computed for soil pools too, before the skip below.
        v.o.OV_MASS_ERROR[c] = con_balance_error(in, out, kTransportThreshold);

        v.out("\n\n");
        // Soil pools keep the blank lines printed above but get no block.
        if (v.kind(c) == CON_SOIL_NUTRIENT) continue;
        // Contaminants are headed with their row number and description; species and sediment with
        // their name. Any other kind gets no heading.
        if (v.contaminant(c))
            v.out("Overland Constituent Transport Summary for Constituent %5d (%s)\n", c,
                  v.name(c, first, 0, false, buf));
        else if (v.nutrient(c) || v.sediment(c))
            v.out("Overland Constituent Transport Summary for %s \n",
                  v.name(c, first, 0, v.nutrient(c), buf));
        v.out("Amounts are total for simulations in (Kg) \n \n");
        v.out("Initial Dissolved mass on ov  %14.2lf \n", q.OV_MASS_INIT[c]);
        v.out("Final Dissolved mass on ov    %14.2lf \n", q.OV_MASS_FINAL[c]);
        v.out("\n");
        // The run block shows undissolved mass whenever soil transport is off, without needing the
        // table switch the event block also asks for.
        if (!v.soil) {
            v.out("Initial undissolved mass      %14.2lf \n", q.OV_LAND_MASS_INIT[c]);
            v.out("Final undissolved mass        %14.2lf \n", q.OV_LAND_MASS_FINAL[c]);
            v.out("\n");
        }
        v.out("Point source mass gain        %14.2lf \n", q.OV_POINT_MASS[c]);
        if (v.wt) v.out("Exfiltration mass gain        %14.2lf \n", q.OV_EXFIL_MASS[c]);
        v.out("Precipitation mass gain       %14.2lf \n", q.OV_PRECIP_MASS[c]);
        if (uptake) v.out("Uptake from soil              %14.2lf \n", q.OV_UPTAKE_MASS[c]);
        if (v.sediment(c)) v.out("Eroded(+)/settled(-) sediment %14.2lf \n", q.OV_UPTAKE_MASS[c]);
        if (v.sed) v.out("Sediment source               %14.2lf \n", q.OV_SED_SOURCE_MASS[c]);
        v.out("\n");
        v.out("Mass loss to infiltration     %14.2lf \n", q.OV_INFIL_MASS[c]);
        if (v.explic) v.out("Mass loss to stream           %14.2lf \n", q.OV_QLAT_MASS[c]);
        v.out("Outlet mass flux              %14.2lf \n", q.OV_MASS_OUT[c]);
        if (v.table && v.contaminant(c))
            v.out("Mass decay loss on overland   %14.2lf \n", q.OV_MASS_DECAY[c]);
        if (kvl) {
            v.out("Mass gained from KVL kinetics   %14.4lf \n", q.OV_KVL_MASS_IN[c]);
            v.out("Mass lost to KVL kinetics       %14.4lf \n", q.OV_KVL_MASS_OUT[c]);
        }
        if (v.lakes)
            v.out("Lateral flow to lake          %14.2lf \n", lake_in_of(q.LAKE_OV_INFLOW_MASS, c));
        v.out("\n");
        if (v.sed) {
            v.out("Attached to susp sediments    %14.2lf \n", q.OV_SED_SUSP_MASS[c]);
            if (!v.explic)
                v.out("Attached exiting watershed    %14.2lf \n", q.OV_SED_OUT_MASS[c]);
            else
                v.out("Attached entering streams     %14.2lf \n",
                      lake_in_of(v.q.CHAN_QLAT_SED_MASS, c));
        }
        v.out("\n");
        v.out("Contam mass balance error       %14.4lf percent \n", v.o.OV_MASS_ERROR[c]);
    }
}

void run_lake(const con_view& v, int c) {
    const quality_state& q = v.q;
    const channel_state& ch = v.ch;
    double in = q.LAKE_CHAN_INFLOW_MASS[c] + q.LAKE_MASS_INIT[c] + q.LAKE_POINT_MASS[c] +
                q.LAKE_OV_INFLOW_MASS[c] + q.LAKE_PRECIP_MASS[c] + q.LAKE_CHAN_EXCHANGE_MASS[c];
    // Groundwater mass counts only when lakes exchange with groundwater, though its line is always
    // printed.
    if (ch.lake_gw_exchange) in += q.LAKE_GW_MASS[c];
    double out = q.LAKE_CHAN_OUTFLOW_MASS[c] + q.LAKE_MASS_FINAL[c];
    if (v.table && v.contaminant(c)) out += q.LAKE_DECAY_MASS[c];
    // the lakes' reactions (their mass, not the channels')
    const bool kvl = v.nutrients && v.nutrient(c) && q.LAKE_KVL_MASS_IN != nullptr;
    if (kvl) {
        in += q.LAKE_KVL_MASS_IN[c];
        out += q.LAKE_KVL_MASS_OUT[c];
    }
    // the dissolved mass the lakes' re-partitioning gave to (or took from) the attached part
    if (v.sed) con_add_exchange(q.LAKE_SED_CONTAM_SOURCE_MASS[c], in, out);
    // A threshold of 0, as in the event lake block.
    v.o.LAKE_MASS_BALANCE[c] = con_balance_error(in, out, 0.0);
    v.out("\n \n");
    // c is cast to long to match the %ld conversion.
    v.out("Lake Contaminant Transport Summary for Constituent %5ld \n", static_cast<long>(c));
    v.out("Amounts are total for simulations in (Kg) \n \n");
    v.out("Initial Mass in Lakes         %14.2lf \n", q.LAKE_MASS_INIT[c]);
    v.out("Final Mass in Lakes           %14.2lf \n \n", q.LAKE_MASS_FINAL[c]);
    v.out("Mass gain from overland       %14.2lf \n", q.LAKE_OV_INFLOW_MASS[c]);
    v.out("Mass channel trib inflow      %14.2lf \n", q.LAKE_CHAN_INFLOW_MASS[c]);
    v.out("Mass lake outlet flow         %14.2lf \n", q.LAKE_CHAN_OUTFLOW_MASS[c]);
    v.out("Lake chan exchange mass       %14.2lf \n", q.LAKE_CHAN_EXCHANGE_MASS[c]);
    v.out("Point source mass gain        %14.2lf \n", q.LAKE_POINT_MASS[c]);
    v.out("Groundwater mass gain/loss    %14.2lf \n \n", q.LAKE_GW_MASS[c]);
    v.out("Precip mass flux              %14.2lf \n", q.LAKE_PRECIP_MASS[c]);
    v.out("Mass decay loss               %14.2lf \n \n", q.LAKE_DECAY_MASS[c]);
    // every figure of the balance is printed
    if (kvl) {
        v.out("Mass gained from KVL kinetics   %14.4lf \n", q.LAKE_KVL_MASS_IN[c]);
        v.out("Mass lost to KVL kinetics       %14.4lf \n \n", q.LAKE_KVL_MASS_OUT[c]);
    }
    if (v.sed)
        v.out("Exchange with attached        %14.2lf \n \n", q.LAKE_SED_CONTAM_SOURCE_MASS[c]);
    v.out("Contam mass balance error       %14.4lf percent \n \n", v.o.LAKE_MASS_BALANCE[c]);
    // Same per-lake lines as the event block, with the mass divided by 1000.
    for (long l = 1; l <= ch.num_lakes; ++l) {
        v.out("Final Mass in lake %ld = %14.2lf \n", l, q.lake_mass[c][l] / 1000.0);
        v.out("Final Conc in lake %ld = %14.2lf \n \n", l, q.lake_conc[c][l]);
    }
}

void run_channel(const con_view& v, int first) {
    const quality_state& q = v.q;
    char buf[kNameRoom];
    v.out("\n\n *************   Channel Transport Summaries   **************** \n\n");
    for (int c = 1; c <= q.num_constituents; ++c) {
        const bool kvl = v.nutrients && v.nutrient(c);
        // The groundwater term is always an input, while its line is printed only with stream
        // loss.
        double in =
            q.CHAN_POINT_MASS[c] + q.CHAN_MASS_INIT[c] + q.CHAN_LAT_MASS[c] + q.CHAN_GW_MASS[c];
        double out = q.CHAN_MASS_OUT[c] + q.CHAN_MASS_FINAL[c];
        // With lakes, lake outflow is an input, and lake inflow and exchange are outputs.
        if (v.lakes) {
            in += q.LAKE_CHAN_OUTFLOW_MASS[c];
            out += q.LAKE_CHAN_EXCHANGE_MASS[c] + q.LAKE_CHAN_INFLOW_MASS[c];
        }
        if (v.table && v.contaminant(c)) out += q.CHAN_MASS_DECAY[c];
        if (kvl) {
            in += q.CHAN_KVL_MASS_IN[c];
            out += q.CHAN_KVL_MASS_OUT[c];
        }
        if (v.sed) con_add_exchange(q.CHAN_SED_SOURCE_MASS[c], in, out);
        // Uses the 1e-16 threshold, unlike the event channel block's 0.
        v.o.CHAN_MASS_BALANCE[c] = con_balance_error(in, out, kTransportThreshold);

        v.out("\n \n");
        if (v.contaminant(c))
            v.out("Channel Contaminant Transport Summary for Contaminant %5d \n", c);
        else if (v.nutrient(c) || v.sediment(c))
            v.out("Channel Contaminant Transport Summary for %s \n",
                  v.name(c, first, 0, v.nutrient(c), buf));
        v.out("Amounts are total for simulations in (Kg) \n \n");
        v.out("Dissolved\n");
        v.out("Initial Mass in Channels      %14.2lf \n", q.CHAN_MASS_INIT[c]);
        v.out("Final Mass in Channels        %14.2lf \n \n", q.CHAN_MASS_FINAL[c]);
        v.out("Mass gain from overland       %14.2lf \n", q.CHAN_LAT_MASS[c]);
        v.out("Point source mass gain        %14.2lf \n", q.CHAN_POINT_MASS[c]);
        if (v.lakes) v.out("Flux from lake                %14.2lf \n", q.LAKE_CHAN_OUTFLOW_MASS[c]);
        if (v.loss) v.out("Groundwater mass gain/loss    %14.2lf \n \n", q.CHAN_GW_MASS[c]);
        v.out("Outlet mass flux              %14.2lf \n", q.CHAN_MASS_OUT[c]);
        if (v.table && v.contaminant(c))
            v.out("Mass decay loss               %14.2lf \n", q.CHAN_MASS_DECAY[c]);
        if (kvl) {
            v.out("Mass gained from KVL kinetics   %14.6lf \n", q.CHAN_KVL_MASS_IN[c]);
            v.out("Mass lost to KVL kinetics       %14.6lf \n", q.CHAN_KVL_MASS_OUT[c]);
        }
        if (v.lakes) {
            v.out("Flux to lake                  %14.2lf \n", q.LAKE_CHAN_INFLOW_MASS[c]);
            v.out("Exchange with lake            %14.2lf \n", q.LAKE_CHAN_EXCHANGE_MASS[c]);
        }
        if (v.sed) v.out("Exchange with sediment        %14.2lf \n", q.CHAN_SED_SOURCE_MASS[c]);
        v.out("\n");
        v.out("Dissolved mass balance error       %14.4lf percent \n", v.o.CHAN_MASS_BALANCE[c]);
        v.out("\n");
        // The heading is printed even without sediment; the section under it is then empty.
        v.out("Attached\n");
        if (v.sed) {
            v.out("Lateral flow into channels    %14.2lf \n", v.q.CHAN_QLAT_SED_MASS[c]);
            v.out("Final suspended               %14.2lf \n", q.CHAN_SED_TOT_MASS[c]);
            // Printed with its sign flipped: 4 kg gained by the dissolved side shows here as -4.
            v.out("Exchange with dissolved       %14.2lf \n", -q.CHAN_SED_SOURCE_MASS[c]);
            v.out("Exiting outlet                %14.2lf \n", q.CHAN_OUTLET_SED_MASS[c]);
        }
        v.out("\n");
        // As in the event report, the lake block follows each constituent's channel block.
        if (v.lakes) run_lake(v, c);
    }
}

// A nutrient row holds a species on the surface and a soil pool that need not be its partner:
// what the species hands its pool by infiltration, and the pool its species by exfiltration,
// leaves one row for another (kg). What has no partner to take it leaves the watershed.
struct pool_handover {
    // infil_out and infil_in come from different arrays; they need not match.
    double infil_out = 0.0, infil_in = 0.0; // the species to its pool; this row's pool from its species
    double exfil_out = 0.0, exfil_in = 0.0; // the pool to its species; this row's species from its pool
    // Mass with no partner row, which mass_out_of_system counts as leaving the watershed.
    double lost = 0.0;                      // handed to no partner
};

// All fields are 0 unless soil transport is on and c is a nutrient kind. Row 3 infiltrating 2 kg
// with soil row 7 gives infil_out 2; with no soil row (below 1) it gives lost 2.
pool_handover handover_of(const con_view& v, int c) {
    const quality_state& q = v.q;
    pool_handover h;
    if (!v.soil || !v.any_nutrient(c)) return h;
    (ntr_soil_row(v.var, c) >= 1 ? h.infil_out : h.lost) += q.OV_INFIL_MASS[c];
    h.infil_in = q.SOIL_INFIL_MASS[c];
    // Exfiltration is handed over only with a water table. A row with no surface partner adds its
    // exfiltration to lost.
    if (v.wt) {
        (ntr_surface_row(v.var, c) >= 1 ? h.exfil_out : h.lost) += q.SOIL_EXFIL_MASS[c];
        const int pool = ntr_soil_row(v.var, c);
        // exfil_in reads the exfiltration recorded at the pool's row, not at c.
        if (pool >= 1) h.exfil_in = q.SOIL_EXFIL_MASS[pool];
    }
    return h;
}

// What left the watershed by the run's end: the steps' outflow, the groundwater's net loss
// (with explicit channels and an aquifer or stream loss), without soil transport the
// infiltration, and with it what a nutrient row handed to no partner.
double mass_out_of_system(const con_view& v, int c) {
    const quality_state& q = v.q;
    // Starts from the steps' outflow; each term below only adds.
    double out = q.GLOBAL_MASS_OUT[c];
    // Only a net groundwater loss adds: g = -3 adds 3, and g = +3 adds nothing.
    if (v.explic && (v.wt || v.loss)) {
        const double g = q.GLOBAL_GW_MASS[c];
        if (g <= 0.0) out -= g;
    }
    // Without soil transport, infiltrated mass has left the watershed.
    if (!v.soil) out += q.OV_INFIL_MASS[c];
    // Calls handover_of again, so the result matches the lost term run_global books.
    return out + handover_of(v, c).lost;
}

void run_global(const con_view& v, int first) {
    const quality_state& q = v.q;
    char buf[kNameRoom];
    v.out("\n\n *************   Global Transport Summaries   **************** \n\n");
    for (int c = 1; c <= q.num_constituents; ++c) {
        // this species' own reactions: a sum run on over the species would print another
        // species' gain or loss beside this one's balance
        double D = 0.0;
        // Global balance: initial mass, point sources and precipitation in; final mass and outflow
        // out. Further terms depend on the switches.
        double in = q.GLOBAL_MASS_INIT[c] + q.GLOBAL_POINT_SOURCE[c] + q.GLOBAL_PRECIP_MASS[c];
        double out = q.GLOBAL_MASS_FINAL[c] + q.GLOBAL_MASS_OUT[c];
        if (v.table && v.contaminant(c)) out += q.GLOBAL_MASS_DECAY[c];
        if (v.sediment(c)) con_add_exchange(q.OV_UPTAKE_MASS[c], in, out);
        // Overland KVL always, channel KVL when its arrays exist, lake KVL when lakes exist and
        // their arrays exist. Overland in 5, out 2 gives D = 3.
        if (v.nutrients && v.nutrient(c)) {
            in += q.OV_KVL_MASS_IN[c];
            out += q.OV_KVL_MASS_OUT[c];
            D += q.OV_KVL_MASS_IN[c] - q.OV_KVL_MASS_OUT[c];
            // Absent channel kinetics arrays leave both sides and D unchanged.
            if (q.CHAN_KVL_MASS_IN != nullptr) {
                in += q.CHAN_KVL_MASS_IN[c];
                out += q.CHAN_KVL_MASS_OUT[c];
                D += q.CHAN_KVL_MASS_IN[c] - q.CHAN_KVL_MASS_OUT[c];
            }
            // the lakes' reactions change the watershed's mass as much
            if (v.lakes && q.LAKE_KVL_MASS_IN != nullptr) {
                in += q.LAKE_KVL_MASS_IN[c];
                out += q.LAKE_KVL_MASS_OUT[c];
                D += q.LAKE_KVL_MASS_IN[c] - q.LAKE_KVL_MASS_OUT[c];
            }
        }
        // The global groundwater term is booked by its sign, but only with explicit channels and a
        // water table or stream loss.
        if (v.explic && (v.wt || v.loss)) {
            const double g = q.GLOBAL_GW_MASS[c];
            if (g <= 0.0)
                out -= g;
            else
                in += g;
        }
        // Without soil transport, exfiltration is a gain and infiltration a loss; with it, only
        // the soil's inflow from groundwater is a gain here.
        if (!v.soil) {
            if (v.wt) in += q.OV_EXFIL_MASS[c];
            out += q.OV_INFIL_MASS[c];
        } else {
            in += q.SOIL_MASS_IN[c];
        }
        // The handover goes on both sides: what a row hands over leaves it, and what its partner
        // hands it enters it.
        const pool_handover h = handover_of(v, c);
        in += h.infil_in + h.exfil_in;
        out += h.infil_out + h.exfil_out + h.lost;
        // A threshold of 0, so an in of 0 or less reports 0.
        v.o.GLOBAL_MASS_CON_ERROR[c] = con_balance_error(in, out, 0.0);

        v.out("\n \n");
        if (v.contaminant(c))
            v.out("Contaminant Transport Global Summary for Contaminant %5d \n", c);
        else if (v.nutrient(c) || v.sediment(c))
            v.out("Contaminant Transport Global Summary for %s \n",
                  v.name(c, first, 0, v.nutrient(c), buf));
        v.out("Amounts are total for simulations in (Kg) \n \n");
        v.out("Total initial mass            %14.2lf \n", q.GLOBAL_MASS_INIT[c]);
        v.out("Total final Mass              %14.2lf \n \n", q.GLOBAL_MASS_FINAL[c]);
        v.out("Point source inputs           %14.2lf\n", q.GLOBAL_POINT_SOURCE[c]);
        v.out("Precipitation inputs          %14.2lf \n", q.GLOBAL_PRECIP_MASS[c]);
        // Always printed, though it enters the balance only under the switches above.
        v.out("Flux from GW to streams       %14.2lf \n", q.GLOBAL_GW_MASS[c]);
        // without soil transport the groundwater reaches the watershed at the surface
        if (!v.soil && v.wt) v.out("Exfiltration mass gain        %14.2lf \n", q.OV_EXFIL_MASS[c]);
        if (v.soil && v.nutrients && v.any_nutrient(c)) {
            v.out("Infiltration to its soil pool %14.2lf \n", h.infil_out);
            v.out("Infiltration from its species %14.2lf \n", h.infil_in);
            if (v.wt) {
                v.out("Exfiltration to its species   %14.2lf \n", h.exfil_out);
                v.out("Exfiltration from its pool    %14.2lf \n", h.exfil_in);
            }
        }
        if (v.soil) v.out("Soil mass in from groundwater %14.2lf \n \n", q.SOIL_MASS_IN[c]);
        // Recomputed for printing: it adds the groundwater loss, the infiltration without soil
        // transport and the unpartnered mass to the outflow.
        v.out("Total mass out of system      %14.2lf \n \n", mass_out_of_system(v, c));
        if (v.table && v.contaminant(c))
            v.out("Mass decay loss               %14.2lf \n", q.GLOBAL_MASS_DECAY[c]);
        if (v.sediment(c)) v.out("Eroded(+)/settled(-) sediment %14.2lf \n", q.OV_UPTAKE_MASS[c]);
        // D holds only this row's net kinetics, overland, channel and lake.
        if (v.nutrients && v.nutrient(c)) v.out("KVL gain/loss                 %14.2lf \n", D);
        v.out("\n");
        v.out("Contam mass balance error       %14.4lf percent \n", v.o.GLOBAL_MASS_CON_ERROR[c]);
    }
}

// The balance errors (percent) per constituent, made by the first summary that works them out.
void size_balance_errors(const main_var_struct* var) {
    // Both report entries call this before any block writes an error.
    output_state& o = *var->output;
    const int n = quality_view(var)->num_constituents;
    // Six error arrays, each sized to the constituent count and named alike in any allocation
    // message.
    for (fixed_array_1d<double>* a :
         {&o.SOIL_MASS_ERROR, &o.OV_MASS_ERROR, &o.CHAN_MASS_BALANCE, &o.LAKE_MASS_BALANCE,
          &o.event_lake_mass_balance, &o.GLOBAL_MASS_CON_ERROR})
        a->alloc_once(n, "constituent balance error");
}

} // namespace

void report_constituent_summaries(const main_var_struct* var) {
    // Sizing comes first: every block below writes into these arrays.
    size_balance_errors(var);
    // The view is built per report, so option changes made between reports show in the next one.
    const con_view v(var);
    if (v.soil) event_soil(v);
    // Found after the soil block, which picks its own first nutrient.
    const int first = first_nutrient(v.q);
    if (v.ov) event_overland(v, first);
    if (v.chan) event_channel(v, first);
}

void finish_constituent_summaries(const main_var_struct* var) {
    // Same order as the event report, but run_soil here takes its first nutrient from
    // first_nutrient.
    size_balance_errors(var);
    const con_view v(var);
    const int first = first_nutrient(v.q);
    if (v.soil) run_soil(v);
    if (v.ov) run_overland(v, first);
    if (v.chan) run_channel(v, first);
    // The global block depends on the con_trans option alone, independent of the soil, overland
    // and channel switches.
    if (quality_view(var)->con_trans) run_global(v, first);
    // The kinetics summary gets the same stream, which may be null.
    if (v.nutrients) ntr_print_kinetics_summary(var, v.fp);
}
