// Surface inlets of both pipe networks: what a junction's or node's inlet takes from the ponded
// water of its cell in one network step, or, with high-head release, lets out onto it. Called
// by the drain and storm-sewer steps for inlet codes 0 to 10; other codes exchange nothing.
#pragma once

// Inlet codes shared by both networks.
constexpr int INLET_CAPTURE_ALL = 10;
constexpr int OUTLET_TO_SUPERLINK = 666;
constexpr int OUTLET_TO_OVERLAND = 888;
constexpr int OUTLET_TO_CHANNEL = 999;

// Rate into the pipes (m3/s, negative for a release) of inlet `code` over a step of dt s; the
// volume moved (m3, positive taken from the cell, negative released onto it) goes to *volume.
// head and ground_elev in m, area the plan area of the junction or manhole (m2), h the overland
// depth per cell (m; the cell's depth is lowered by what is taken and raised by what is
// released), cell_area in m2, grate side and opening diameter in m.
double inlet_flow(int code, int high_head_release, double head, double ground_elev, double area,
                  double dt, double* h, int cell, double cell_area, double grate_side,
                  double grate_dia, double* volume);
