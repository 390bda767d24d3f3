// Small pipe networks for the reader tests: a 3 x 4 grid whose corner cell (1, 1) lies outside
// the watershed, network and grid-pipe texts read from memory, and a run state holding the
// grid and one channel link of five nodes whose node 3 lies in cell 7.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "framework/run_state.h"
#include "subsurface/pipe_network.h"
#include "run/run_record.h"

namespace pipe_test {

// Cell numbers of the 3 x 4 grid: (1, 1) is outside, the others 1..11 row by row.
inline void fill_mask(fixed_array_2d<int>& mask) {
    mask.alloc(3, 4, "mask");
    int k = 0;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            mask[r][c] = (r == 1 && c == 1) ? 0 : ++k;
}

// A text as an open stream (null for an absent file); closed with the object.
struct mem_file {
    std::string text;
    FILE* fp = nullptr;
    explicit mem_file(const std::string& t, bool absent = false) : text(t) {
        if (!absent) fp = text.empty() ? std::tmpfile() : fmemopen(text.data(), text.size(), "r");
    }
    ~mem_file() {
        if (fp != nullptr) std::fclose(fp);
    }
    mem_file(const mem_file&) = delete;
    mem_file& operator=(const mem_file&) = delete;
};

// What one reading of a network returned and printed.
struct read_result {
    int rc = 0;
    std::string out;
};

// Reads `net` (and `gpi`, null when absent) with `read` into `n`, catching what it prints.
template <class Net, class Read>
read_result read_texts(Read read, Net& n, const std::string& net, const std::string* gpi,
                       pipe_net_kind kind, int c_opt = 0) {
    static fixed_array_2d<int> mask;
    if (mask == nullptr) fill_mask(mask);
    mem_file f(net);
    mem_file g(gpi ? *gpi : std::string(), gpi == nullptr);
    pipe_read_setup s;
    s.kind = kind;
    s.c_opt = c_opt;
    s.net_name = "net.txt";
    s.gpi_name = "pipes.gpi";
    s.mask = mask;
    s.rows = 3;
    s.cols = 4;
    errptr = err_struct();
    testing::internal::CaptureStdout();
    read_result r;
    r.rc = read(f.fp, g.fp, s, n);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

// A run state with the grid, one channel link of five nodes and its grid-stream entry.
inline std::unique_ptr<run_record> pipe_run_state() {
    auto var = std::make_unique<run_record>();
    var->rows = 3;
    var->cols = 4;
    var->num_cells = 11;
    fill_mask(var->mask);
    channel_state& ch = *var->chan;
    ch.links = 1;
    ch.link_dim = 2;
    ch.node_dim = 6;
    ch.nx.alloc(1, "nx");
    ch.nx[1] = 5;
    ch.streamcells = 1;
    ch.gst_ncellsingrid.alloc(1, "gst_ncellsingrid");
    ch.gst_ncellsingrid[1] = 1;
    ch.gst_link.alloc(1, 1, "gst_link");
    ch.gst_node.alloc(1, 1, "gst_node");
    ch.gst_gnum.alloc(1, 1, "gst_gnum");
    ch.gst_link[1][1] = 1;
    ch.gst_node[1][1] = 3;
    ch.gst_gnum[1][1] = 7;
    return var;
}

class PipeTest : public ::testing::Test {
  protected:
    void SetUp() override { errptr = err_struct(); }
    void TearDown() override { errptr = err_struct(); }
};

} // namespace pipe_test
