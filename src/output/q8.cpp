#include "output/q8.h"

void q8FluxFree(q8_data_struct** p) {
    delete *p;
    *p = nullptr;
}

void q8InitializeWrite(const char*) {}

void q8InitializeWrite_x(const char*) {}

void q8TrackFlux(q8_data_struct*, double*, double*, int, int*, int*, int, double**, double) {}

void q8WriteTimeStep(double, float) {}

void q8WriteFlux(q8_data_struct*, double) {}
