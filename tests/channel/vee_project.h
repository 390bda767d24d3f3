// A tilted V-catchment with a channel, written as a whole project into a temporary folder and
// run through the per-run driver: two planes sloping towards a middle column of stream cells,
// whose channel (one rectangular link, one computational node per stream cell) carries the
// water to the outlet at the southern end. The figures of the event balance come from the
// run state (whole_run.h).
#pragma once

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "whole_run.h"

namespace vee {

struct shape {
    int rows = 50;                  // cells along the channel
    int half = 40;                  // cells of one plane across
    double cell = 20.0;             // grid size, m
    double cross_slope = 0.05;      // plane slope towards the channel
    double along_slope = 0.02;      // slope along the channel
    double plane_n = 0.015;         // Manning n of the planes
    double chan_n = 0.15;           // Manning n of the channel
    double chan_width = 20.0;       // channel bottom width, m
    double bed_below = 1.0;         // channel bed below the stream cells' ground, m
    double rain_mm_h = 10.8;        // uniform rain, mm/h
    int rain_min = 180;             // rain duration, min
    int tot_min = 180;              // run length, min
    int dt = 10;                    // time step, s
    int hyd_freq = 5;               // series interval, min
    std::vector<std::string> cards; // more project cards
    std::string rain_file;          // a rain file in place of the uniform storm
    std::string chan_extra;         // appended to the channel file
    std::string channel, stream;    // channel and grid-stream files in place of the single link
    std::vector<std::pair<std::string, std::string>> files; // more files (name, text)
};

inline int cols(const shape& s) {
    return 2 * s.half + 1;
}

// Ground of row i (1 at the north), column j; the stream cells lie in column half + 1.
inline double ground(const shape& s, int i, int j) {
    const double y = (i - 0.5) * s.cell;
    const double along = 10.0 + s.along_slope * (s.rows * s.cell - y);
    return along + s.cross_slope * s.cell * std::abs(j - (s.half + 1));
}

inline std::string grass_map(const shape& s, bool elevation) {
    std::ostringstream o;
    o.precision(10);
    o << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << cols(s) * s.cell
      << "\nwest: 0\nrows: " << s.rows << "\ncols: " << cols(s) << "\n";
    for (int i = 1; i <= s.rows; ++i) {
        for (int j = 1; j <= cols(s); ++j) {
            if (j > 1) o << ' ';
            if (elevation)
                o << ground(s, i, j);
            else
                o << 1;
        }
        o << "\n";
    }
    return o.str();
}

// One link of rows + 1 given nodes, computational node i under the stream cell of row i.
inline std::string channel_file(const shape& s) {
    std::ostringstream o;
    o.precision(10);
    o << "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 1\nMAXNODES " << s.rows + 1
      << "\nCONNECT 1 0 0\nLINK 1\nDX " << s.cell << "\nTRAPEZOID\nNODES " << s.rows + 1
      << "\nMANNINGS_N " << s.chan_n << "\n";
    for (int k = 1; k <= s.rows + 1; ++k) {
        const double y = (k - 1) * s.cell;
        o << "NODE " << k << "\nELEV " << 10.0 + s.along_slope * (s.rows * s.cell - y) - s.bed_below
          << "\n";
        if (k == 1)
            o << "XSEC\nBOTTOM_WIDTH " << s.chan_width << "\nBANKFULL_DEPTH 2.0\nSIDE_SLOPE 0.0\n";
    }
    return o.str() + s.chan_extra;
}

inline std::string stream_file(const shape& s) {
    std::ostringstream o;
    o << "GRIDSTREAMFILE\nSTREAMCELLS " << s.rows << "\n";
    for (int i = 1; i <= s.rows; ++i)
        o << "CELLIJ " << i << ' ' << s.half + 1 << "\nNUMNODES 1\nLINKNODE 1 " << i << " 1.0\n";
    return o.str();
}

// The overland outlet lies at the channel's end with an outlet slope that lets next to nothing
// out, so that the water leaves through the channel.
inline std::string project_file(const shape& s) {
    std::ostringstream o;
    o << "KORVEPROJECT\nWATERSHED_MASK vee.msk\nELEVATION vee.ele\nROWS " << s.rows << "\nCOLS "
      << cols(s) << "\nGRIDSIZE " << s.cell << "\nTOT_TIME " << s.tot_min << "\nTIMESTEP " << s.dt
      << "\nHYD_FREQ " << s.hyd_freq << "\nOUTROW " << s.rows << "\nOUTCOL " << s.half + 1
      << "\nOUTSLOPE 0.000000002\nSTART_DATE 2020 6 1\nSTART_TIME 0 0\n";
    if (s.rain_file.empty())
        o << "PRECIP_UNIF\nRAIN_INTENSITY " << s.rain_mm_h << "\nRAIN_DURATION " << s.rain_min;
    else
        o << "PRECIP_FILE " << s.rain_file;
    o << "\nMANNING_N " << s.plane_n
      << "\nOVERTYPE ADE\nDIFFUSIVE_WAVE\nCHANNEL_INPUT vee.cif\nSTREAM_CELL vee.gst\n"
         "SUMMARY vee.sum\nOUTLET_HYDRO vee.otl\n";
    for (const std::string& c : s.cards)
        o << c << "\n";
    return o.str();
}

// The project written and run.
struct run {
    korve_test::TempDir dir{"korve_vee"};
    std::string screen;
    int status = -1;

    // `probe` sees the run state after every loop row (by default the event figures).
    explicit run(const shape& s, main_step_probe probe = whole_run::take_figures) {
        korve_test::write_file(dir.file("vee.msk"), grass_map(s, false));
        korve_test::write_file(dir.file("vee.ele"), grass_map(s, true));
        korve_test::write_file(dir.file("vee.cif"),
                               s.channel.empty() ? channel_file(s) : s.channel);
        korve_test::write_file(dir.file("vee.gst"), s.stream.empty() ? stream_file(s) : s.stream);
        korve_test::write_file(dir.file("vee.prj"), project_file(s));
        for (const auto& [name, text] : s.files)
            korve_test::write_file(dir.file(name), text);
        whole_run::figures_ = whole_run::event_figures{};
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(probe);
        testing::internal::CaptureStdout();
        status = main_korve(dir.file("vee.prj").c_str(), nullptr, nullptr);
        std::fflush(stdout);
        screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
    }
    std::string file(const std::string& name) const {
        return korve_test::read_file(dir.file(name));
    }
};

// The stream column of a 12-row V broken into a stream link (rows 1-4), a channel lake over
// the stream cells of rows 5 and 6, a weir below the lake and a stream link (rows 7-12) to
// the outlet. The upper link's bed lies `upper_bed_below` m below its cells' ground: 1 m puts
// its last node below the lake's surface, so that it drains into the lake only once its
// water stands above that surface.
inline shape lake_and_weir(double upper_bed_below = 1.0) {
    shape s;
    s.rows = 12;
    s.half = 4;
    s.rain_min = 30;
    s.tot_min = 90;
    const auto bed = [&](double y) { return 10.0 + s.along_slope * (s.rows * s.cell - y) - 1.0; };
    std::ostringstream c;
    c.precision(10);
    c << "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 4\nMAXNODES 7\n"
         "CONNECT 1 2 0\nCONNECT 2 3 1 1\nCONNECT 3 4 1 2\nCONNECT 4 0 1 3\n"
         "LINK 1\nDX 20.0\nTRAPEZOID\nNODES 5\nMANNINGS_N 0.05\n";
    for (int k = 1; k <= 5; ++k) {
        c << "NODE " << k << "\nELEV " << bed((k - 1) * 20.0) + 1.0 - upper_bed_below << "\n";
        if (k == 1) c << "XSEC\nBOTTOM_WIDTH 3.0\nBANKFULL_DEPTH 2.0\nSIDE_SLOPE 1.0\n";
    }
    c << "LINK 2\nLAKE\nNODE 1\nELEV 24.0\nMINWSE 12.0\nINITWSE 13.2\nMAXWSE 16.0\n"
         "NUMPTS 4\n5 5 6 5 6 4 6 6\n"
         "LINK 3\nSTRUCTURE\nNUMSTRUCTS 1\nNODE 1\nELEV 12.5\nNODE 2\nELEV 12.4\n"
         "STRUCTTYPE WEIR\nCREST_LENGTH 4.0\nCREST_LOW_ELEV 13.2\nDISCHARGE_COEFF_FORWARD 1.7\n"
         "DISCHARGE_COEFF_REVERSE 1.7\n"
         "LINK 4\nDX 20.0\nTRAPEZOID\nNODES 7\nMANNINGS_N 0.05\n";
    for (int k = 1; k <= 7; ++k) {
        c << "NODE " << k << "\nELEV " << bed((5 + k) * 20.0) << "\n";
        if (k == 1) c << "XSEC\nBOTTOM_WIDTH 3.0\nBANKFULL_DEPTH 2.0\nSIDE_SLOPE 1.0\n";
    }
    s.channel = c.str();
    std::ostringstream g;
    g << "GRIDSTREAMFILE\nSTREAMCELLS 10\n";
    for (int i = 1; i <= 4; ++i)
        g << "CELLIJ " << i << " 5\nNUMNODES 1\nLINKNODE 1 " << i << " 1.0\n";
    for (int i = 7; i <= 12; ++i)
        g << "CELLIJ " << i << " 5\nNUMNODES 1\nLINKNODE 4 " << i - 6 << " 1.0\n";
    s.stream = g.str();
    return s;
}

// The lake of lake_and_weir drained straight by the stream link below it (no weir): link 1
// (rows 1-4) into the lake (link 2) over the stream cells of rows 5 and 6, link 3 (rows 7-12)
// from the lake to the outlet.
inline shape lake_to_stream(double upper_bed_below = 1.0) {
    shape s = lake_and_weir(upper_bed_below);
    std::string& c = s.channel;
    const auto swap = [&](const std::string& from, const std::string& to) {
        const size_t at = c.find(from);
        if (at != std::string::npos) c.replace(at, from.size(), to);
    };
    swap("LINKS 4\n", "LINKS 3\n");
    swap("CONNECT 3 4 1 2\nCONNECT 4 0 1 3\n", "CONNECT 3 0 1 2\n");
    const size_t weir = c.find("LINK 3\nSTRUCTURE");
    const size_t below = c.find("LINK 4\n");
    c.replace(weir, below + 7 - weir, "LINK 3\n");
    for (size_t at = s.stream.find("LINKNODE 4 "); at != std::string::npos;
         at = s.stream.find("LINKNODE 4 ", at))
        s.stream.replace(at, 11, "LINKNODE 3 ");
    return s;
}

// The (time, discharge) rows of an outlet hydrograph file.
inline std::vector<std::pair<double, double>> hydrograph(const std::string& text) {
    std::vector<std::pair<double, double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        double t = 0.0, q = 0.0;
        if (std::sscanf(line.c_str(), "%lf %lf", &t, &q) == 2) rows.emplace_back(t, q);
    }
    return rows;
}

} // namespace vee
