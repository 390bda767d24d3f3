// The two kernels of the channel routing scheme: the discharge leaving every node (diffusive
// wave between nodes, structure links, the outlet) and the continuity update of the flow areas
// of the routed links over one sub-step. ex_flow_route calls each twice per iteration.
#pragma once

class main_var_struct;

// Fills q_out[node][link] for every node from the current depths and conveyances; `area` is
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
