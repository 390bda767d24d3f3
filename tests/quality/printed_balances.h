// Recomputes every constituent balance error of a summary file (the event reports' soil,
// overland, channel and lake blocks, and the end of the run's soil, overland, channel, lake
// and whole-watershed blocks) from the lines printed in the same block, and compares it with
// the error the block prints, within what the rounding of the printed figures allows.
#pragma once

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace printed_balances {

// How a printed line enters its block's balance.
enum role {
    // Each printed line's role decides which side of the balance its value joins in check; lines
    // whose label the block's table lacks are reported, not summed.
    IN,       // an input
    OUT,      // an output (a final store included)
    EXCHANGE, // signed: an input when positive, an output (its size) when not
    SIGNED,   // signed input (a net gain)
    GAIN,     // an input when positive; a loss already counted in another line when not
    SHOWN     // printed beside the balance, not part of it
};

// One kind of summary block: check recognises a block when a line matching `start` appears in the
// `dotted` style, and closes it at the line labelled `error_label`.
struct block_kind {
    const char* name;
    const char* start;       // label of the block's first line
    bool dotted;             // event report lines ("label ..... value")
    const char* error_label; // label of the line that prints the block's error
    // Maps each label the block may print to its role; within an open block any other label
    // becomes a fault.
    std::map<std::string, role> roles;
};

inline const std::vector<block_kind>& kinds() {
    // Built once on the first call and kept for the program's life, so callers may hold pointers
    // into it, as check does with `kind`. Event and run blocks may share a start label because
    // they differ in `dotted`.
    static const std::vector<block_kind> k = {
        {"event soil",
         "Initial Mass in Soil Column",
         true,
         "Soil mass balance error %",
         {{"Initial Mass in Soil Column", IN},
          {"Final Mass in Soil Column", OUT},
          {"Mass added by infiltration", IN},
          {"Exfiltration mass loss", OUT},
          {"Mass seepage to water table", OUT},
          {"Mass seepage from water table", IN},
          {"Soil decay mass", OUT},
          {"Surface water exchange from soil", OUT},
          {"Surface water exchange to soil", IN},
          {"KVL surface water exchange from soil", OUT},
          {"KVL surface water exchange to soil", IN},
          {"Sediment eroded(-)/deposited(+)", EXCHANGE}}},
        {"event overland",
         "Initial Dissolved Mass on Overland",
         true,
         "Dissolved mass balance error %",
         {{"Initial Dissolved Mass on Overland", IN},
          {"Final Dissolved Mass on Overland", OUT},
          {"Final attached to susp seds", SHOWN},
          {"Final total (attached+dissolved)", SHOWN},
          {"Initial undissolved mass", SHOWN},
          {"Final undissolved mass", SHOWN},
          {"Point source mass gain", IN},
          {"Exfiltration gain", SIGNED},
          {"Precipitation gain", IN},
          {"Uptake from soil", SIGNED},
          {"Uptake from soil (KVL)", SIGNED},
          {"Gained from KVL kinetics", IN},
          {"Infiltration", OUT},
          {"Outlet flux", OUT},
          {"Lateral flow to streams", OUT},
          {"Decay loss", OUT},
          {"Loss to KVL kinetics", OUT},
          {"Flux to lake", OUT},
          {"Negative mass", IN},
          {"Sediment source", EXCHANGE},
          {"Attached exiting outlet", SHOWN},
          {"Attached entering channels", SHOWN},
          {"Attached entering lakes", SHOWN}}},
        {"event channel",
         "Initial Dissolved Mass in Channels",
         true,
         "Contam mass balance error %",
         {{"Initial Dissolved Mass in Channels", IN},
          {"Final Dissolved Mass in Channels", OUT},
          {"Mass gain from overland", IN},
          {"Point source mass gain", IN},
          {"Mass gained in KVL kinetics", IN},
          {"Flow from lake to channel", IN},
          {"Exchange with lakes (-)", OUT},
          {"Groundwater net mass gain(+)/loss(-)", SIGNED},
          {"Exhange with sediments", EXCHANGE},
          {"Flows to lake", OUT},
          {"Outlet mass flux", OUT},
          {"Mass decay loss", OUT},
          {"Mass lost in KVL kinetics", OUT}}},
        {"event lake",
         "Initial Dissolved in Lakes",
         true,
         "Dissolved mass balance error %",
         {{"Initial Dissolved in Lakes", IN},
          {"Final Dissolved in Lakes", OUT},
          {"Precip", IN},
          {"Inflow", IN},
          {"Lake/chan exchange", SIGNED},
          {"Overland flux", IN},
          {"Point source", IN},
          {"Groundwater flux", SIGNED},
          {"Outflow", OUT},
          {"Dissolved decay loss", OUT},
          {"Exchange with attached", SIGNED}}},
        {"run soil",
         "Initial Mass in Soil Column",
         false,
         "Soil mass balance error",
         {{"Initial Mass in Soil Column", IN},
          {"Final Mass in Soil Column", OUT},
          {"Mass added by infiltration", IN},
          {"Mass seepage up from GW", IN},
          {"Uptake from soil", OUT},
          {"Soil decay mass", OUT},
          {"Uptake from soil (KVL)", OUT},
          {"KVL decay mass", OUT},
          {"Exfiltration mass loss", OUT},
          {"Mass seepage down to GW", OUT},
          {"Sediment eroded(-)/deposited", EXCHANGE}}},
        {"run overland",
         "Initial Dissolved mass on ov",
         false,
         "Contam mass balance error",
         {{"Initial Dissolved mass on ov", IN},
          {"Final Dissolved mass on ov", OUT},
          {"Initial undissolved mass", SHOWN},
          {"Final undissolved mass", SHOWN},
          {"Point source mass gain", IN},
          {"Exfiltration mass gain", SIGNED},
          {"Precipitation mass gain", IN},
          {"Uptake from soil", EXCHANGE},
          {"Sediment source", EXCHANGE},
          {"Mass loss to infiltration", OUT},
          {"Mass loss to stream", OUT},
          {"Outlet mass flux", OUT},
          {"Mass decay loss on overland", OUT},
          {"Mass gained from KVL kinetics", IN},
          {"Mass lost to KVL kinetics", OUT},
          {"Lateral flow to lake", OUT},
          {"Attached to susp sediments", SHOWN},
          {"Attached exiting watershed", SHOWN},
          {"Attached entering streams", SHOWN}}},
        {"run channel",
         "Initial Mass in Channels",
         false,
         "Dissolved mass balance error",
         {{"Initial Mass in Channels", IN},
          {"Final Mass in Channels", OUT},
          {"Mass gain from overland", IN},
          {"Point source mass gain", IN},
          {"Flux from lake", IN},
          {"Groundwater mass gain/loss", SIGNED},
          {"Outlet mass flux", OUT},
          {"Mass decay loss", OUT},
          {"Mass gained from KVL kinetics", IN},
          {"Mass lost to KVL kinetics", OUT},
          {"Flux to lake", OUT},
          {"Exchange with lake", OUT},
          {"Exchange with sediment", EXCHANGE}}},
        {"run lake",
         "Initial Mass in Lakes",
         false,
         "Contam mass balance error",
         {{"Initial Mass in Lakes", IN},
          {"Final Mass in Lakes", OUT},
          {"Mass gain from overland", IN},
          {"Mass channel trib inflow", IN},
          {"Mass lake outlet flow", OUT},
          {"Lake chan exchange mass", SIGNED},
          {"Point source mass gain", IN},
          {"Groundwater mass gain/loss", SIGNED},
          {"Precip mass flux", IN},
          {"Mass decay loss", OUT},
          {"Mass gained from KVL kinetics", IN},
          {"Mass lost to KVL kinetics", OUT},
          {"Exchange with attached", EXCHANGE}}},
        {"run global",
         "Total initial mass",
         false,
         "Contam mass balance error",
         {{"Total initial mass", IN},
          {"Total final Mass", OUT},
          {"Point source inputs", IN},
          {"Precipitation inputs", IN},
          {"Flux from GW to streams", GAIN},
          {"Soil mass in from groundwater", IN},
          {"Exfiltration mass gain", SIGNED},
          {"Infiltration to its soil pool", OUT},
          {"Infiltration from its species", IN},
          {"Exfiltration to its species", OUT},
          {"Exfiltration from its pool", IN},
          {"Total mass out of system", OUT},
          {"Mass decay loss", OUT},
          {"KVL gain/loss", SIGNED}}},
    };
    return k;
}

// One printed value: its label, the figure and half a unit of its last printed digit.
struct printed {
    // The label as printed, with no trailing space and without the dots of a dotted line.
    std::string label;
    // `half_unit` bounds the rounding of `value`: for "12.345" it is 0.5e-3 = 0.0005.
    double value = 0.0, half_unit = 0.0;
    bool dotted = false;
};

// The labelled value of a summary line, if it is one.
inline bool parse(const std::string& line, printed& p) {
    // Label, a space, two or more dots, whitespace, then a signed number that must have a decimal
    // point; group 3 holds the digits after it.
    static const std::regex dotted(R"(^(.*\S) \.{2,}\s+(-?\d+\.(\d+))\s*$)");
    // An undotted label followed by a decimal number and an optional "percent".
    static const std::regex plain(R"(^(\S.*\S)\s+(-?\d+\.(\d+))\s*(percent)?\s*$)");
    std::smatch m;
    // The dotted form is tried first, so a dotted line is never read as a plain one; plain lines
    // containing '=' are refused.
    if (std::regex_match(line, m, dotted))
        p.dotted = true;
    else if (std::regex_match(line, m, plain) && line.find('=') == std::string::npos)
        p.dotted = false;
    else
        return false;
    p.label = m[1].str();
    p.value = std::stod(m[2].str());
    // The number of fractional digits fixes the rounding: "0.25" has two, giving 0.005.
    p.half_unit = 0.5 * std::pow(10.0, -static_cast<double>(m[3].str().size()));
    return true;
}

struct result {
    // Counts only blocks that reached their error line; a block with no error line adds nothing
    // here.
    int checked = 0;                 // errors recomputed
    std::vector<std::string> faults; // every mismatch, unknown line or non-zero error
};

// Recomputes every error of `summary`; with `conserving`, every printed error must also be 0.
inline result check(const std::string& summary, bool conserving) {
    result r;
    const block_kind* kind = nullptr;
    std::vector<printed> lines;
    std::istringstream text(summary);
    std::string line;
    // Counts every line read, parsed or not, so messages give the line's place in the summary.
    int number = 0;
    while (std::getline(text, line)) {
        ++number;
        printed p;
        // Lines without a labelled number (headings, blank lines) are passed over in and out of
        // blocks.
        if (!parse(line, p)) continue;
        for (const block_kind& k : kinds())
            if (p.dotted == k.dotted && p.label == k.start) {
                // A start label opens a new block even if the previous one never printed its
                // error; the earlier block's lines are dropped.
                kind = &k;
                lines.clear();
            }
        // Lines outside a block, or in the other style from the block's, play no part in it.
        if (kind == nullptr || p.dotted != kind->dotted) continue;
        const std::string where =
            std::string(kind->name) + " block, line " + std::to_string(number) + ": " + line;
        // Every line before the error line is only collected; the balance is worked out when the
        // error line arrives.
        if (p.label != kind->error_label) {
            if (kind->roles.count(p.label) == 0)
                r.faults.push_back("a line the balance does not know, " + where);
            else
                lines.push_back(p);
            continue;
        }
        // `slack` sums the half units of the terms that entered the balance, the worst rounding
        // the printed terms can carry.
        double in = 0.0, out = 0.0, slack = 0.0;
        for (const printed& l : lines) {
            const double v = l.value;
            switch (kind->roles.at(l.label)) {
            case IN:
                in += v;
                break;
            case OUT:
                out += v;
                break;
            // Added with its sign, so a negative value lowers the inputs rather than raising the
            // outputs: with in 100, -2 gives in 98.
            case SIGNED:
                in += v;
                break;
            // A positive value adds to inputs, otherwise its size to outputs: -3.2 adds 3.2 to
            // out.
            case EXCHANGE:
                (v > 0.0 ? in : out) += std::fabs(v);
                break;
            // A value of zero or less is left out of both sides, though its half unit still joins
            // the slack.
            case GAIN:
                if (v > 0.0) in += v;
                break;
            // This `continue` resumes the outer loop over lines, so shown lines add no slack
            // either.
            case SHOWN:
                continue;
            }
            slack += l.half_unit;
        }
        // Percent of the inputs not accounted for by outputs: in 100 and out 99 give 1.0; with no
        // positive inputs the recomputed error is 0.
        const double recomputed = in > 0.0 ? (in - out) / in * 100.0 : 0.0;
        // Rounding of the printed terms moves the numerator by up to `slack` and the
        // denominator likewise; the printed error is rounded too.
        const double allowed =
            in > slack ? 100.0 * slack * (1.0 + std::fabs(in - out) / in) / (in - slack) * 2.0 +
                             p.half_unit
                       : 1e300;
        // From here on the block counts as checked whatever its outcome.
        ++r.checked;
        // Traced: in 100, out 99, slack 0.005, printed "1.00" (half unit 0.005): allowed =
        // 100*0.005*1.01/99.995*2 + 0.005, about 0.0151, so a printed 1.00 passes. When slack
        // reaches the inputs, allowed is 1e300 and any printed value passes.
        if (std::fabs(recomputed - p.value) > allowed)
            r.faults.push_back("recomputed " + std::to_string(recomputed) + " (within " +
                               std::to_string(allowed) + "), " + where);
        // In a conserving run the printed error must round to zero at its own precision, whatever
        // the recomputation gave.
        if (conserving && std::fabs(p.value) > p.half_unit)
            r.faults.push_back("a conserving run's error is not 0, " + where);
        // The error line closes the block; lines up to the next start label are skipped, and that
        // start clears the collected lines.
        kind = nullptr;
    }
    return r;
}

} // namespace printed_balances
