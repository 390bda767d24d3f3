// The channel's water terms that the channel constituent steps take: the outlet volume
// (`chan_out_vol`), the node discharge volumes (`qp_vol`) and the stream-aquifer volumes of the
// stream cells (`gst_qriv_vol`), which the routing adds up between two transport steps, and the
// overland inflow volumes of the stream cells (`gst_Vlat`) of the lateral inflow. The
// constituent steps (quality/chan_con_transport, quality/chan_con_sources) call these once they
// have used them, so that the channel starts again from zero.
#pragma once

class main_var_struct;

// The outlet, node and stream-aquifer volumes, used by the channel constituent transport.
void chan_con_volumes_taken(main_var_struct* var);

// The overland inflow volumes of the stream cells, used by the channel constituent sources.
void chan_lateral_volumes_taken(main_var_struct* var);

// The channel constituent arrays the constituent steps set (`chan_node_mass`, `chan_conc`,
// `chan_point_mass_flux`, `lake_gw_vol`) and the bed the sediment steps move (`new_bel`,
// `ch_sand_vol0`): the channel's state keeps them, since its routing, lake take-over and cross
// sections change them too; the constituent and sediment steps change them through these, at
// the point of their step where they did.
// Node x of constituent c holds mass m and concentration conc (the transport's result, the
// initial mass).
void chan_con_node_set(main_var_struct* var, int c, int x, double m, double conc);
// Node x of constituent c starts with concentration conc (its initial value).
void chan_con_node_conc_set(main_var_struct* var, int c, int x, double conc);
// The point-source mass p of constituent c that node x's sources took from what the channel
// step keeps waiting for them.
void chan_point_mass_taken(main_var_struct* var, int c, int x, double p);
// The aquifer volume exchanged under lake cell `cell` has been booked by the constituents.
void chan_lake_gw_vol_taken(main_var_struct* var, int cell);
// The bed elevation of node j of link l becomes `bel` (the sand step, the sediment set-up).
void chan_new_bel_set(main_var_struct* var, int j, int l, double bel);
// The sand of node j of breakpoint link b's section, as the sediment set-up finds it.
void chan_sand_vol0_set(main_var_struct* var, int b, int j, double v);
