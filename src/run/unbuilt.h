// Cards whose process is not part of this build yet. The per-run driver calls the check
// right after the project has been read, so that a project asking for such a process stops
// at start-up instead of running without it. Each process, once built, leaves the list.
#pragma once

#include <string_view>
#include <vector>

class main_var_struct;

// Prints "Error: <card> is not available in this build." for the first such card the project
// gives and stops the run (code 4000); nothing when there is none.
void main_check_unbuilt_features(main_var_struct* var);
// The words of the listed cards, in the order they are tested.
std::vector<std::string_view> unbuilt_cards();
// Tests only: lets `card` pass the check (empty: none), so that a built process whose card
// waits on another process can be run whole.
void unbuilt_let_through(std::string_view card);
