// Surface inlets of both pipe networks: what a junction's or node's inlet takes from the ponded
// water of its cell in one network step, or, with high-head release, lets out onto it. Called
// by the drain and storm-sewer steps for inlet codes 0 to 10; other codes exchange nothing.
#pragma once

class main_var_struct;

// Inlet codes shared by both networks.
constexpr int INLET_CAPTURE_ALL = 10;
constexpr int OUTLET_TO_SUPERLINK = 666;
constexpr int OUTLET_TO_OVERLAND = 888;
constexpr int OUTLET_TO_CHANNEL = 999;

// What one inlet did in one step: its rate, the volume it moved, and what that does to its
// cell's water, which the caller hands to overland (`inlet_apply`).
struct inlet_take {
    double rate = 0.0;   // m3/s into the pipes, negative for a release
    double volume = 0.0; // m3, positive taken from the cell, negative released onto it
    double lower = 0.0;  // m the cell's depth falls by (rises when negative), where `lowers`
    bool lowers = false;
    bool empties = false; // the inlet takes all of the cell's water
};

// Inlet `code` over a step of dt s. head and ground_elev in m, area the plan area of the
// junction or manhole (m2), h the overland depth per cell (m, read only), cell_area in m2, grate
// side and opening diameter in m.
inlet_take inlet_flow(int code, int high_head_release, double head, double ground_elev,
                      double area, double dt, const double* h, int cell, double cell_area,
                      double grate_side, double grate_dia);
// Hands what an inlet did to cell `cell`'s water to overland, through its verbs.
void inlet_apply(main_var_struct* var, int cell, const inlet_take& t);
