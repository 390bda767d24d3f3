// Stream-aquifer and lake-aquifer exchange: the seepage, for the heads and depths of the
// moment, between the aquifer and every channel node (through a riverbed) and every channel-lake
// cell (through a lake bed). The channel computes it into its own exchange rates, reading the
// aquifer's heads through subsurface's view: channel routing once per sub-step while the channels
// run, the groundwater step (through `chan_exchange_with_aquifer`) while they are idle. Positive
// flows leave the aquifer.
#pragma once

class main_var_struct;

// What the exchange reads and writes, cut out of the run state by the caller. Channel arrays
// are [node][link]; grid-stream arrays [stream cell][entry]; per-cell arrays 1..num_cells.
struct chan_aquifer_view {
    // channel network
    int links = 0;
    const int* ltype = nullptr;
    const int* nx = nullptr;
    const int* og_nx1 = nullptr;
    const double* const* bel = nullptr;
    const double* const* chan_depth = nullptr;
    const double* const* bottom = nullptr;
    const double* const* sslope = nullptr;
    const double* const* sslope2 = nullptr;
    const double* const* bankfull_dep = nullptr;
    const int* const* table_num = nullptr;
    int max_table = 0;
    const double* const* xtw = nullptr; // [height index][table]
    const int* numhts = nullptr;
    const double* ht_spc = nullptr;
    // riverbed conductivity (per hour) and thickness (same length unit) [node][link]
    const double* const* riverbed_k = nullptr;
    const double* const* riverbed_thickness = nullptr;
    // grid-stream tables
    int streamcells = 0;
    const int* gst_ncellsingrid = nullptr;
    const int* const* gst_link = nullptr;
    const int* const* gst_node = nullptr;
    const int* const* gst_gnum = nullptr;
    const double* const* gst_pct = nullptr;
    // aquifer and cells
    int num_cells = 0;
    const double* elevgw = nullptr;
    const double* bottom_elev = nullptr;
    const double* elev = nullptr;
    const int* gwbound = nullptr;
    const double* ks_map = nullptr; // m/s, the lake bed
    // lakes
    int lakes_present = 0;
    const int* lake_mask = nullptr;
    const double* lake_elev = nullptr;
    const double* lakebed_thickness = nullptr; // cm, per lake
    double gridsize = 0.0;
    // switches
    int gw_simulation = 0, water_table = 0, lake_gw_exchange = 0, stream_loss = 0;
    // out
    double** qriv = nullptr;     // [node][link], m2/s
    double** gst_qriv = nullptr; // [stream cell][entry], m2/s
    double* gst_qlake = nullptr; // [cell], m2/s
};

// Exchange of the moment. Returns 1 when some node gains water, 2 when nodes with water only
// lose, otherwise 0; 0 too after a breakpoint table beyond the largest (run stopped, code 4000).
int chan_aquifer_exchange(chan_aquifer_view& v);
// Exchange width of a channel section at height y (m) of node n of link l.
double chan_aquifer_exchange_width(const chan_aquifer_view& v, int n, int l, double y,
                                   bool* bad_table);
// The exchange of the run's channels, lakes and aquifer (water table or groundwater heads):
// fills the channel's qriv, gst_qriv and gst_qlake and returns as chan_aquifer_exchange. Called
// by channel routing each sub-step and by the groundwater step while the channels are idle.
int chan_exchange_with_aquifer(main_var_struct* var);
