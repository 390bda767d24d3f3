// The land-management coupling's option group: the settings of the BRUK cards (the co-model,
// whether its maps come first, and the exchange maps each way), as the card table stores them
// (the entries of those cards are run's section, run/tpx_cards). The run-state record holds it
// as `var->tpx_opts`; every reading of the project starts it afresh. The switches TPX and
// TPX_EVENT_NUM stay input's: the processes below the run read them.
#pragma once

#include <string>

// Field names follow the cards as in input's option record: card X sets the flag `x` and its
// file name `x_file` (BRUK's is `bruk_file`). Names are given relative to the folder
// "exchange/", and are empty when the card was not given.
struct tpx_options {
    int bruk = 0;
    std::string bruk_file;
    int bruk_first = 0;
    int moist_to_bruk = 0;
    int ksat_to_bruk = 0;
    int rough_to_bruk = 0;
    int poros_to_bruk = 0;
    int erosivity_to_bruk = 0;
    int crop_fact_to_bruk = 0;
    int net_erosion_to_bruk = 0;
    std::string moist_to_bruk_file;
    std::string ksat_to_bruk_file;
    std::string rough_to_bruk_file;
    std::string poros_to_bruk_file;
    std::string erosivity_to_bruk_file;
    std::string crop_fact_to_bruk_file;
    std::string net_erosion_to_bruk_file;
    int moist_from_bruk = 0;
    int ksat_from_bruk = 0;
    int rough_from_bruk = 0;
    int erosivity_from_bruk = 0;
    int crop_fact_from_bruk = 0;
    int et_demand_from_bruk = 0;
    std::string moist_from_bruk_file;
    std::string ksat_from_bruk_file;
    std::string rough_from_bruk_file;
    std::string erosivity_from_bruk_file;
    std::string crop_fact_from_bruk_file;
    std::string et_demand_from_bruk_file;
};
