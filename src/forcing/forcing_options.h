// The forcing folder's option group: the settings of its cards as the card table stores them
// (the entries of those cards are forcing's card section, forcing/forcing_cards). The run-state
// record holds it as `var->forcing_opts`; every reading of the project starts it afresh. So far
// it holds the interception cards; the rain and weather cards are still input's.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x` and its
// file name `x_file`. File names are empty when the card was not given.
struct forcing_options {
    // INTERCEPTION (with the storage-capacity flag), or INTERCEPTION_COEFF with its map
    int interception = 0;
    // STORAGE_CAPACITY with its map (also set by INTERCEPTION)
    int storage_capacity = 0;
    std::string storage_capacity_file;
    std::string interception_coeff_file;
};
