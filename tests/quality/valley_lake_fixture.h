// The valley network example with a channel lake cutting its main channel, for the whole-run
// tests of channel constituents.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace valley_lake {

// The valley's main channel (link 3) cut by a lake over the cells (9,8) and (10,8): link 3
// keeps nodes 1-3, the lake is link 4, and link 5 takes the six nodes below to the outlet.
inline std::string lake_network(const std::string& cif) {
    std::string out = cif;
    const size_t at = out.find("LINK 3\n");
    std::ostringstream c;
    c << "LINK 3\nDX 30.0\nTRAPEZOID\nNODES 4\nMANNINGS_N 0.035\nNODE 1\nELEV 52.650\nXSEC\n"
         "BOTTOM_WIDTH 3.0\nBANKFULL_DEPTH 1.0\nSIDE_SLOPE 1.0\nNODE 2\nELEV 52.350\n"
         "NODE 3\nELEV 52.050\nNODE 4\nELEV 51.750\n"
         "LINK 4\nLAKE\nNODE 1\nELEV 51.30\nMINWSE 51.30\nINITWSE 52.30\nMAXWSE 55.0\n"
         "NUMPTS 2\n9 8 10 8\n"
         "LINK 5\nDX 30.0\nTRAPEZOID\nNODES 7\nMANNINGS_N 0.035\nNODE 1\nELEV 51.150\nXSEC\n"
         "BOTTOM_WIDTH 3.0\nBANKFULL_DEPTH 1.0\nSIDE_SLOPE 1.0\n";
    for (int k = 2; k <= 7; ++k)
        c << "NODE " << k << "\nELEV " << 51.150 - 0.3 * (k - 1) << "\n";
    out = out.substr(0, at) + c.str();
    const size_t links = out.find("LINKS 3\n");
    out.replace(links, 8, "LINKS 5\n");
    const size_t con = out.find("CONNECT 3 0 2 1 2\n");
    out.replace(con, 18, "CONNECT 3 4 2 1 2\nCONNECT 4 5 1 3\nCONNECT 5 0 1 4\n");
    return out;
}

// The valley's stream cells without the two under the lake, link 3's lower nodes moved to
// link 5.
inline std::string lake_stream_cells(const std::string& gst) {
    std::istringstream in(gst);
    std::ostringstream body;
    std::string line;
    int cells = 0;
    std::getline(in, line); // header
    std::getline(in, line); // count
    std::string cell, nodes, linknode;
    while (std::getline(in, cell) && std::getline(in, nodes) && std::getline(in, linknode)) {
        int link = 0, node = 0;
        double pct = 0.0;
        std::sscanf(linknode.c_str(), "LINKNODE %d %d %lf", &link, &node, &pct);
        if (link == 3 && (node == 4 || node == 5)) continue; // under the lake
        if (link == 3 && node > 5) {
            link = 5;
            node -= 5;
        }
        body << cell << "\n" << nodes << "\nLINKNODE " << link << " " << node << " 1.0\n";
        ++cells;
    }
    return "GRIDSTREAMFILE\nSTREAMCELLS " + std::to_string(cells) + "\n" + body.str();
}

} // namespace valley_lake
