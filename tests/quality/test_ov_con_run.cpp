// Whole runs with overland contaminants through the driver, on a plane without channels: the
// overland ledger closes after every transport step, the maps are written, steady rain of
// concentration c leaves the outlet at c, and neither SOURCEFILE nor the thread count
// changes the masses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "acceptance/synthetic.h"
#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "run/driver.h"
#include "sed_fixture.h"
#include "test_util.h"
#include "whole_run.h"
#include "output/map_dataset_reader.h"

namespace {

// What the probe saw in the run.
struct seen {
    int maps = 0;                        // map times
    std::vector<double> conc_at_map;     // constituent 1's concentration at the last map time
    int checks = 0;
    double worst = 0.0;                                // largest relative ledger gap
    double out = 0.0, final_mass = 0.0;                // kg leaving, g left at the end
    double last_out = 0.0, last_vol = 0.0, conc = 0.0; // outlet concentration of the last step
    double start = 0.0;                                // the run's first step (Julian days)
    double steady_from = 0.0, steady_to = 0.0;         // window of steady flow (min after start)
    double cell_dev = 0.0, outlet_dev = 0.0;           // largest relative departure from c there
    double rain_conc = 5.0;
    int window = 0; // steps seen in the window
};
seen probe_seen;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) == "mainloop_write_maps") {
        const int interval = var->map_interval < 1 ? 1 : var->map_interval;
        if ((var->step - 1) % interval != 0 || var->quality->num_constituents < 1) return;
        ++probe_seen.maps;
        probe_seen.conc_at_map.assign(var->quality->ov_conc[1] + 1,
                                      var->quality->ov_conc[1] + var->num_cells + 1);
        return;
    }
    if (std::string(step) != "mainloop_overland_transport") return;
    quality_state& q = *var->quality;
    if (q.num_constituents < 1) return;
    double mass = 0.0, pending = 0.0;
    for (int j = 1; j <= var->num_cells; ++j) {
        mass += q.ov_mass[1][j];
        pending += q.precip_mass[1][j];
    }
    const double in = q.OV_MASS_INIT[1] * 1000.0 + q.OV_PRECIP_MASS[1] * 1000.0 + pending +
                      q.OV_EXFIL_MASS[1] * 1000.0 + q.OV_UPTAKE_MASS[1] * 1000.0;
    const double out = (q.OV_MASS_OUT[1] + q.OV_MASS_DECAY[1] + q.OV_INFIL_MASS[1]) * 1000.0;
    const double gap = std::fabs(in - out + q.event_ov_neg_mass[1] * 1000.0 - mass);
    probe_seen.worst = std::max(probe_seen.worst, gap / std::max(in, 1e-300));
    ++probe_seen.checks;
    const double d_out = q.OV_MASS_OUT[1] * 1000.0 - probe_seen.last_out;
    const double d_vol = var->ov->tot_discharge_vol - probe_seen.last_vol;
    if (d_vol > 0.0) probe_seen.conc = d_out / d_vol;
    probe_seen.last_out = q.OV_MASS_OUT[1] * 1000.0;
    probe_seen.last_vol = var->ov->tot_discharge_vol;
    probe_seen.out = q.OV_MASS_OUT[1];
    probe_seen.final_mass = mass;
    if (probe_seen.start == 0.0) probe_seen.start = var->now;
    const double minutes = (var->now - probe_seen.start) * 1440.0;
    if (minutes < probe_seen.steady_from || minutes > probe_seen.steady_to) return;
    const double c = probe_seen.rain_conc;
    ++probe_seen.window;
    for (int j = 1; j <= var->num_cells; ++j)
        probe_seen.cell_dev =
            std::max(probe_seen.cell_dev, std::fabs(var->quality->ov_conc[1][j] / c - 1.0));
    if (d_vol > 0.0)
        probe_seen.outlet_dev = std::max(probe_seen.outlet_dev, std::fabs(d_out / d_vol / c - 1.0));
}

// Runs a plane with one contaminant (rain concentration 5 g/m3) and `extra` project lines.
std::string run_plane(korve_test::TempDir& dir, synthetic::plane p, const std::string& decay,
                      const std::string& extra, int map_type = 1, bool fresh = true) {
    synthetic::write(p, dir.path());
    korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
    korve_test::write_file(
        dir.file("table.cmt"),
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\nCONTAMINANT_TRANSPORT\n"
        "NUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\nPRECIP_CONC 5\nPARTITION 0\n"
        "NUM_IDS 1\nheader\n" +
            sed_test::row("1", "0.1 " + decay + " 0 0 0 0 0 0"));
    std::string prj = korve_test::read_file(dir.file("project.prj"));
    prj += "MAPPING_TABLE table.cmt\nOV_CON_TRANS\nALL_CONTAM_OUTPUT\nMAP_FREQ 10\nMAP_TYPE " +
           std::to_string(map_type) + "\n" + extra;
    korve_test::write_file(dir.file("project.prj"), prj);
    if (fresh) probe_seen = seen();
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "project.prj", probe, &status);
    EXPECT_EQ(status, 0) << screen;
    return screen;
}

TEST(OvConRun, RainWithInfiltrationAndDecayKeepsTheLedgerAndWritesTheMaps) {
    korve_test::TempDir dir{"korve_ovcon"};
    synthetic::plane p;
    p.rows = 5;
    p.cols = 3;
    p.slope = 0.02;
    p.rain = 60.0;
    p.rain_minutes = 20.0;
    p.minutes = 30.0;
    p.dt = 10.0;
    p.green_ampt = true;
    const std::string screen = run_plane(dir, p, "5", "");
    EXPECT_GT(probe_seen.checks, 100);
    EXPECT_LT(probe_seen.worst, 1e-9);
    EXPECT_GT(probe_seen.out, 0.0);
    for (const char* f : {"tracer.conc", "tracer.mass"}) {
        ASSERT_TRUE(std::filesystem::exists(dir.file(f))) << f;
        const std::string text = korve_test::read_file(dir.file(f));
        EXPECT_NE(
            text.find(std::string(f).find("conc") != std::string::npos ? "conc_01" : "mass_01"),
            std::string::npos);
    }
    const seen first = probe_seen;

    // SOURCEFILE changes nothing, and neither does the thread count.
    for (const std::string& extra : {std::string("SOURCEFILE sources.dat\n"), std::string()}) {
        SCOPED_TRACE(extra);
        korve_test::TempDir again{"korve_ovcon"};
        synthetic::plane q = p;
        if (extra.empty()) q.threads = 8;
        run_plane(again, q, "5", extra);
        EXPECT_EQ(probe_seen.out, first.out);
        EXPECT_EQ(probe_seen.final_mass, first.final_mass);
    }
    errptr = err_struct();
}

// The rain is the tracer's only source and nothing takes it up: at steady flow every cell and
// the outlet hold the rain's concentration, whatever the step and the overland scheme.
TEST(OvConRun, UniformTracerStaysUniformAtSteadyFlow) {
    struct shape {
        int rows, cols;
    };
    for (const shape g : {shape{2, 1}, shape{10, 3}})
        for (const char* scheme : {"EXPLICIT", "ADE", "ADE-PC"})
            for (const double dt : {2.0, 5.0, 10.0}) {
                SCOPED_TRACE(std::to_string(g.rows) + "x" + std::to_string(g.cols) + " " + scheme +
                             " dt " + std::to_string(dt));
                korve_test::TempDir dir{"korve_ovcon"};
                synthetic::plane p;
                p.rows = g.rows;
                p.cols = g.cols;
                p.slope = 0.02;
                p.rain = 60.0;
                p.rain_minutes = 30.0;
                p.minutes = 30.0;
                p.dt = dt;
                p.overtype = scheme;
                probe_seen = seen();
                probe_seen.steady_from = 20.0;
                probe_seen.steady_to = 29.0;
                run_plane(dir, p, "0", "", 1, false);
                EXPECT_GT(probe_seen.window, 50);
                EXPECT_LT(probe_seen.cell_dev, 1e-6);
                EXPECT_LT(probe_seen.outlet_dev, 1e-6);
                EXPECT_LT(probe_seen.worst, 1e-9);
            }
    errptr = err_struct();
}

TEST(OvConRun, SteadyRainLeavesTheOutletAtItsConcentration) {
    korve_test::TempDir dir{"korve_ovcon"};
    synthetic::plane p;
    p.rows = 4;
    p.cols = 1;
    p.slope = 0.05;
    p.rain = 60.0;
    p.rain_minutes = 60.0;
    p.minutes = 60.0;
    p.dt = 10.0;
    run_plane(dir, p, "0", "");
    EXPECT_NEAR(probe_seen.conc, 5.0, 5e-6);
    EXPECT_LT(probe_seen.worst, 1e-9);
    errptr = err_struct();
}

// A plane that neither infiltrates nor decays, under half an hour of rain.
synthetic::plane tracer_plane() {
    synthetic::plane p;
    p.rows = 5;
    p.cols = 3;
    p.slope = 0.02;
    p.rain = 60.0;
    p.rain_minutes = 30.0;
    p.minutes = 30.0;
    p.dt = 10.0;
    return p;
}

// OV_CON_MAP writes constituent 1's concentration at every map time, as the run state holds
// it. The map dataset and the contaminant's own datasets end with their closing record in
// both dataset forms; in the grid-file form each map time writes one grid file.
TEST(OvConRun, ConcentrationMapWrittenAtTheMapTimes) {
    const synthetic::plane p = tracer_plane();
    for (int map_type : {2, 1, 0}) {
        SCOPED_TRACE(map_type);
        korve_test::TempDir dir{"korve_ovcon"};
        if (map_type == 0)
            for (const char* folder : {"conmap", "tracer"}) // the contaminant's own maps
                std::filesystem::create_directory(dir.file(folder));
        run_plane(dir, p, "0", std::string("OV_CON_MAP ") + (map_type == 0 ? "conmap" : "con.dat") +
                                   "\n",
                  map_type);
        EXPECT_EQ(probe_seen.maps, 3); // minutes 0, 10 and 20
        const int cells = p.rows * p.cols;
        if (map_type == 2) {
            bool ok = false;
            const auto steps = map_dataset::read_binary(dir.file("con.dat"), cells, &ok);
            EXPECT_TRUE(ok);
            ASSERT_EQ(static_cast<int>(steps.size()), probe_seen.maps);
            EXPECT_EQ(steps.back().values, probe_seen.conc_at_map);
            for (const char* f : {"tracer.conc", "tracer.mass"}) {
                map_dataset::read_binary(dir.file(f), cells, &ok);
                EXPECT_TRUE(ok) << f;
            }
        } else if (map_type == 1) {
            EXPECT_EQ(map_dataset::ascii_steps(dir.file("con.dat")), probe_seen.maps);
            for (const char* f : {"con.dat", "tracer.conc", "tracer.mass"})
                EXPECT_TRUE(map_dataset::ascii_closed(dir.file(f))) << f;
        } else {
            for (int m = 1; m <= probe_seen.maps; ++m) {
                char name[64];
                std::snprintf(name, sizeof name, "conmap/contaminant_conc.%04d.asc", m);
                EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
            }
        }
    }
    errptr = err_struct();
}

// Under rain of 5 g/m3 every wet cell of the overland concentration map holds 5 once the
// rain has wet it.
TEST(OvConRun, ConcentrationMapOfAUniformRainTracerShowsTheRainConcentration) {
    const synthetic::plane p = tracer_plane();
    korve_test::TempDir dir{"korve_ovcon"};
    run_plane(dir, p, "0", "OV_CON_MAP con.dat\n", 2);
    bool ok = false;
    const auto steps = map_dataset::read_binary(dir.file("con.dat"), p.rows * p.cols, &ok);
    ASSERT_EQ(steps.size(), 3u);
    // The binary dataset holds single-precision values, and the transport keeps the rain's
    // concentration to 1e-6 relative: a float one step below 5 is still the rain's.
    for (size_t s = 1; s < steps.size(); ++s)
        for (double c : steps[s].values)
            EXPECT_NEAR(c, 5.0, 5e-6) << "map " << s;
    errptr = err_struct();
}

// OV_CON_MAP without overland constituent transport, or with the transport but no constituent
// to map (no contaminant table, no nutrients), stops at start-up and writes no map; so does a
// load map (CONTAM_MAP) that cannot be read, when the files are opened.
TEST(OvConRun, ConcentrationMapWithoutConstituentsIsRefused) {
    struct refusal {
        const char* cards;
        const char* message;
    };
    const refusal cases[] = {
        {"OV_CON_MAP con.dat\nMAP_TYPE 1\n",
         "Error: output card OV_CON_MAP needs overland constituent transport (OV_CON_TRANS), "
         "which this run does not simulate.\n"},
        // Transport with no constituent stops before any map is opened.
        {"OV_CON_TRANS\nOV_CON_MAP con.dat\nMAP_TYPE 1\n",
         "Error: constituent transport (OV_CON_TRANS) is on, but the project gives no "
         "constituent to carry"},
        {"OV_CON_TRANS\nCONTAM_MAP nowhere.asc\nOV_CON_MAP con.dat\nMAP_TYPE 1\n",
         "Error: Unable to open contam file.\n  (File: "},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.cards);
        korve_test::TempDir dir{"korve_ovcon"};
        synthetic::plane p;
        p.rows = 3;
        p.cols = 1;
        p.minutes = 10.0;
        synthetic::write(p, dir.path());
        std::string prj = korve_test::read_file(dir.file("project.prj"));
        korve_test::write_file(dir.file("project.prj"), prj + c.cards);
        int status = -1;
        const std::string screen = whole_run::run_with_probe(
            dir, "project.prj", [](main_var_struct*, const char*) {}, &status);
        EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
        EXPECT_FALSE(std::filesystem::exists(dir.file("con.dat")));
        errptr = err_struct();
    }
}

} // namespace
