// The two kernels of the channel routing scheme: the discharge leaving every node (diffusive
// wave between nodes, structure links, the outlet) and the continuity update of the flow areas
// of the routed links over one sub-step. ex_flow_route calls each twice per iteration.
#pragma once

class main_var_struct;
struct channel_state;

// The stream link whose first node lake link `link` drains into, or 0 (not a lake, or a lake
// above a structure, another lake or a link it has flooded). update_flux keeps such a lake's
// release in q_out[1][link].
int lake_outlet_stream(const channel_state& ch, int link);

// Fills q_out[node][link] for every node from the current depths and conveyances (and, for a
// lake above a stream link, the lake's release at node 1 of the lake link); `area` is
// the area array of the same stage (read by the structure limits). dt_sub and step_len in s,
// now in Julian days. Returns 0, or -1 (lines printed, code 4000 raised) when the outlet
// discharge cannot be computed.
int update_flux(main_var_struct* var, double** q_out, double** area, double dt_sub, double now,
                double step_len);

// Applies continuity to every node of the routed links over dt_sub (s) with the discharges q,
// updating `area` in place (qriv may be cut). Returns the lateral inflow volume (m3); sets
// *sewer_vol to the storm-sewer volume delivered, adds the lateral outflow (<= 0) to
// *outflow_vol, and, when given, sets *point_in_vol and *point_out_vol to the volumes that the
// point-source series and the first-order inflow added (>= 0) and took (<= 0).
double update_areas(main_var_struct* var, double** q, double** area, double dt_sub, double now,
                    double step_len, double* sewer_vol, double* outflow_vol,
                    double* point_in_vol = nullptr, double* point_out_vol = nullptr);
