// Subsurface drain network: the record the drain reader creates and the run state owns
// (`drain_vars`). The drain step fills it; the event start and the summaries read it.
#pragma once

// Its arrays and totals come with the drain network; the destructor releases them.
class drain_var_struct {
  public:
    drain_var_struct() = default;
    ~drain_var_struct() = default;
    drain_var_struct(const drain_var_struct&) = delete;
    drain_var_struct& operator=(const drain_var_struct&) = delete;
};
