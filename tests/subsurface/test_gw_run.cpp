// Whole runs with groundwater through the per-run driver: a small V-catchment whose channel
// gains from, or loses to, an aquifer under soil-moisture accounting. The water balances
// close, a second run in the same process repeats the first, and the thread count changes
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/vee_project.h"
#include "framework/run_state.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_state.h"

namespace {

// What the groundwater step left after its last pass.
struct gw_figures {
    int steps = 0;
    std::vector<double> heads;
    double init_vol = 0.0, vol = 0.0; // aquifer water at the start and now, m3
    double inputs = 0.0, to_river = 0.0, from_river = 0.0, to_lake = 0.0, from_lake = 0.0;
    double end_to_river = 0.0, end_from_river = 0.0; // at the end of the run
    // The storm sewer's run ledger, unrounded: groundwater into its leaky pipes, what it
    // handed to channels and cells, what it holds at the end and what passed its boundaries.
    double sewer_in = 0.0, sewer_out = 0.0, sewer_stored = 0.0;
    // The run's ledgers as the summary computed them, unrounded: the aquifer's volume at the
    // end and what crossed its head boundaries, the overall error (percent of the water at the
    // start plus the rain), the water at the start and the rain.
    double end_vol = 0.0, end_inputs = 0.0, end_bound = 0.0;
    double overall = 0.0, init_total = 0.0, rain = 0.0;
    double pumped = 0.0;                                 // m3
    double start = 0.0, gw_until = 0.0, last_pass = 0.0; // Julian days
};
gw_figures gw_;

void take_gw(main_var_struct* var, const char* step) {
    whole_run::take_figures(var, step);
    if (std::string(step) == "main_finish_output") {
        // the run's totals, with the exchange booked after the last groundwater step
        gw_.end_to_river = var->chan->tot_gw_to_river_flux;
        gw_.end_from_river = var->chan->tot_river_to_gw_flux;
        const subsurface_state& g = *var->subsurface;
        gw_.sewer_in = g.total_gw_to_tile_vol + g.total_ov_to_superlink_vol;
        gw_.sewer_out = g.total_superlink_to_ov_vol + g.total_superlink_to_chan_vol +
                        g.superlink.boundary_out_vol;
        gw_.sewer_stored = g.final_drain_vol;
        gw_.end_vol = var->output->final_gw_vol;
        gw_.end_inputs = var->subsurface->tot_gw_inputs;
        gw_.end_bound = var->subsurface->tot_gw_head_bound_flux;
        gw_.overall = var->output->overall_mb_error;
        gw_.init_total = var->output->run_init_total_vol;
        gw_.rain = var->forcing->tot_precip_vol;
        gw_.pumped = var->subsurface->tot_gw_pumping;
        gw_.start = var->time_origin;
        gw_.last_pass = var->now;
        return;
    }
    if (std::string(step) != "mainloop_groundwater") return;
    const subsurface_state& g = *var->subsurface;
    if (g.gw_array_porosity == nullptr) return;
    gw_.heads.assign(g.elevgw.get() + 1, g.elevgw.get() + var->num_cells + 1);
    gw_.inputs = g.tot_gw_inputs;
    gw_.init_vol = var->soil->run_init_gw_vol;
    gw_.vol = 0.0;
    for (int i = 1; i <= var->num_cells; ++i)
        gw_.vol += (g.elevgw[i] - g.bottom_elev[i]) * g.gw_array_porosity[i] * var->gridsize *
                   var->gridsize;
    gw_.to_river = var->chan->tot_gw_to_river_flux;
    gw_.from_river = var->chan->tot_river_to_gw_flux;
    gw_.to_lake = var->chan->tot_gw_to_lake_flux;
    gw_.from_lake = var->chan->tot_lake_to_gw_flux;
    gw_.gw_until = g.gw_clock.last; // the step just run reached here
    ++gw_.steps;
}

// A map of the catchment's grid holding value(row, column).
std::string grid_text(const vee::shape& s, const std::function<double(int, int)>& value) {
    std::ostringstream o;
    o.precision(12);
    o << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << vee::cols(s) * s.cell
      << "\nwest: 0\nrows: " << s.rows << "\ncols: " << vee::cols(s) << "\n";
    for (int i = 1; i <= s.rows; ++i) {
        for (int j = 1; j <= vee::cols(s); ++j)
            o << (j > 1 ? " " : "") << value(i, j);
        o << "\n";
    }
    return o.str();
}

std::string uniform(const vee::shape& s, double v) {
    return grid_text(s, [v](int, int) { return v; });
}

// A map of the ground plus `offset` (m), or of boundary codes: 4 under the channel, else 1.
std::string shaped(const vee::shape& s, double offset, bool codes) {
    return grid_text(s, [&](int i, int j) {
        if (codes) return j == s.half + 1 ? 4.0 : 1.0;
        return vee::ground(s, i, j) + offset;
    });
}

// The maps and soil tables of `s` with a water table `table` m below the ground.
std::vector<std::pair<std::string, std::string>> gw_files(const vee::shape& s, double table) {
    const std::string layers = "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                               "0.5 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                               "0.2 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n";
    return {{"soil.map", uniform(s, 7)},          {"rich.txt", "1\n0\n7\n" + layers},
            {"k.map", uniform(s, 0.5)},           {"hc.map", uniform(s, 5.0)},
            {"phi.map", uniform(s, 0.45)},        {"thi.map", uniform(s, 0.3)},
            {"lam.map", uniform(s, 0.3)},         {"thr.map", uniform(s, 0.05)},
            {"wt.map", shaped(s, -table, false)}, {"bot.map", shaped(s, -20.0, false)},
            {"bound.map", shaped(s, 0.0, true)}};
}

// The catchment with redistribution soils over an aquifer whose table lies `table` m from
// the ground (the channel bed lies 1 m below it).
vee::shape gw_shape(double table, int threads = 1, int rows = 6, bool richards = false) {
    vee::shape s;
    s.rows = rows;
    s.half = 2;
    s.cell = 20.0;
    s.dt = 10;
    s.tot_min = 90;
    s.rain_min = 20;
    s.rain_mm_h = 20.0;
    s.cards = {"INF_REDIST",
               "CONDUCTIVITY k.map",
               "CAPILLARY hc.map",
               "POROSITY phi.map",
               "MOISTURE thi.map",
               "PORE_INDEX lam.map",
               "RESIDUAL_SAT thr.map",
               "WATER_TABLE wt.map",
               "GW_SIMULATION",
               "AQUIFER_BOTTOM bot.map",
               "GW_BOUNDFILE bound.map",
               "GW_TIMESTEP 600",
               "GW_UNIF_HYCOND 36",
               "GW_UNIF_POROSITY 0.45",
               "GW_LSOR_CON 1e-9",
               "STREAM_LOSS",
               "K_RIVER 0.5",
               "M_RIVER 1.0",
               "NUM_THREADS " + std::to_string(threads)};
    if (richards) {
        s.cards.erase(s.cards.begin(), s.cards.begin() + 7);
        s.cards.insert(s.cards.begin(),
                       {"INF_RICHARDS", "RICHARDS_C_OPTION brooks", "SOIL_TYPE_MAP soil.map",
                        "SOIL_LAYER_INPUT_FILE rich.txt", "AQUIFER_DELTA_Z 0.5"});
    }
    s.files = gw_files(s, table);
    return s;
}

struct run_result {
    gw_figures gw;
    std::string summary;
    std::string tiles; // the sewer's tile-flow dataset, when the run writes one
    int status = -1;
};

run_result run(const vee::shape& s) {
    gw_ = gw_figures{};
    run_result r;
    {
        vee::run v(s, take_gw);
        r.status = v.status;
        r.summary = v.file("vee.sum");
        r.tiles = v.file("tile.out");
        EXPECT_EQ(v.status, 0) << v.screen;
    }
    r.gw = gw_;
    return r;
}

// The percentage after `label` in the groundwater block of the summary.
double gw_error(const std::string& sum) {
    const size_t at = sum.find("GROUNDWATER CALCULATIONS");
    if (at == std::string::npos) return std::nan("");
    return whole_run::value_after(sum.substr(at), "Mass Balance error =             ");
}

TEST(GwRun, GainingAndLosingChannelsCloseTheBalances) {
    struct gw_case {
        const char* name;
        double table; // m below the ground
        bool gains;
    };
    const gw_case cases[] = {{"gaining", 0.5, true}, {"losing", 4.0, false}};
    for (const gw_case& c : cases) {
        SCOPED_TRACE(c.name);
        const run_result r = run(gw_shape(c.table));
        ASSERT_EQ(r.status, 0);
        ASSERT_GT(r.gw.steps, 5);
        if (c.gains)
            EXPECT_GT(r.gw.to_river, 1.0);
        else
            EXPECT_GT(r.gw.from_river, 1.0);
        // The aquifer's water changes by exactly what the steps put in.
        EXPECT_NEAR(r.gw.vol - r.gw.init_vol, r.gw.inputs, 1e-9 * r.gw.init_vol);
        EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
        // The exchange the channel step books after the last groundwater step is the
        // aquifer's at the end of the run: both balances close to their printed digits
        // (leaving it out put them 1e-3 % and 0.08 % off).
        const double overall = whole_run::value_after(
            r.summary, "Overall mass balance error =                        ");
        ASSERT_FALSE(std::isnan(overall)) << r.summary;
        EXPECT_LT(std::fabs(overall), 2e-6) << r.summary;
        const double surface = whole_run::value_after(
            r.summary, "Mass balance error of surface components =              ");
        ASSERT_FALSE(std::isnan(surface)) << r.summary;
        EXPECT_LT(std::fabs(surface), 1e-3);
    }
}

// Every stream node a groundwater-exchange location: each written mean times the length of
// its interval, summed over nodes and lines, is the run's stream-aquifer exchange to the
// file's printed digits, on a gaining and on a losing channel.
TEST(GwRun, ExchangeLocationsAddUpToTheAquifersExchange) {
    for (const double table : {0.5, 4.0}) {
        SCOPED_TRACE(table);
        vee::shape s = gw_shape(table);
        s.cards.push_back("IN_GWFLUX_LOCATION gwloc.txt");
        s.cards.push_back("OUT_GWFLUX_LOCATION gwflux.out");
        std::string loc = std::to_string(s.rows) + "\n";
        for (int n = 1; n <= s.rows; ++n)
            loc += "1 " + std::to_string(n) + "\n";
        s.files.push_back({"gwloc.txt", loc});
        gw_ = gw_figures{};
        vee::run v(s, take_gw);
        ASSERT_EQ(v.status, 0) << v.screen;
        const std::string out = v.file("gwflux.out");
        std::istringstream lines(out);
        std::string line;
        double total = 0.0, slack = 0.0, before = 0.0, last = 0.0;
        int count = 0;
        while (std::getline(lines, line)) {
            // "%14.8lf " elapsed minutes, then "%16.8lf " per location
            ASSERT_EQ(line.size(), 15u + 17u * s.rows) << line;
            std::istringstream in(line);
            double t = 0.0;
            in >> t;
            const double length = (t - before) * 60.0;
            before = last = t;
            for (int n = 1; n <= s.rows; ++n) {
                double q = 0.0;
                ASSERT_TRUE(in >> q) << line;
                total += q * length;
                slack += 0.5e-8 * length;
            }
            ++count;
        }
        EXPECT_EQ(count, s.tot_min / 5 + 1); // every 5 minutes from the start
        EXPECT_EQ(last, s.tot_min);
        const double exchange = gw_.end_to_river - gw_.end_from_river;
        EXPECT_GT(std::fabs(exchange), 1.0);
        EXPECT_EQ(exchange > 0.0, table < 1.0);
        EXPECT_NEAR(total, exchange, slack + 1e-9 * std::fabs(exchange)) << out;
    }
}

// The series of a long-term run of two days from 1 June 2020 (a leap year) with the aquifer
// feeding the stream, hourly: one line a series at every hour from the start to the end of
// the period, the 48th hour included, though the run's last pass comes one step before it;
// the exchange series, each mean times its interval, holds the summary's total exchange.
TEST(GwRun, LongTermSeriesCloseWithTheLineOfTheirLastHour) {
    vee::shape s = gw_shape(0.5);
    s.tot_min = 2 * 1440;
    s.hyd_freq = 60;
    s.rain_file = "rain.gag";
    std::string loc = std::to_string(s.rows) + "\n";
    for (int n = 1; n <= s.rows; ++n)
        loc += "1 " + std::to_string(n) + "\n";
    std::string weather;
    for (int day = 1; day <= 3; ++day)
        for (int hour = 0; hour < 24; ++hour)
            weather += "2020 6 " + std::to_string(day) + " " + std::to_string(hour) +
                       " 29.92 45 3 6 60 0.0 0.0\n";
    s.files.push_back({"gwloc.txt", loc});
    s.files.push_back({"hydloc.txt", "1\n1 " + std::to_string(s.rows) + "\n"});
    s.files.push_back({"weather.qta", weather});
    s.files.push_back({"alb.map", uniform(s, 0.2)});
    s.files.push_back(
        {"rain.gag", "EVENT \"dry\"\nNRGAG 1\nNRPDS 1\nCOORD 0 0\nGAGES 2020 6 1 0 0 0.0\n"});
    for (const char* card :
         {"LONG_TERM", "HMET_QTA weather.qta", "LATITUDE 40", "LONGITUDE 105", "GMT -7",
          "ET_CALC_DEARDORFF", "ALBEDO alb.map", "IN_GWFLUX_LOCATION gwloc.txt",
          "OUT_GWFLUX_LOCATION gwflux.out", "IN_HYD_LOCATION hydloc.txt",
          "OUT_HYD_LOCATION hyd.out", "RUNOFF_MMPH runoff.out", "CHAN_DISCHARGE chan_q.out"})
        s.cards.push_back(card);
    gw_ = gw_figures{};
    vee::run v(s, take_gw);
    ASSERT_EQ(v.status, 0) << v.screen;
    // The run's last pass is one step before the end of its period.
    EXPECT_NEAR((gw_.last_pass - gw_.start) * 1440.0, s.tot_min - s.dt / 60.0, 1e-6);

    // Decimal years count the minutes of 2020 from 1 January: 1 June 00:00 is minute 152 x 1440.
    constexpr double kYearMinutes = 527040.0;
    const double first_minute = 152.0 * 1440.0;
    struct series_case {
        const char* file;
        bool minutes; // the time column in minutes since the start, else the decimal year
    };
    for (const series_case& c :
         {series_case{"vee.otl", false}, series_case{"hyd.out", false},
          series_case{"gwflux.out", false}, series_case{"runoff.out", true}}) {
        SCOPED_TRACE(c.file);
        const std::string text = v.file(c.file);
        std::istringstream lines(text);
        std::string line;
        int hour = 0;
        while (std::getline(lines, line)) {
            const double t = std::stod(line);
            const double minute = c.minutes ? t : (t - 2020.0) * kYearMinutes - first_minute;
            ASSERT_NEAR(minute, 60.0 * hour, c.minutes ? 0.005 : 0.01) << line;
            ++hour;
        }
        EXPECT_EQ(hour, 49) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    }
    // The channel's link-node records: one for each of those times.
    const std::string records = v.file("chan_q.out");
    size_t count = 0;
    for (size_t at = records.find("\nTS "); at != std::string::npos;
         at = records.find("\nTS ", at + 1))
        ++count;
    EXPECT_EQ(count, 49u);

    // Each exchange mean times its interval (whole minutes), over nodes and lines, against the
    // run's exchange as the summary prints it.
    std::istringstream lines(v.file("gwflux.out"));
    std::string line;
    double total = 0.0, slack = 0.0, before = first_minute;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        double t = 0.0;
        in >> t;
        const double minute = std::round((t - 2020.0) * kYearMinutes);
        const double length = (minute - before) * 60.0;
        before = minute;
        for (int n = 1; n <= s.rows; ++n) {
            double q = 0.0;
            ASSERT_TRUE(in >> q) << line;
            total += q * length;
            slack += 0.5e-8 * length;
        }
    }
    const std::string sum = v.file("vee.sum");
    const double printed = whole_run::value_after(sum, "Total flux from gw to river=") -
                           whole_run::value_after(sum, "Total flux from river to gw=");
    EXPECT_GT(printed, 100.0) << sum;
    EXPECT_NEAR(total, printed, slack + 0.01) << sum;
    EXPECT_NEAR(total, gw_.end_to_river - gw_.end_from_river, slack);
}

// A channel lake with a bed (MLAKE) over cells coded 7 leaks into the aquifer below it; both
// ledgers close through the run.
TEST(GwRun, LakeWithABedExchangesWithTheAquifer) {
    vee::shape s = vee::lake_and_weir();
    s.cards = gw_shape(0.5).cards;
    const size_t lake = s.channel.find("LAKE\n");
    ASSERT_NE(lake, std::string::npos);
    s.channel.insert(lake + 5, "MLAKE 100.0\n");
    s.files = gw_files(s, 0.5);
    s.files.erase(std::remove_if(s.files.begin(), s.files.end(),
                                 [](const auto& f) { return f.first == "bound.map"; }),
                  s.files.end());
    // Lake cells 7 (the lake's four cells), stream cells 4.
    s.files.emplace_back("bound.map", grid_text(s, [&](int i, int j) {
                             if ((i == 5 && j == 5) || (i == 6 && j >= 4 && j <= 6)) return 7.0;
                             return j == s.half + 1 ? 4.0 : 1.0;
                         }));
    const run_result r = run(s);
    ASSERT_EQ(r.status, 0);
    EXPECT_GT(r.gw.from_lake, 0.1);
    EXPECT_NEAR(r.gw.vol - r.gw.init_vol, r.gw.inputs, 1e-9 * r.gw.init_vol);
    EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
    const double overall =
        whole_run::value_after(r.summary, "Overall mass balance error =                        ");
    ASSERT_FALSE(std::isnan(overall)) << r.summary;
    // Counting the lake's exchange with the aquifer as an outflow of the whole put this
    // 6e-4 % off (the 2.4 m3 the lake gave the aquifer); 6e-5 % (0.2 m3) remain unexplained.
    EXPECT_LT(std::fabs(overall), 1e-4) << r.summary;
}

// A water table without any groundwater or infiltration model is still read: the channel
// gains from a table above its bed (with the heads left at 0 m it would only lose).
TEST(GwRun, StaticWaterTableWithoutInfiltrationFeedsTheStream) {
    vee::shape s = gw_shape(0.5);
    s.cards = {"WATER_TABLE wt.map", "STREAM_LOSS", "K_RIVER 0.5", "M_RIVER 1.0"};
    static std::vector<double> heads;
    static double gained = 0.0, lost = 0.0;
    heads.clear();
    vee::run v(s, [](main_var_struct* var, const char* step) {
        if (heads.empty() && var->subsurface->elevgw.get() != nullptr)
            heads.assign(var->subsurface->elevgw.get() + 1,
                         var->subsurface->elevgw.get() + var->num_cells + 1);
        gained = var->chan->tot_gw_to_river_flux;
        lost = var->chan->tot_river_to_gw_flux;
        (void)step;
    });
    ASSERT_EQ(v.status, 0) << v.screen;
    EXPECT_NE(v.screen.find("reading water table map from file: "), std::string::npos) << v.screen;
    ASSERT_EQ(heads.size(), static_cast<size_t>(s.rows * vee::cols(s)));
    for (int i = 1; i <= s.rows; ++i)
        for (int j = 1; j <= vee::cols(s); ++j)
            EXPECT_NEAR(heads[static_cast<size_t>((i - 1) * vee::cols(s) + j - 1)],
                        vee::ground(s, i, j) - 0.5, 1e-9);
    EXPECT_GT(gained, 1.0) << v.screen << v.file("vee.sum");
    EXPECT_EQ(lost, 0.0);
}

// A map of the aquifer that is not there stops the run where the file opening reaches it,
// naming its role and its file: the boundary map (the first the aquifer opens) and the water
// table of a run without groundwater (the last).
TEST(GwRun, AMissingAquiferMapStopsTheRunAtItsOpening) {
    struct missing_case {
        const char* card; // the card naming the missing map
        const char* role;
        bool groundwater;
    };
    const missing_case cases[] = {{"GW_BOUNDFILE", "groundwater boundary", true},
                                  {"WATER_TABLE", "water table", false}};
    for (const missing_case& c : cases) {
        SCOPED_TRACE(c.card);
        vee::shape s = gw_shape(0.5);
        if (!c.groundwater) s.cards = {"WATER_TABLE wt.map", "STREAM_LOSS", "K_RIVER 0.5"};
        for (std::string& card : s.cards)
            if (card.rfind(std::string(c.card) + " ", 0) == 0)
                card = std::string(c.card) + " gone.map";
        gw_ = gw_figures{};
        vee::run v(s, take_gw);
        EXPECT_NE(v.status, 0);
        EXPECT_NE(v.screen.find("Error: Unable to open " + std::string(c.role) +
                                " file.\n  (File: gone.map)\n"),
                  std::string::npos)
            << v.screen;
        EXPECT_EQ(gw_.steps, 0);
    }
}

// The unrounded ledgers of run `r`: the aquifer's (its water at the end against the start and
// what its steps and boundaries put in) and the run's (the error of all stores against the
// rain), each relative to the rain.
void expect_ledgers_close(const run_result& r) {
    const gw_figures& g = r.gw;
    ASSERT_GT(g.rain, 1.0);
    EXPECT_NEAR(g.end_vol - g.init_vol, g.end_inputs + g.end_bound, 1e-9 * g.rain) << r.summary;
    EXPECT_LT(std::fabs(g.overall / 100.0 * (g.init_total + g.rain)), 1e-9 * g.rain) << r.summary;
    EXPECT_EQ(r.summary.find("greater than 1 percent"), std::string::npos);
}

// The Richards columns end at the water table and are rebuilt to it after every step. The
// solve moves the table through the columns' pores (0.4) while the summary counts the aquifer
// at its own porosity: the aquifer keeps the difference, so both ledgers close with the two
// alike and apart (with 0.45 the aquifer's ledger lost 7.9 m3 of the 80 m3 of rain over the
// gaining channel and made 47 m3 over the losing one). A node the falling table leaves behind is stretched over the drop with the
// water it had, below residual moisture: what raises it back is the aquifer's (the gaining
// channel's run created 0.48 m3 so).
TEST(GwRun, RichardsColumnsFollowTheAquifer) {
    struct gw_case {
        double table;
        bool gains;
    };
    for (const gw_case c : {gw_case{0.5, true}, gw_case{4.0, false}}) {
        SCOPED_TRACE(c.table);
        for (const char* porosity : {"GW_UNIF_POROSITY 0.45", "GW_UNIF_POROSITY 0.4"}) {
            SCOPED_TRACE(porosity);
            vee::shape sh = gw_shape(c.table, 1, 6, true);
            std::replace(sh.cards.begin(), sh.cards.end(), std::string("GW_UNIF_POROSITY 0.45"),
                         std::string(porosity));
            const run_result r = run(sh);
            ASSERT_EQ(r.status, 0);
            ASSERT_GT(r.gw.steps, 5);
            EXPECT_GT(c.gains ? r.gw.to_river : r.gw.from_river, 1.0);
            expect_ledgers_close(r);
            EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
        }
    }
}

TEST(GwRun, RunsInOneProcessRepeatAndThreadsChangeNothing) {
    const run_result first = run(gw_shape(0.5));
    // A run of another grid in between: nothing of it may reach the next run.
    const run_result other = run(gw_shape(0.5, 1, 9));
    const run_result again = run(gw_shape(0.5));
    const run_result threads = run(gw_shape(0.5, 3));
    ASSERT_EQ(first.gw.heads.size(), again.gw.heads.size());
    EXPECT_NE(other.gw.heads.size(), first.gw.heads.size());
    for (const run_result* r : {&again, &threads}) {
        EXPECT_EQ(r->gw.steps, first.gw.steps);
        EXPECT_EQ(r->gw.heads, first.gw.heads);
        EXPECT_EQ(r->gw.inputs, first.gw.inputs);
        EXPECT_EQ(r->gw.to_river, first.gw.to_river);
    }
}

// A water table within the soil zone (40 cm by default) rises and falls through the soil's
// pores (porosity 0.45), not the aquifer's (0.3): the aquifer holds what its steps put in,
// though its heads show less at its own porosity (the example's day lost 75 m3 so). A table
// in the zone at the start, one at the ground (stored fully, its water exfiltrating, its zone
// draining into the aquifer up to the run's last pass), both with a gaining channel; one that
// rises into a zone of 1.5 m from below it under a losing channel (the soil water of the band
// it swallows joins the aquifer); the two porosities alike; a losing channel over a deep table.
TEST(GwRun, TableInTheSoilZoneKeepsTheLedgersClosed) {
    struct zone_case {
        const char* name;
        double table; // m below the ground
        const char* porosity;
    };
    const zone_case cases[] = {{"in the zone", 0.3, "GW_UNIF_POROSITY 0.3"},
                               {"at the ground", 0.05, "GW_UNIF_POROSITY 0.3"},
                               {"rising into the zone", 1.6, "GW_UNIF_POROSITY 0.3"},
                               {"porosities alike", 0.3, "GW_UNIF_POROSITY 0.45"},
                               {"below the zone, losing", 4.0, "GW_UNIF_POROSITY 0.3"}};
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.name);
        vee::shape s = gw_shape(c.table);
        std::replace(s.cards.begin(), s.cards.end(), std::string("GW_UNIF_POROSITY 0.45"),
                     std::string(c.porosity));
        // A zone of 1.5 m, which the table 1.6 m deep enters under the losing channel.
        if (c.table > 1.5 && c.table < 2.0) s.cards.push_back("SOIL_MOIST_DEPTH 1.5");
        const run_result r = run(s);
        ASSERT_EQ(r.status, 0);
        ASSERT_GT(r.gw.steps, 5);
        expect_ledgers_close(r);
        EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
    }
}

// A well of 1 L/s under the west plane pumps its rate for as long as the aquifer's steps run,
// which is as long as the run: the whole run while the channel gains, and, over a deep table
// that a leakier bed lets the channel lose to, up to the pass on which the event run ends
// because the surface and the channel have run dry (before its time is up). Its water leaves
// both ledgers closed.
TEST(GwRun, AWellPumpsItsRateForAsLongAsTheRunGoesOn) {
    for (const double table : {0.5, 4.0}) {
        SCOPED_TRACE(table);
        vee::shape s = gw_shape(table);
        s.tot_min = 240;
        if (table > 1.0)
            std::replace(s.cards.begin(), s.cards.end(), std::string("K_RIVER 0.5"),
                         std::string("K_RIVER 5"));
        s.cards.push_back("MAPPING_TABLE wells.cmt");
        s.cards.push_back("USE_WELLS");
        s.files.push_back({"wells.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP wells.map \"Wells\"\n"
                                        "WELL_TABLE \"Wells\"\nNUM_IDS 1\n"
                                        "ID  DESCRIPTION  TIME_SERIES  RATE_M3S  SERIES\n"
                                        "1 Well                                                "
                                        "                                0 0.001 0\n"});
        s.files.push_back(
            {"wells.map", grid_text(s, [](int i, int j) { return i == 3 && j == 1 ? 1.0 : 0.0; })});
        const run_result r = run(s);
        ASSERT_EQ(r.status, 0);
        const gw_figures& g = r.gw;
        const double run_s = (g.last_pass - g.start) * 86400.0;
        if (table < 1.0)
            EXPECT_NEAR(run_s, s.tot_min * 60.0, 1e-3) << "the run goes on to its end";
        else
            EXPECT_LT(run_s, 0.5 * s.tot_min * 60.0) << "the run ends dry";
        // The aquifer's steps reach the run's last pass, and the well pumps all along (each
        // step's length is a difference of Julian days, some 1e-6 of it short).
        EXPECT_NEAR((g.gw_until - g.start) * 86400.0, run_s, 1e-6);
        EXPECT_NEAR(g.pumped, 0.001 * run_s, 1e-5 * g.pumped);
        expect_ledgers_close(r);
    }
}

// A leaky drain under the aquifer: a pipe 1.2 m deep across row 3 of the west plane, below a
// water table 0.5 m deep, drains into the channel at node 4. The aquifer's ledger counts what
// the pipe took, the summary books it as groundwater to tile drains and as drain water into
// the channel, and the balances close.
// The leaky drain of the west plane: a pipe 1.2 m deep across row 3, half of it under each of
// cells (3, 1) and (3, 2), into the channel at node 4.
void add_leaky_drain(vee::shape& s) {
    const double g1 = vee::ground(s, 3, 1), g3 = vee::ground(s, 3, 3);
    std::ostringstream net;
    net.precision(12);
    net << "SJUNC 1 " << g1 << " " << g1 - 1.2 << " 1 0 3 1\n"
        << "SJUNC 2 " << g3 << " " << g3 - 1.2 << " 1 999 1 4\n"
        << "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 " << g1 << " " << g1 - 1.2 << " 1 0 3 1\n"
        << "NODE 2 " << g3 << " " << g3 - 1.2 << " 1 0 3 3\n"
        << "PIPE 1 1 0.2 0 0.01 0.013 40 10 20 0\n";
    s.cards.push_back("STORM_DRAIN drains.txt");
    s.cards.push_back("DRAIN_GRID_PIPE drains.gpi");
    s.files.push_back({"drains.txt", net.str()});
    s.files.push_back({"drains.gpi", "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 3 1\nNUMPIPES 1\n"
                                     "SPIPE 1 1 0.5\nCELLIJ 3 2\nNUMPIPES 1\nSPIPE 1 1 0.5\n"});
}

TEST(GwRun, LeakyDrainTakesGroundwaterIntoTheChannel) {
    vee::shape s = gw_shape(0.5);
    add_leaky_drain(s);
    const run_result r = run(s);
    ASSERT_EQ(r.status, 0);
    using whole_run::value_after;
    const double tiles = value_after(r.summary, "Volume of groundwater to tile drains            ");
    EXPECT_GT(tiles, 1.0) << r.summary;
    EXPECT_NEAR(value_after(r.summary, "Volume of subsurface drains to channels         "), tiles,
                0.02)
        << r.summary;
    EXPECT_EQ(value_after(r.summary, "To tile drains                   "), tiles) << r.summary;
    EXPECT_NEAR(r.gw.vol - r.gw.init_vol, r.gw.inputs, 1e-9 * r.gw.init_vol);
    EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
    EXPECT_LT(
        std::fabs(value_after(r.summary, "Overall mass balance error =                        ")),
        0.01)
        << r.summary;
}

} // namespace

namespace {

// A leaky storm sewer across row 3 of the west plane: junction 1 (no inlet) at column 1, one
// pipe to an outlet into the channel at node 4, half of it under each of cells (3, 1) and
// (3, 2), `depth` m below the ground, its walls of `conductivity` cm/h.
void add_leaky_sewer(vee::shape& s, double depth, double conductivity) {
    const double g1 = vee::ground(s, 3, 1), g3 = vee::ground(s, 3, 3);
    std::ostringstream net;
    net.precision(12);
    net << "SJUNC 1 " << g1 << " " << g1 - depth << " 1 0 3 1\n"
        << "SJUNC 2 " << g3 << " " << g3 - depth << " 1 999 1 4\n"
        << "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 " << g1 << " " << g1 - depth << " 0 0 3 1\n"
        << "NODE 2 " << g3 << " " << g3 - depth << " 0 0 3 3\n"
        << "PIPE 1 1 0.2 0 0.01 0.013 40 " << conductivity << " 20 0\n";
    s.cards.push_back("STORM_SEWER sewer.txt");
    s.cards.push_back("GRID_PIPE sewer.gpi");
    s.files.push_back({"sewer.txt", net.str()});
    s.files.push_back({"sewer.gpi", "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 3 1\nNUMPIPES 1\n"
                                    "SPIPE 1 1 0.5\nCELLIJ 3 2\nNUMPIPES 1\nSPIPE 1 1 0.5\n"});
}

} // namespace

// The leaky sewer under the aquifer takes groundwater into the channel: the aquifer's ledger
// counts what the pipe took (its table falls), the summary books it as groundwater to tile
// drains and the balances close. Over a water table that nothing lowers (Richards soils, no
// groundwater model) the same water comes from outside the stores: the overall balance counts
// it as an input, or the run would report the pipe's water as created.
TEST(GwRun, LeakySewerTakesGroundwaterIntoTheChannel) {
    using whole_run::value_after;
    struct sewer_case {
        const char* name;
        bool aquifer;
    };
    for (const sewer_case c : {sewer_case{"aquifer", true}, sewer_case{"static table", false}}) {
        SCOPED_TRACE(c.name);
        // Without the groundwater model the Richards columns put the aquifer's bottom 0.1 m
        // under the table: the pipe lies between the two, with little head over it, and
        // porous walls make up for that.
        vee::shape s = c.aquifer ? gw_shape(0.5) : gw_shape(0.5, 1, 6, true);
        if (!c.aquifer)
            s.cards.erase(std::find(s.cards.begin(), s.cards.end(), std::string("GW_SIMULATION")));
        add_leaky_sewer(s, c.aquifer ? 1.2 : 0.59, c.aquifer ? 10.0 : 1000.0);
        s.cards.push_back("PIPE_TILE tile.out");
        const run_result r = run(s);
        ASSERT_EQ(r.status, 0);
        const double tiles =
            value_after(r.summary, "Volume of groundwater to tile drains            ");
        EXPECT_GT(tiles, 0.5) << r.summary;
        const double to_chan =
            value_after(r.summary, "Volume of subsurface drains to channels         ");
        const double left = value_after(r.summary, "Final volume in drains=");
        EXPECT_NEAR(to_chan + left, tiles, 0.01) << r.summary;
        EXPECT_LT(
            std::fabs(value_after(r.summary, "Subsurface drain mass bal error m^3=            ")),
            0.006)
            << r.summary;
        EXPECT_NEAR(r.gw.sewer_in, r.gw.sewer_out + r.gw.sewer_stored, 1e-9 * r.gw.sewer_in);
        EXPECT_LT(std::fabs(value_after(r.summary,
                                        "Overall mass balance error =                        ")),
                  0.01)
            << r.summary;
        if (c.aquifer) {
            EXPECT_NEAR(r.gw.vol - r.gw.init_vol, r.gw.inputs, 1e-9 * r.gw.init_vol);
            EXPECT_EQ(gw_error(r.summary), 0.0) << r.summary;
            EXPECT_EQ(value_after(r.summary, "To tile drains                   "), tiles)
                << r.summary;
        }
        // The tile dataset: a record per output time, the one superlink's one pipe taking
        // groundwater in every record after the first (the inflow of the sewer step before it).
        ASSERT_EQ(r.tiles.rfind("KORVE_LINKNODE_SUPERLINK_TILE_FLOW\nNUM_LINKS     1\n", 0), 0u)
            << r.tiles << r.summary;
        int records = 0;
        for (size_t at = r.tiles.find("\nTS    "); at != std::string::npos;
             at = r.tiles.find("\nTS    ", at + 1)) {
            const std::string line = r.tiles.substr(r.tiles.find('\n', at + 1) + 1);
            EXPECT_EQ(line.rfind("1   1  ", 0), 0u) << line;
            if (records > 0) {
                EXPECT_GT(std::stod(line.substr(7)), 0.0) << line;
            }
            ++records;
        }
        EXPECT_GT(records, 5) << r.tiles;
    }
}

// An aquifer without a soil model keeps its heads as read: every cell is held as a code-5
// cell is, and what a leaky sewer pipe or drain takes from it is supplied by the boundary. The
// summary books the pipes' water as flux across head boundaries, the aquifer's volume stays,
// and both ledgers close, whether the pipes lie under free cells or under held ones (under free
// cells the sewer's 2.42 m3 and the drain's 2.5 m3 were made from nothing: overall errors of
// -0.0023 % and -0.0024 %).
TEST(GwRun, PipesUnderAnAquiferWhoseHeadsStayTakeTheBoundarysWater) {
    using whole_run::value_after;
    struct pipe_case {
        const char* name;
        bool sewer;
        bool held; // the pipes' cells coded 5
    };
    const pipe_case cases[] = {{"sewer, free cells", true, false},
                               {"sewer, held cells", true, true},
                               {"drain, free cells", false, false},
                               {"drain, held cells", false, true}};
    for (const pipe_case& c : cases) {
        SCOPED_TRACE(c.name);
        vee::shape s = gw_shape(0.5);
        // no soil model, no stream exchange: the aquifer only feeds the pipes
        s.cards.erase(s.cards.begin(), s.cards.begin() + 7);
        for (const char* card : {"STREAM_LOSS", "K_RIVER 0.5", "M_RIVER 1.0"})
            s.cards.erase(std::find(s.cards.begin(), s.cards.end(), std::string(card)));
        for (auto& f : s.files)
            if (f.first == "bound.map")
                f.second = grid_text(
                    s, [&](int i, int j) { return c.held && i == 3 && j <= 2 ? 5.0 : 1.0; });
        if (c.sewer)
            add_leaky_sewer(s, 1.2, 10.0);
        else
            add_leaky_drain(s);
        const run_result r = run(s);
        ASSERT_EQ(r.status, 0);
        const double tiles =
            value_after(r.summary, "Volume of groundwater to tile drains            ");
        EXPECT_GT(tiles, 0.5) << r.summary;
        EXPECT_EQ(value_after(r.summary, "Flux across head boundaries=     "), tiles) << r.summary;
        EXPECT_NEAR(r.gw.end_vol, r.gw.init_vol, 1e-9 * r.gw.init_vol);
        ASSERT_EQ(r.gw.heads.size(), static_cast<size_t>(s.rows * vee::cols(s)));
        for (int i = 1; i <= s.rows; ++i)
            for (int j = 1; j <= vee::cols(s); ++j)
                EXPECT_NEAR(r.gw.heads[static_cast<size_t>((i - 1) * vee::cols(s) + j - 1)],
                            vee::ground(s, i, j) - 0.5, 1e-9);
        expect_ledgers_close(r);
        EXPECT_EQ(value_after(r.summary, "Overall mass balance error =                        "),
                  0.0)
            << r.summary;
    }
}
