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
