// Nutrient model records: the root object `nutr_main` that the NUTRIENTS card creates and
// the run state owns (`nutr`), its input and output holders that the nutrient cards
// fill, and the Km/Koc property record that the nutrient property cards fill.
#pragma once

// Km (slots 0-5) and Koc (slots 6-11) of nitrite, nitrate, ammonium, organic nitrogen,
// organic phosphorus and dissolved phosphorus. Owned by the option record.
struct KVLNutrientProperties {
    double value[12] = {};
};

// Aquatic-environment data; the AQ_ENV card names its file.
struct nutr_aqenv {
    char file[2056] = {};
};

// Overland initial conditions, one per overland card: NO2, NO3, NH4, ON, OP, DP, ALG, CBOD,
// DO, DOC_INIT, DOC_FOC, DISPERSION. Kind 1 a map file, 2 no argument, 3 a uniform value.
struct nutr_ov_input {
    int init_kind[12] = {};
    char init_file[12][2056] = {};
    double init_value[12] = {};
};

// Stream initial conditions of the nine stream species, as for the overland ones.
struct nutr_st_input {
    int init_kind[9] = {};
    char init_file[9][2056] = {};
    double init_value[9] = {};
};

// Output switches and file names of the nine species (overland maps, stream datasets,
// hydrograph series); the output cards set element i of both.
struct nutr_ov_output {
    int out_on[9] = {};
    char out_file[9][2056] = {};
};
struct nutr_st_output {
    int out_on[9] = {};
    char out_file[9][2056] = {};
};
struct nutr_oh_output {
    int out_on[9] = {};
    char out_file[9][2056] = {};
};

// Nutrient root object. Constructed empty; the nutrient set-up adds the species holders,
// which its destructor releases.
class nutr_main {
  public:
    nutr_main() = default;
    ~nutr_main() = default;
    nutr_main(const nutr_main&) = delete;
    nutr_main& operator=(const nutr_main&) = delete;

    nutr_aqenv aqenv;
    nutr_ov_input ov_input;
    nutr_st_input st_input;
    nutr_ov_output ov_output;
    nutr_st_output st_output;
    nutr_oh_output oh_output;
};
