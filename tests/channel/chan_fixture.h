// Fixture of the channel-input tests: a run state with a small grid (mask, cell elevations,
// 10 m cells), channel and grid-stream files written to the temporary folder, and the
// reader's screen output captured.
#pragma once

#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/run_state_fixture.h"

class ChanTest : public RunStateTest {
  protected:
    void SetUp() override {
        RunStateTest::SetUp();
        grid({"1111", "1111", "1110"}, 100.0);
    }

    // Gives the run state a grid of `pattern` ('1' active) whose cells all lie at `ground`.
    void grid(const std::vector<std::string>& pattern, double ground) {
        var->mask.reset();
        var->elev.reset();
        const int rows = static_cast<int>(pattern.size());
        const int cols = static_cast<int>(pattern[0].size());
        var->rows = var->grid_rows = rows;
        var->cols = var->grid_cols = cols;
        var->mask.alloc(rows + 1, cols + 1, "mask");
        int n = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                if (pattern[r - 1][c - 1] == '1') var->mask[r][c] = ++n;
        var->num_cells = n;
        var->elev.alloc(n, "elev");
        for (int k = 1; k <= n; ++k)
            var->elev[k] = ground;
        var->gridsize = 10.0;
    }

    // Writes the channel file (and the grid-stream file when given, which turns the
    // grid-stream tables on), reads them and keeps the screen output in `out`.
    int read(const std::string& chan_text, const std::string& gst_text = "") {
        const std::string chan_path = write("chan.txt", chan_text);
        var->channel_opts->channel_input = chan_path;
        gFILE chan, gst;
        chan.open(chan_path.c_str(), "r");
        if (!gst_text.empty()) {
            const std::string gst_path = write("chan.gst", gst_text);
            var->channel_opts->stream_cell_file = gst_path;
            gst.open(gst_path.c_str(), "r");
            var->chan->gst_active = 1;
        }
        capture();
        const int r = read_chan_input(chan, gst, var.get());
        out = captured();
        return r;
    }

    std::string out;
};

// A channel file: the header cards, the CONNECT cards and the link blocks.
inline std::string chan_file(int links, int maxnodes, const std::string& connects,
                             const std::string& blocks) {
    return "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS " + std::to_string(links) +
           "\nMAXNODES " + std::to_string(maxnodes) + "\n" + connects + blocks;
}

// One stream link of three given nodes at elevations 100, 99.5 and 99 with a trapezoid
// section on node 1.
inline std::string trapezoid_link(int link, const std::string& word = "TRAPEZOID") {
    const std::string l = std::to_string(link);
    return "LINK " + l + "\nDX 50.0\n" + word +
           "\nNODES 3\nMANNINGS_N 0.035\n"
           "NODE 1\nELEV 100.0\nXSEC\nBOTTOM_WIDTH 2.0\nBANKFULL_DEPTH 1.5\nSIDE_SLOPE 1.0\n"
           "NODE 2\nELEV 99.5\nNODE 3\nELEV 99.0\n";
}
