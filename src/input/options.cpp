#include "input/options.h"

#include "quality/nutrients.h"

dunveloptions::~dunveloptions() {
    delete kvl_nutrient_properties;
    kvl_nutrient_properties = nullptr;
}
