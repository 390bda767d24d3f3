// Entry points of the drain and storm-sewer readers and steps that the start-up
// chain and the time loop call before their modules exist. Each does nothing; a project that
// switches such a process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Storm-sewer network: reads it (sewer_network.cpp).
void Read_Superlink(main_var_struct* var);
// Subsurface drain network: makes its record in every run, reads it (drain_network.cpp).
void Read_Drain_Pipe_Network(main_var_struct* var);
// Storm-sewer outlets into the channel (sewer_network.cpp).
void Setup_Superlink_Info(main_var_struct* var);
// Drain outlets into the channel and the storm sewer, and the drain order (drain_network.cpp).
void Setup_Drain_Info(main_var_struct* var);
// Loop: subsurface drains (drain_step.cpp).
void mainloop_drains(main_var_struct* var);
// Loop: storm sewer (superlink_step.cpp).
void mainloop_superlink_routing(main_var_struct* var);
