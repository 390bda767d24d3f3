#include <cstdio>

#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_messages.h"
#include "quality/quality_state.h"

// Writes the heading and the overland kinetics in and out sums, and writes nothing without a file
// or a nutrient model.
void ntr_print_kinetics_summary(const main_var_struct* var, FILE* fp) {
    const nutr_main* nutr = var->quality->nutr.get();
    if (fp == nullptr || nutr == nullptr) return;
    std::fputs(quality_msg::kKvlSummaryHead, fp);
    std::fprintf(fp, quality_msg::kKvlSummaryIn, nutr->ov.kinetics_dmdt_in);
    std::fprintf(fp, quality_msg::kKvlSummaryOut, nutr->ov.kinetics_dmdt_out);
}
