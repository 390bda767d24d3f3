#include "overland/bmp.h"

#include "framework/alloc.h"

BMP_struct::~BMP_struct() {
    d_free(&area);
    d_free(&vol);
    i_free(&GNUM_num);
}

double BMP_take_precip(BMP_struct* bmp, int cell, double depth, double dx) {
    if (bmp == nullptr || bmp->GNUM_num == nullptr) return depth;
    const int b = bmp->GNUM_num[cell];
    if (b <= 0) return depth;
    const double taken = bmp->area[b] * depth;
    bmp->vol[b] += taken;
    bmp->event_precip_vol += taken;
    bmp->tot_precip_vol += taken;
    return (1.0 - bmp->area[b] / (dx * dx)) * depth;
}
