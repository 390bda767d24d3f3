#include "input/options.h"

#include "quality/nutrients.h"

dunveloptions::~dunveloptions() {
    delete kvl_nutrient_properties;
    kvl_nutrient_properties = nullptr;
    // Still here when no run state took the record over (the reading stopped, or the records
    // were read on their own): it is released with its options, exactly once.
    delete nutr;
    nutr = nullptr;
}
