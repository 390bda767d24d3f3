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

// ---- The channel constituent arrays the constituent and sediment set-ups size ----
// The node rows of the channel constituents (`chan_conc`, `chan_node_mass`): `before` rows of
// zeros, then `bound` rows adopted from the nutrient stream holder's species (conc[1..bound],
// mass[1..bound], which stay the holder's), then `after` rows of zeros.
void chan_con_node_rows_add(main_var_struct* var, int before, double** conc, double** mass,
                            int bound, int after);
// The point-source masses and concentrations and the event totals of nc constituents.
void chan_con_totals_alloc(main_var_struct* var, int nc);
// The lakes' exchange masses, aquifer volumes and event totals of nc constituents.
void chan_con_lake_arrays_alloc(main_var_struct* var, int nc);
// The overland inflow volume of every cell (`ov_qlat_vol`), once.
void chan_ov_qlat_vol_alloc(main_var_struct* var);
// The marker of the cells that hold a channel (`channel_cells`), for the erosion step.
void chan_channel_cells_alloc(main_var_struct* var);
// The bed the sediment moves (`new_bel`) and, once, the discharge volumes of the sediment
// steps (`qp_vol_sed`).
void chan_sed_bed_alloc(main_var_struct* var);
// What a channel constituent step adds to the channel's event totals of constituent i (kg).
struct chan_con_event_masses {
    double out = 0.0, point = 0.0, decay = 0.0, lat = 0.0, gw = 0.0, kvl_in = 0.0, kvl_out = 0.0;
    // the lakes' (with lakes only)
    double lake_chan_inflow = 0.0, lake_chan_outflow = 0.0, lake_point = 0.0, lake_decay = 0.0,
           lake_gw = 0.0, lake_precip = 0.0, lake_chan_exchange = 0.0, lake_ov_inflow = 0.0;
};
void chan_con_event_book(main_var_struct* var, int i, const chan_con_event_masses& m, bool lakes);
// The mass x of constituent i that lake L took from (or gave back to, x < 0) what the lake
// take-over left waiting for it (`lake_chan_exchange_mass`).
void chan_lake_exchange_mass_taken(main_var_struct* var, int i, int L, double x);
