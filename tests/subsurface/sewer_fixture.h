// Storm-sewer networks for the solver and step tests: a network text read into a run state of
// the pipe fixture's grid (cells of 10 m, channel link 1 of five nodes), set up as the start-up
// chain would.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "pipe_fixture.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/superlink_solver.h"
#include "sewer_text.h"
#include "run/run_record.h"

namespace sewer_test {

// A run state holding network `text` (and the grid-pipe text `gpi` of its leaky pipes), set
// up for the storm-sewer step (no errors expected).
inline std::unique_ptr<run_record> sewer_state(const std::string& text,
                                                    const std::string* gpi = nullptr) {
    auto var = pipe_test::pipe_run_state();
    var->subsurface_opts->storm_sewer = 1;
    var->gridsize = 10.0;
    sewer_network& net = var->subsurface->sewer;
    const pipe_test::read_result r =
        pipe_test::read_texts(read_superlink, net, text, gpi, pipe_net_kind::sewer);
    EXPECT_EQ(r.rc, 0) << r.out;
    if (net.leaky) {
        net.superlink_tile_flow.alloc(net.max_nodes + 2, net.links, "superlink_tile_flow");
        var->subsurface->Q_tile_grid.alloc(var->num_cells, "Q_tile_grid");
        var->subsurface->vol_tile_grid.alloc(var->num_cells, "vol_tile_grid");
    }
    net.superlink_junc_gnum.alloc(net.junctions, "superlink_junc_gnum");
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] != 999)
            net.superlink_junc_gnum[j] = var->mask[net.junct_i[j]][net.junct_j[j]];
    net.superlink_node_gnum.alloc(net.node_rows, net.links, "superlink_node_gnum");
    for (int k = 1; k <= net.links; ++k)
        for (int m = 1; m <= net.superlink_cnodes[k] + 1; ++m)
            net.superlink_node_gnum[m][k] = var->mask[net.node_i[m][k]][net.node_j[m][k]];
    Setup_Superlink_Info(var.get());
    var->ov->h.alloc(var->num_cells, "h");
    return var;
}

} // namespace sewer_test
