// The run's coupling record: what one process hands another within a run (water, and the loads
// it carries, over a boundary between two subsystems). Each term has one writer, the process
// folder named beside it, and is read by the folders named as its readers; a term that changes
// a reader's state (a cell's depth, a node's inflow) is applied by a verb of that reader's own
// folder, which the writer calls where the exchange happens, so the order of the additions is
// the step's own. The record's declaration is the framework's so that every process folder can
// reach it; the run makes and frees it with the run-state record (`var->coupling`), and each
// array is sized by its writer's set-up. tools/check_writes.py reads the `writer:` of every
// term below and accepts a write to the term from that folder only; docs/ARCHITECTURE.md keeps
// the same terms as the coupling table.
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

    // ---- storm sewer -> overland ----
    // m of water one outlet onto a cell adds to it, set by the sewer's outlets for overland's
    // `ov_take_sewer_outflow`, which they call at once
    double sewer_to_cell = 0.0; // writer: subsurface; readers: overland

    // ---- overland <-> channel ----
    // m of water the bank exchange of one stream entry adds to its cell (negative when the
    // channel takes it), set by the channel's exchange and overbank correction for overland's
    // `ov_take_bank_exchange`, which they call at once (a cell drained whole is emptied,
    // `ov_empty_cell`)
    double bank_to_cell = 0.0; // writer: channel; readers: overland

    // ---- snow -> overland ----
    // m of melt one melt wave hands a cell's surface, set by the melt step for overland's
    // `ov_take_melt`, which it calls at once (with snow calibration the melt step empties the
    // cell instead, `ov_empty_cell`)
    double melt_to_cell = 0.0; // writer: snow; readers: overland

    // ---- soil -> overland ----
    // m of water the exfiltration of the infiltration step adds to a cell's pond (negative
    // when the soil takes some back), set for overland's `ov_take_exfiltration`, which it calls
    // at once (where the soil takes back all the pond holds it empties the cell, `ov_empty_cell`)
    double exfil_to_cell = 0.0; // writer: soil; readers: overland
    // m of water a Richards column leaves ponded on its cell after its step [cell], set cell by
    // cell by the solver for overland's `ov_take_soil_pond`, which it calls at once, on the
    // thread that solved the column; sized by the solver's first call
    fixed_array_1d<double> soil_pond; // writer: soil; readers: overland

    // ---- channel lakes -> aquifer ----
    // the aquifer boundary code a channel lake gives a cell it takes in (a lake cell's) or lets
    // go (the cell's code before the lake came), set for subsurface's `gw_take_lake_bound`,
    // which the lake input and the lake step call at once
    int lake_gw_bound = 0; // writer: channel; readers: subsurface
};
