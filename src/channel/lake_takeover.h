// Lake take-over of stream nodes: a channel lake that has spread over the cells of the last
// nodes of an inflowing stream link takes those nodes (their water joins the lake) and gives
// them back when it withdraws. ex_flow_route calls it before its sub-steps when the network
// holds lakes.
#pragma once

class main_var_struct;

// Recomputes the lake fraction of every stream node, takes over the nodes lying wholly in
// lake cells from the downstream end of each link and releases those lying wholly outside.
// Returns 0, or -1 (message printed, code 4000 raised) when a released node gets no depth.
int lake_takeover(main_var_struct* var);
