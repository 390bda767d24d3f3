// The state the channel owns: the network read from the channel input file (links, nodes,
// link types, geometry and cross-section tables), the routing state per [node][link], the
// grid-stream tables, the channel lakes, the structures and pumps the nodes hold, the point
// inputs and the channel clock. The run-state record holds it as `var->chan`; only the code
// that reads the channel's state includes this header.
//
// [node][link] arrays hold one entry per channel node of each link. Arrays are owning 1-based
// arrays (freed with the state, also when a run stops early); pointers marked "not owned"
// point into lists that other records own.
#pragma once

#include <memory>
#include <string>

#include "channel/routing.h"
#include "channel/structures.h"
#include "framework/fixed_array.h"
#include "framework/owned.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"
#include "framework/process_clock.h"

struct pump_struct;

// A basin model's outflow on its way to the channel. The model steps at the start of its hour,
// before the channel step of the same pass closes the previous interval: the new rate waits
// here until the channel step whose interval the model step opened, and what the channel has
// delivered is counted, so that an hour the run ends in is not booked as arrived.
struct soil_model_handover {
    double staged_cms = 0.0;    // the rate of the last model step, not yet delivering
    double staged_at = -1.0;    // Julian time of that step; negative when nothing waits
    double booked_vol = 0.0;    // run total the model steps released (m3)
    double delivered_vol = 0.0; // run total the channel took (m3)

    void reset() { *this = soil_model_handover(); }
    // A model step at `now` releases `cms` for `seconds`; a rate still waiting is superseded
    // and starts delivering first, so no released hour is skipped.
    void stage(double* delivering, double cms, double now, double seconds) {
        if (staged_at >= 0.0) *delivering = staged_cms;
        staged_cms = cms;
        staged_at = now;
        booked_vol += cms * seconds;
    }
    // The channel step whose interval starts at `start` delivers the rate of the model step
    // made at or before that start.
    void take(double* delivering, double start, double tol) {
        if (staged_at >= 0.0 && staged_at <= start + tol) {
            *delivering = staged_cms;
            staged_at = -1.0;
        }
    }
    // Released by the model, not yet in the channel.
    double in_transit() const { return booked_vol - delivered_vol; }
};
struct ts_struct;

struct channel_state {
    // the channel step's clock: its step (at least 60 s when lakes need it), last and next time
    process_clock clock;
    // volume that left the channel outlet since the last channel-constituent outlet update (added
    // by channel routing)
    double chan_out_vol = 0.0;
    // 1 when the channel network holds lakes (set by the channel-input reader); guards every lake
    // array and loop
    int lakes_present = 0;

    // ---- Network and routing state, as the channel-input reader leaves them ----
    // number of channel links (channel-file card LINKS); the outlet is on the last link
    int links = 0;
    int maxnodes = 0; // maximum number of nodes in a link (channel-file card MAXNODES)
    // link dimension of the channel arrays: column count of the [node][link] arrays
    int link_dim = 0;
    // node dimension of the channel arrays: row count of the [node][link] arrays and node stride of
    // the flattened link-node arrays
    int node_dim = 0;
    fixed_array_2d<double> qlat;    // [node][link] matrix
    fixed_array_1d<double> chan_dx; // node spacing per link (channel-file card DX)
    // channel routing step: set to dt in seconds at setup, then held in minutes
    double chan_dt_min = 0.0;
    fixed_array_1d<int> ndep;  // vector
    fixed_array_2d<double> yp; // water-surface elevation [node][link] (starts at the bed elevation)
    fixed_array_2d<double> qp; // discharge [node][link] (starts at 0)
    fixed_array_2d<double> qp_vol;       // matrix
    fixed_array_2d<double> bottom;       // matrix
    fixed_array_2d<double> bel;          // bed elevation [node][link]
    fixed_array_2d<double> sslope;       // matrix
    fixed_array_2d<double> sslope2;      // matrix
    fixed_array_1d<double> strick;       // vector
    fixed_array_2d<double> bankfull_dep; // matrix
    fixed_array_2d<double> area;         // flow area [node][link]
    fixed_array_2d<double> area_old;     // [node][link] matrix
    fixed_array_2d<double> conv;         // [node][link] matrix
    fixed_array_2d<double> dconv;        // [node][link] matrix
    fixed_array_2d<double> topw;         // [node][link] matrix
    fixed_array_2d<double> stdummy;      // [node][link] matrix
    fixed_array_2d<double> xarea;        // matrix
    fixed_array_2d<double> xtw;          // matrix
    fixed_array_2d<double> xk;           // matrix
    fixed_array_2d<double> xp;           // matrix
    fixed_array_2d<double> xi1;          // matrix
    fixed_array_2d<double> xdkda;        // matrix
    fixed_array_1d<double> ht_spc;       // vector
    fixed_array_1d<int> numhts;          // vector
    fixed_array_1d<int> numpairs;        // vector
    fixed_array_2d<int> table_num;       // matrix
    fixed_array_2d<int> uslinks;         // matrix
    fixed_array_1d<int> dslink;          // vector
    // line of each link's CONNECT card in the channel file, and of a second one (0: none), for
    // the network check of the set-up
    fixed_array_1d<int> connect_line, connect_again;
    // link type code per link (4 trapezoid, 8 break-point, 32 lake, 64 structure; +1 subsurface, +2
    // erodible, +256 overbank, +512 backwater)
    fixed_array_1d<int> ltype;
    fixed_array_1d<int> ldex;   // vector
    fixed_array_1d<int> nx1;    // vector
    fixed_array_1d<int> og_nx1; // vector
    fixed_array_1d<int>
        nx;         // number of computational nodes per link (stream links: given nodes - 1)
    gFILE links_fp; // links file, opened "r" on the file of card LINKS
    gFILE channel_input_fp; // channel input file, opened "r" on the file of card CHANNEL_INPUT
    gFILE stream_cell_fp;   // grid-stream connectivity, opened "r" on the file of card STREAM_CELL
    // channel depth hot-start file, opened "r" (cards READ_CHAN_HOTSTART, EXPLIC_HOTSTART)
    gFILE read_chan_hotstart_depth_fp;
    // channel discharge hot-start file, opened "r" (same cards)
    gFILE read_chan_hotstart_discharge_fp;

    // ---- Switches the project reader derives from the cards (channel_derive_switches) ----
    int chan_mesh = 0;  // mesh channel routing (card CHAN_MESH; channel method 4)
    int chan_drain = 0; // channel method 2 (card CHAN_DRAIN)
    int gst_active = 0; // 1 when the grid-stream tables are built (explicit channel routing)
    // overbank flow exchange on (card OVERBANK_FLOW, with explicit routing)
    int overbank_flow = 0;
    // stream-aquifer exchange (losing streams) on: card STREAM_LOSS with explicit routing, and
    // always with simulated groundwater
    int stream_loss = 0;
    // 1 when a channel hot-start file is written (cards EXPLIC_BACKWATER, WRITE_CHAN_HOTSTART,
    // with explicit routing)
    int write_chan_hotstart = 0;
    // 1 when a channel hot-start file is read (cards EXPLIC_HOTSTART, READ_CHAN_HOTSTART, with
    // explicit routing)
    int read_chan_hotstart = 0;
    // channel hot-start files: the base name of EXPLIC_HOTSTART / READ_CHAN_HOTSTART (read) or of
    // WRITE_CHAN_HOTSTART / EXPLIC_BACKWATER (written) followed by ".dht" (depths) or ".qht"
    // (discharges); held whole, however long the base name
    std::string read_chan_hotstart_depth_file;
    std::string read_chan_hotstart_discharge_file;
    std::string write_chan_hotstart_depth_file;
    std::string write_chan_hotstart_discharge_file;
    // set by the channel cross-section update when a depth leaves its look-up table; cleared at
    // event start
    int xsec_table_exceeded = 0;
    // depth held at the outlet node under HEAD_BOUND (m): card BOUND_DEPTH at start-up, then the
    // BOUND_TS series' value when one is named
    double bound_depth = 0.0;
    // largest fraction of the water above the bank that overbank flow moves to a cell in one
    // step (card OVERBANK_MAX_DV, else 0.01)
    double overbank_max_dv = 0.01;
    // series of card BOUND_TS (not owned, read-only), found at start-up
    const ts_struct* bound_ts_ptr = nullptr;
    fixed_array_2d<double> chan_depth; // [node][link] matrix

    // ---- Grid-stream tables (explicit routing) ----
    // number of stream cells in the grid-stream file (card STREAMCELLS); rows of the gst_ arrays
    int streamcells = 0;
    fixed_array_1d<int> gst_ncellsingrid;  // vector
    fixed_array_2d<int> gst_link;          // matrix
    fixed_array_2d<int> gst_node;          // matrix
    fixed_array_2d<int> gst_gnum;          // matrix
    fixed_array_2d<double> gst_Vlat;       // matrix
    fixed_array_2d<double> gst_qriv;       // [stream cell][stream-cell node] matrix
    fixed_array_2d<double> gst_qriv_vol;   // [stream cell][stream-cell node] matrix
    fixed_array_1d<double> gst_qlake;      // per-cell vector
    fixed_array_2d<double> gst_Vp;         // [node][link] matrix
    fixed_array_2d<int> gst_row;           // matrix
    fixed_array_2d<int> gst_col;           // matrix
    fixed_array_2d<double> gst_sac_weight; // matrix
    fixed_array_2d<double> gst_pct;        // matrix
    // largest NUMNODES of a stream cell in the grid-stream file; columns of the gst_ arrays
    int gst_maxnodes = 0;
    fixed_array_2d<double> gst_qlat; // matrix

    // ---- Sizes of the cross-section tables and the bed of erodible links ----
    int node_link_dim = 0;         // node_dim x link_dim: size of the flattened node/link arrays
    int overbank_links = 0;        // 1 when some link carries the OVERBANK card
    int num_hydr_elements = 0;     // hydraulic-structure elements (known STRUCTTYPE cards)
    int max_xsec_pairs = 0;        // largest NPAIRS of any breakpoint cross-section
    int max_num_interp = 0;        // largest NUM_INTERP; rows of the depth tables
    int num_erodible_bp_links = 0; // erodible breakpoint links (rows of xbp_lnn, xsec_max_yp, ...)
    int num_xsec_tables = 0;       // columns of the depth tables
    // rank of an erodible breakpoint link among those links, 1-based [link]
    fixed_array_1d<int> bplink;
    fixed_array_2d<double> max_eros; // largest erosion depth of the bed [node][link] (m)
    fixed_array_2d<double> lnx;      // x coordinate of a given node [node][link]
    fixed_array_2d<double> lny;      // y coordinate of a given node [node][link]
    fixed_array_2d<double> Krb; // river-bed conductivity [node][link] (stream-aquifer exchange)
    fixed_array_2d<double> Mrb; // river-bed thickness [node][link] (m)
    fixed_array_2d<double> qp_vol_sed; // discharge volume of every node for sediment transport (m3)
    // time series of the point source of each node, null where none [node][link]; the series
    // belong to the series list
    fixed_array_2d<const ts_struct*> stream_pointsource;
    // pump whose water each node receives [node][link]; the pumps belong to the pump list
    fixed_array_2d<const pump_struct*> stream_pumps;
    // current stations and elevations of the resampled breakpoints of erodible breakpoint
    // nodes [bplink][node][pair] (m)
    fixed_array_3d<double> xbp_lnn;
    fixed_array_3d<double> ybp_lnn;
    // highest water-surface elevation of each erodible breakpoint node [bplink][node] (m), kept by
    // the channel step for the bed update (max_yp is the depth of the STREAM_INFO report)
    fixed_array_2d<double> xsec_max_yp;
    // sand volume of each erodible breakpoint node when its section was last set [bplink][node]
    fixed_array_2d<double> ch_sand_vol0;
    // lowest bed the bed update allows [node][link] (m): bel - max_eros at the run's first
    // bed update; null until then
    fixed_array_2d<double> xsec_low_bel;
    // copies of the network as read, for links that a channel lake takes over and gives back
    int og_links = 0;
    fixed_array_1d<int> og_ndep;
    fixed_array_1d<int> og_dslink;
    fixed_array_1d<int> og_lytpe; // copy of ltype
    fixed_array_2d<int> og_uslinks;

    // ---- Routing scheme ----
    // work arrays of the channel routing scheme, made at its first call of the run (owned)
    owned<chan_route_work> route_work;
    int chan_route_count = 0; // channel routing calls so far in the run

    // ---- Channel lakes ----
    fixed_array_1d<double> minwse;  // vector
    fixed_array_1d<double> initwse; // vector
    fixed_array_1d<double> maxwse;  // maximum water-surface elevation per lake (printed only)
    fixed_array_1d<double>
        Mlake; // lake-bed thickness per lake (card MLAKE); null when no lake has it
    fixed_array_1d<int> calc_loss;      // 1 for a lake with an MLAKE card; allocated with Mlake
    fixed_array_2d<double> pct_flooded; // share of each node's length in lake cells [node][link]
    fixed_array_2d<int> status_node;    // 1 where a lake has taken the node over [node][link]
    fixed_array_1d<double> lake_volume; // volume per lake
    fixed_array_1d<double> cumulative_lake_evap;  // vector
    double lake_evap_vol = 0.0;                   // volume evaporated from lakes
    fixed_array_1d<double> prevlake_volume;       // vector
    fixed_array_1d<double> lake_volume_last_chan; // vector
    fixed_array_1d<double> lake_area;             // vector
    fixed_array_1d<double> lake_elev;             // vector
    fixed_array_1d<int> numpts;                   // vector
    fixed_array_3d<int> lake_search;              // 3-D array
    int num_lakes = 0;                            // number of lakes in the channel network
    fixed_array_1d<int> lake_cells;               // vector
    fixed_array_1d<int> lake2link;                // vector
    fixed_array_1d<int> lake_mask;                // lake number of each cell (0 outside lakes)
    fixed_array_1d<int> new_flooded_grid;         // vector
    double lake_inflow_vol = 0.0;                 // volume of flow into lakes
    double lake_outflow_vol = 0.0;                // volume of flow out of lakes
    double init_perennial_lake_vol = 0.0;         // initial volume in perennial lakes
    double init_lake_vol = 0.0;                   // initial volume in lakes at event start
    fixed_array_1d<double> lake_in_dv;            // vector
    fixed_array_1d<double> lake_out_dv;           // vector
    // at the channel step's last lake booking some lake gained water, or lost water while
    // holding more than 1e-8 m3; read by the end-of-event tests
    int lake_chan_active = 0;
    int lakes_hold_water = 0; // some lake holds more than 1e-16 m3 (dry-period test)
    // 1 until the first channel step with lakes has marked the lake cells as newly flooded
    int lake_flood_grid_pending = 1;
    // 1 until the channel-lake step has run its first-step set-up after lake_calcs, then 0; default
    // 1
    int lake_first_step = 1;
    // 1 while some channel lake is active: set at time-step set-up when a lake starts above its
    // minimum water surface, and by channel routing when a lake receives inflow above 1e-16 or
    // releases outflow above 1e-16 while holding more than 1e-8
    int lake_active = 0;
    fixed_array_1d<int> yes_static_lake;        // vector
    fixed_array_1d<int> yes_defined_curve_lake; // vector
    fixed_array_2d<double> lake_rate_elev;      // matrix
    fixed_array_2d<double> lake_rate_area;      // matrix
    fixed_array_2d<double> lake_rate_volume;    // matrix
    fixed_array_1d<int> numrate;                // vector
    // 1 once a level-pool lake has warned that it covers its whole search list (once per run)
    int lake_max_extent_warned = 0;

    // ---- Point inputs ----
    // channel point-input file, opened "r" on the file of card CHAN_POINT_INPUT
    gFILE chan_point_input_fp;
    // 1 when channel point inputs were read; the point-input step runs only then
    int chan_point_inputs = 0;
    fixed_array_1d<int> chan_point_address; // flattened node index of each point [point]
    fixed_array_1d<double>
        vol_chan_point;       // point water delivered per node since the last booking (m3)
    int chan_point_numpt = 0; // number of points (card NUMPT of the point-input file)
    int chan_point_nrpds = 0; // number of dated value sets (card NRPDS)
    // pending date of the next value set
    int chan_point_year = 0;
    int chan_point_month = 0;
    int chan_point_day = 0;
    int chan_point_hour = 0;
    int chan_point_minute = 0;
    double chan_point_next_time = 0.0; // Julian time of the pending set; 0 when none is pending
    int chan_point_sets_read = 0;      // value sets read in this run

    // ---- Hydraulic structures ----
    // per-link structure element ranges filled by the channel-input reader
    owned<strel[]> struct_links;
    // hydraulic structure elements filled by the channel-input reader
    owned<hydr_element[]> hydr_elements;

    // ---- Arrays of the channel set-up ----
    // stream-aquifer exchange per [node][link] (made with STREAM_LOSS or channel constituents),
    // handed to the groundwater-channel exchange
    fixed_array_2d<double> qriv;
    fixed_array_2d<double> yp_max_flood; // highest water surface per [node][link] (FLOOD_STREAM)
    // 1 when the step keeps yp_max_flood (output's FLOOD_STREAM asks for it:
    // chan_keep_flood_maximum)
    int flood_stream = 0;
    fixed_array_2d<int> con_vect;        // channel connectivity per [node][link]
    fixed_array_1d<int> con_link;        // channel link of the cell, 0 if none (LINKS file)
    fixed_array_1d<int> con_node;        // channel node of the cell (LINKS file)

    // ---- Constituents, sediment and groundwater exchange in the channels and lakes; sewer
    // inflows; locations ---- copy of the sediment (soil erosion) flag taken before the channel
    // input is read
    int sed_flag_saved = 0;
    fixed_array_1d<double> qp_loc;  // vector
    fixed_array_1d<double> vol_loc; // vector

    fixed_array_1d<int> lake_num; // vector

    fixed_array_1d<double> ov_qlat_vol; // vector


    // cleared by the overland step; set when overland, channel or end-of-event bookings move water
    // between a lake and the cells
    int lake_ov_exchange = 0;
    int lake_gw_dv_flag = 0; // the groundwater step's last lake booking found lake exchange

    // channel constituent concentration [constituent][link x maxnodes + node]; at the outlet node
    // times the outlet volume it gives the exit mass
    flex_array_2d<double> chan_conc{0};
    fixed_array_1d<double> chan_point_Q;            // vector
    fixed_array_2d<double> chan_point_conc;         // [constituent][channel node] matrix
    fixed_array_2d<double> chan_point_mass_flux;    // [constituent][channel node] matrix
    fixed_array_2d<double> lake_chan_exchange_mass; // [constituent][lake] matrix
    // constituent mass held by each channel node [constituent][node + link x node_dim] (kg)
    flex_array_2d<double> chan_node_mass{0};
    fixed_array_1d<double> lake_gw_vol;                   // per-cell vector
    fixed_array_1d<double> event_lake_ov_inflow_mass;     // per-constituent vector
    fixed_array_1d<double> event_lake_gw_mass;            // per-constituent vector
    fixed_array_1d<double> event_lake_point_mass;         // per-constituent vector
    fixed_array_1d<double> event_lake_precip_mass;        // per-constituent vector
    fixed_array_1d<double> event_lake_chan_exchange_mass; // per-constituent vector
    fixed_array_1d<double> event_lake_decay_mass;         // per-constituent vector
    fixed_array_1d<double> event_lake_mass_init;          // per-constituent vector
    fixed_array_1d<double> event_lake_chan_inflow_mass;   // per-constituent vector
    fixed_array_1d<double> event_lake_chan_outflow_mass;  // per-constituent vector
    // event dissolved channel mass lost to decay, event summary line "Mass decay loss"
    fixed_array_1d<double> event_chan_decay_mass;
    // dissolved channel mass at event start, event summary line "Initial Dissolved Mass in
    // Channels"
    fixed_array_1d<double> event_chan_mass_init;
    fixed_array_1d<double> event_chan_point_mass; // event channel point-source mass
    // event groundwater exchange of channel mass, event summary line "Groundwater net mass
    // gain(+)/loss(-)"
    fixed_array_1d<double> event_chan_gw_mass;
    // event mass gained from overland, event summary line "Mass gain from overland"
    fixed_array_1d<double> event_chan_lat_mass;
    // event dissolved mass leaving at the outlet, event summary line "Outlet mass flux"
    fixed_array_1d<double> event_chan_mass_out;
    // event channel mass lost to the nutrient kinetics, event summary line "Mass lost in KVL
    // kinetics"; allocated under the name of event_chan_mass_out
    fixed_array_1d<double> event_chan_kvl_mass_out;
    // event channel mass gained from the nutrient kinetics, event summary line "Mass gained in KVL
    // kinetics"
    fixed_array_1d<double> event_chan_kvl_mass_in;

    // copy of chan_sed_routing taken before the channel input file is read; compared with what the
    // file allows
    int chan_sed_routing_requested = 0;
    fixed_array_2d<double> new_bel; // updated channel bed elevation

    // return code of the last channel routing call (ex_flow_route) or stream-aquifer exchange
    // (chan_exchange_with_aquifer)
    int chan_route_status = 0;
    // 1 while channel routing has work in a long-term run (set by channel setup, hot start, lakes
    // above their outlet, TPX event runs, drains, storm sewers, groundwater and the end-of-event
    // step
    int chan_active = 0;
    double event_gw_to_chan_vol = 0.0; // event volume from groundwater to channels in m3
    double event_chan_to_gw_vol = 0.0; // event volume from channels to groundwater in m3
    // run total of net lateral inflow into channels (inflow plus outflow totals)
    double chan_lat_net_vol = 0.0;
    double chan_lat_in_vol = 0.0;  // run total of lateral flow into channels
    double chan_lat_out_vol = 0.0; // run total of lateral flow out of channels
    // chan_lat_net_vol at event start; the event summary prints "net volume of lateral inflow:" as
    // the difference
    double event_start_chan_lat_net_vol = 0.0;
    double event_start_chan_lat_in_vol = 0.0;  // chan_lat_in_vol at event start
    double event_start_chan_lat_out_vol = 0.0; // chan_lat_out_vol at event start
    double tot_gw_to_river_flux = 0.0;         // run total flux from groundwater to channels
    double tot_river_to_gw_flux = 0.0;         // run total flux from channels to groundwater
    double gw_to_lake_vol = 0.0;               // volume from groundwater to lakes
    double lake_to_gw_vol = 0.0;               // volume from lakes to groundwater
    double tot_gw_to_lake_flux = 0.0;          // run total flux from groundwater to lakes
    double tot_lake_to_gw_flux = 0.0;          // run total flux from lakes to groundwater
    // copy of the groundwater boundary types made by Read_New_Streams
    fixed_array_1d<int> og_gwbound_type;
    // 1 when channel lakes exchange water with groundwater (returned by the channel input reader);
    // enables the aquifer's lake_source and the lake/groundwater totals
    int lake_gw_exchange = 0;

    // Sacramento outflow as a discharge, watershed_area x outflow (mm) / 3,600,000: the rate the
    // channel lateral inflow delivers now (that of the model step that opened the channel step)
    double sac_outflow_cms = 0.0;
    // conceptual groundwater outflow as a discharge, watershed_area x outflow (mm) / 3,600,000:
    // the rate the channel lateral inflow delivers now
    double congw_outflow_cms = 0.0;
    // the basin models' hourly rates on their way to the channel (see soil_model_handover)
    soil_model_handover sac_handover, congw_handover;
    // weights linking conceptual groundwater storage to channel links
    fixed_array_2d<double> gst_cgw_weight;

    fixed_array_1d<int> channel_cells; // marker of cells that hold a channel, for the erosion step
    // The terms of the run's water balance this folder books (output reads them; see
    // "The balance ledger" in docs/ARCHITECTURE.md).
    double init_chan_vol = 0.0;        // initial channel volume at event start
    double run_init_chan_vol = 0.0;    // channel water volume at the start of the run
    double tot_stream_point_source_vol = 0.0; // run total volume of channel point sources
    double tot_stream_point_sink_vol = 0.0;   // run total volume of channel point sinks
    // A point input below zero (a sink) takes at most the water its node holds: what the sinks
    // of each node asked for and took (m3, negative) in the last area update, and the run
    // totals of the accepted sub-steps. Allocated when the network can have sinks.
    fixed_array_2d<double> sink_asked, sink_taken, sink_asked_vol, sink_taken_vol;
    double tot_lake_point_source_vol = 0.0;   // run total volume of lake point sources
    double tot_lake_point_sink_vol = 0.0;     // run total volume of lake point sinks
    double ov_to_lake_vol = 0.0;              // overland volume into lakes
    double ov_from_lake_vol = 0.0;            // volume from lakes onto the overland
};
