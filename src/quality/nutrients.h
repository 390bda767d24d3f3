// Nutrient model state: the root object `nutr_main` that the run state owns (`nutr`). The
// nutrient cards' settings are input's (input/nutrient_options: the option record's `nutr` and
// `kvl_nutrient_properties`). The nutrient set-up is to create this object with the species
// holders, which its destructor releases; until the nutrient model comes nothing creates it.
#pragma once

class nutr_main {
  public:
    nutr_main() = default;
    ~nutr_main() = default;
    nutr_main(const nutr_main&) = delete;
    nutr_main& operator=(const nutr_main&) = delete;
};
