// The run's coupling record: what one process hands another within a run (water, and the loads
// it carries, over a boundary between two subsystems). Each term has one writer, the process
// folder named beside it, and is read by the folders named as its readers; a term that changes
// a reader's state (a cell's depth, a node's inflow) is applied by a verb of that reader's own
// folder, which the writer calls where the exchange happens, so the order of the additions is
// the step's own. A value handed over once, at the moment it is made, is no term: it is an
// argument of the reader's verb (`ov_take_bank_exchange(var, c, dh)`). The record's declaration
// is the framework's so that every process folder can reach it; the run makes and frees it with
// the run-state record (`var->coupling`), and each array is sized by its writer's set-up.
// tools/check_writes.py reads the `writer:` of every term below and accepts a write to the term
// from that folder only; docs/ARCHITECTURE.md keeps the same terms as the coupling table.
#pragma once

#include "framework/fixed_array.h"

struct coupling_record {
    // ---- storm sewer -> channel ----
    // the sewer's junctions, and the channel node and link each outlet to the channel delivers
    // to [junction] (0 for a junction that is no such outlet), set by the sewer's set-up
    int sewer_junctions = 0;                  // writer: subsurface; readers: channel
    fixed_array_1d<int> sewer_outlet_node;    // writer: subsurface; readers: channel
    fixed_array_1d<int> sewer_outlet_link;    // writer: subsurface; readers: channel
    // m3 the sewer's channel outlets delivered to each junction's channel node since the channel
    // step last booked them [junction]; the channel routes it and has the sewer book and clear it
    fixed_array_1d<double> sewer_to_chan; // writer: subsurface; readers: channel
    // 1 when the sewer's last step delivered water to a channel node
    int sewer_to_chan_flag = 0; // writer: subsurface; readers: channel
};
