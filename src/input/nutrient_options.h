// Settings of the nutrient cards: the record that the NUTRIENTS card makes in quality's option
// group (`nutr`) and the nutrient cards after it fill (aquatic-environment file, overland and
// stream initial conditions, output switches and files), and the Km/Koc property record that
// the nutrient property cards fill (`kvl_nutrient_properties`). The group owns both for the
// whole run; the nutrient checks and the nutrient datasets read them from there.
#pragma once

#include <string>

// Km (slots 0-5) and Koc (slots 6-11) of nitrite, nitrate, ammonium, organic nitrogen,
// organic phosphorus and dissolved phosphorus. Owned by quality's option group.
struct KVLNutrientProperties {
    double value[12] = {};
};

// The AQ_ENV card: the aquatic-environment file (its contents are the nutrient model's).
struct nutr_aqenv_card {
    std::string file;
};

// Overland initial conditions, one per overland card: NO2, NO3, NH4, ON, OP, DP, ALG, CBOD,
// DO, DOC_INIT, DOC_FOC, DISPERSION. Kind 1 a map file, 2 no argument, 3 a uniform value.
struct nutr_ov_input {
    int kind[12] = {};
    std::string file[12];
    double value[12] = {};
};

// Stream initial conditions of the nine stream species, as for the overland ones.
struct nutr_st_input {
    int kind[9] = {};
    std::string file[9];
    double value[9] = {};
};

// Output switches and file names of the nine species (overland maps, stream datasets,
// hydrograph series); the output cards set element i of both.
struct nutr_ov_output {
    int flag[9] = {};
    std::string file[9];
};
struct nutr_st_output {
    int flag[9] = {};
    std::string file[9];
};
struct nutr_oh_output {
    int flag[9] = {};
    std::string file[9];
};

// What the NUTRIENTS card and the nutrient cards after it say; all clear when constructed (a
// repeated NUTRIENTS card starts again from a clear record). Names are empty when not given and
// of at most DQ_LONG_FILE_NAME_MAX characters (the cards refuse longer ones).
struct nutr_options {
    nutr_aqenv_card aqenv;
    nutr_ov_input ov_input;
    nutr_st_input st_input;
    nutr_ov_output ov_output;
    nutr_st_output st_output;
    nutr_oh_output oh_output;
};
