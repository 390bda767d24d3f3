// Whole runs on Green-Ampt soil through the driver for the soil-constituent tests: a small
// synthetic plane, or the valley network example, each with a land-use map of one class, a
// mapping table and the test's cards, run with a probe after every loop step.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "acceptance/synthetic.h"
#include "run/driver.h"
#include "test_util.h"
#include "whole_run.h"

namespace soil_run {

// Writes the plane `p` on Green-Ampt soil into `dir` with land use 1 everywhere, the mapping
// table `table` ("table.cmt") and the project's cards followed by `cards`, and runs it with
// `probe`; the screen output.
inline std::string run_plane(const korve_test::TempDir& dir, synthetic::plane p,
                             const std::string& table, const std::string& cards,
                             main_step_probe probe, int* status) {
    p.green_ampt = true;
    synthetic::write(p, dir.path());
    korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
    korve_test::write_file(dir.file("table.cmt"), table);
    const std::string prj = korve_test::read_file(dir.file("project.prj"));
    korve_test::write_file(dir.file("project.prj"), prj + "MAPPING_TABLE table.cmt\n" + cards);
    return whole_run::run_with_probe(dir, "project.prj", probe, status);
}

// The 5 x 3 plane of slope 0.05 under 80 mm/h for 20 of its 30 minutes at 10 s steps, on which
// the soil and sediment constituents run.
inline synthetic::plane eroding_plane() {
    synthetic::plane p;
    p.rows = 5;
    p.cols = 3;
    p.slope = 0.05;
    p.rain = 80.0;
    p.rain_minutes = 20.0;
    p.minutes = 30.0;
    p.dt = 10.0;
    return p;
}

// A map of the valley's 16 x 15 grid holding `value` everywhere.
inline std::string valley_grid(const std::string& value) {
    std::string map = "north: 480\nsouth: 0\neast: 450\nwest: 0\nrows: 16\ncols: 15\n";
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 15; ++c)
            map += value + " ";
        map += "\n";
    }
    return map;
}

// Copies the valley network example into `dir` with "landuse.asc" of one class and, with
// `green_ampt`, the soil maps of the synthetic plane's Green-Ampt soil; the project's text
// with its soil cards added (the caller writes it as "valley.prj").
inline std::string valley_project(const korve_test::TempDir& dir, bool green_ampt = true) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    for (const char* f : {"valley.msk", "valley.ele", "valley.cif", "valley.gst"})
        std::filesystem::copy_file(source + f, dir.file(f));
    korve_test::write_file(dir.file("landuse.asc"), valley_grid("1"));
    std::string prj = korve_test::read_file(source + "valley.prj");
    if (!green_ampt) return prj;
    prj += "GREEN_AMPT\n";
    for (const auto& [card, value] : {std::pair<const char*, const char*>{"CONDUCTIVITY", "0.5"},
                                      {"CAPILLARY", "10"},
                                      {"POROSITY", "0.45"},
                                      {"MOISTURE", "0.2"}}) {
        const std::string name = std::string("soil_") + card + ".asc";
        korve_test::write_file(dir.file(name), valley_grid(value));
        prj += std::string(card) + " " + name + "\n";
    }
    return prj;
}

} // namespace soil_run
