/*
 * Frees the two nutrient records that a dunveloptions record owns when it is destroyed.
 */
#include "input/options.h"

#include "input/nutrient_options.h"

dunveloptions::~dunveloptions() {
    delete kvl_nutrient_properties;
    kvl_nutrient_properties = nullptr;
    delete nutr;
    nutr = nullptr;
}
