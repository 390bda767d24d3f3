// Entry points of the drain and storm-sewer readers and steps that the start-up
// chain and the time loop call before their modules exist. Each does nothing; a project that
// switches such a process on is refused at start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Storm-sewer network.
void Read_Superlink(main_var_struct* var);
// Subsurface drain network.
void Read_Drain_Pipe_Network(main_var_struct* var);
// Storm-sewer outlets into the channel.
void Setup_Superlink_Info(main_var_struct* var);
// Drain outlets into the channel.
void Setup_Drain_Info(main_var_struct* var);
// Loop: subsurface drains.
void mainloop_drains(main_var_struct* var);
// Loop: storm sewer.
void mainloop_superlink_routing(main_var_struct* var);
