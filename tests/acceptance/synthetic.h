// Small synthetic projects for the acceptance tests, the same shapes as tools/make_project.py
// writes: a plane falling toward its last row (outlet in the middle of that row), optionally
// with seeded noise and pits, under uniform rain, optionally on Green-Ampt soil.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

namespace synthetic {

struct plane {
    int rows = 20, cols = 1;
    double cell = 10.0;  // m
    double slope = 0.01; // toward the last row and over the outlet
    double manning = 0.05;
    double rain = 50.0; // mm/h
    double rain_minutes = 80.0;
    double minutes = 80.0;
    double dt = 5.0;       // s
    double hyd_freq = 1.0; // min
    std::string overtype = "ADE";
    int threads = 0;         // NUM_THREADS card when above 0
    bool green_ampt = false; // uniform soil: 0.5 cm/h, 10 cm suction, porosity 0.45
    double noise = 0.0;      // m, seeded
    int pit_every = 0;       // a 0.3 m pit every this many cells each way
};

inline std::string grass_header(const plane& p) {
    char head[200];
    std::snprintf(head, sizeof head, "north: %g\nsouth: 0\neast: %g\nwest: 0\nrows: %d\ncols: %d\n",
                  p.rows * p.cell, p.cols * p.cell, p.rows, p.cols);
    return head;
}

inline std::string uniform_map(const plane& p, const std::string& value) {
    std::string s = grass_header(p);
    for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.cols; ++c)
            s += value + (c == p.cols ? "\n" : " ");
    return s;
}

// Writes project.prj and its maps into `folder` and returns the names of the files written.
inline std::vector<std::string> write(const plane& p, const std::string& folder) {
    std::mt19937 rnd(1);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int orow = p.rows, ocol = (p.cols + 1) / 2;
    std::string ele = grass_header(p);
    for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.cols; ++c) {
            double z = 100.0 + p.slope * p.cell * (p.rows - r) + p.noise * u(rnd);
            if (p.pit_every > 0 && r % p.pit_every == p.pit_every / 2 &&
                c % p.pit_every == p.pit_every / 2)
                z -= 0.3;
            if (p.noise > 0.0 && r == orow && c == ocol) z -= 1.0;
            char v[32];
            std::snprintf(v, sizeof v, "%.4f", z);
            ele += std::string(v) + (c == p.cols ? "\n" : " ");
        }
    std::vector<std::pair<std::string, std::string>> files = {{"project.msk", uniform_map(p, "1")},
                                                              {"project.ele", ele}};
    char cards[1200];
    std::snprintf(cards, sizeof cards,
                  "KORVEPROJECT\nWATERSHED_MASK project.msk\nELEVATION project.ele\nROWS %d\n"
                  "COLS %d\nGRIDSIZE %g\nTOT_TIME %g\nTIMESTEP %g\nHYD_FREQ %.9g\nOUTROW %d\n"
                  "OUTCOL %d\nOUTSLOPE %g\nSTART_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_UNIF\n"
                  "RAIN_INTENSITY %g\nRAIN_DURATION %g\nMANNING_N %g\nOVERTYPE %s\n"
                  "SUMMARY project.sum\nOUTLET_HYDRO project.otl\n",
                  p.rows, p.cols, p.cell, p.minutes, p.dt, p.hyd_freq, orow, ocol, p.slope, p.rain,
                  p.rain_minutes, p.manning, p.overtype.c_str());
    std::string prj = cards;
    if (p.threads > 0) prj += "NUM_THREADS " + std::to_string(p.threads) + "\n";
    if (p.green_ampt) {
        const std::pair<const char*, const char*> soil[] = {{"CONDUCTIVITY", "0.5"},
                                                            {"CAPILLARY", "10"},
                                                            {"POROSITY", "0.45"},
                                                            {"MOISTURE", "0.2"}};
        prj += "GREEN_AMPT\n";
        for (const auto& [card, value] : soil) {
            const std::string name = std::string("soil_") + card + ".asc";
            files.emplace_back(name, uniform_map(p, value));
            prj += std::string(card) + " " + name + "\n";
        }
    }
    files.emplace_back("project.prj", prj);
    std::vector<std::string> names;
    for (const auto& [name, text] : files) {
        korve_test::write_file(folder + "/" + name, text);
        names.push_back(name);
    }
    return names;
}

// The (minutes, m3/s) rows of a hydrograph file.
inline std::vector<std::pair<double, double>> hydrograph(const std::string& text) {
    std::vector<std::pair<double, double>> rows;
    const char* s = text.c_str();
    double t = 0.0, q = 0.0;
    int used = 0;
    while (std::sscanf(s, "%lf %lf%n", &t, &q, &used) == 2) {
        rows.emplace_back(t, q);
        s += used;
    }
    return rows;
}

} // namespace synthetic
