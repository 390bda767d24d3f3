// Pumps: the pump record shared by the overland pumps and the channel pumps (the PUMPTO
// cards of the channel input file), the two process-level lists that hold them, and the
// overland pump pass that the overland boundary step runs when card OV_PUMP is given.
#pragma once

#include "framework/deep_ptr.h"

struct ts_struct;
struct elv_struct;

// One pump. Its discharge (m3/s) comes from a time series at the current time or from an
// elevation series at the water level, and is taken out of its cell or channel node.
struct pump_struct {
    int type = 0;                // 0 channel pump, 1 overland pump
    int i = 0;                   // overland pump: grid row
    int j = 0;                   // overland pump: grid column
    int cell = 0;                // overland pump: the cell number at (i, j)
    deep_ptr<pump_struct> next;  // next record of the same list
    int link = 0;                // channel pump: its link
    int node = 0;                // channel pump: its node
    int flow_type = 0;           // 0 discharge from elev_series ("ELEV"), 1 from ts ("TS")
    // discharge series of flow type 1, else null; discharge against depth of flow type 0, else
    // null (both read-only: the series lists own them)
    const ts_struct* ts = nullptr;
    const elv_struct* elev_series = nullptr;
};

// Channel pumps, newest first.
extern pump_struct* pm_listhead;
// Overland pumps, newest first.
extern pump_struct* pm_ov_listhead;

// Creates a zeroed record of `type` and puts it at the head of the list `head`.
pump_struct* pmNewPump(pump_struct*& head, int type);
// Frees the records of both lists and empties them (end of every run).
void pmDestroyLists();
// Overland pump pass over one step of dt seconds at time `now` (Julian days) on cells of
// size dx (m): each pump takes its discharge x dt, at most the depth there, out of h.
void pmOverlandPumping(double* h, double dt, double now, double dx);
