#include "output/q8.h"

#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"

void main_q8_start(main_var_struct* var) {
    const q8_options* q8 = var->input->q8_opts;
    if (q8 == nullptr || !q8->q8_input) return;
    if (var->job->map_type == 4)
        q8InitializeWrite_x(q8->q8_input_file);
    else
        q8InitializeWrite(q8->q8_input_file);
}

void q8FluxFree(q8_data_struct** p) {
    delete *p;
    *p = nullptr;
}

void q8InitializeWrite(const char*) {}

void q8InitializeWrite_x(const char*) {}

void q8TrackFlux(q8_data_struct*, double*, double*, int, int*, int*, int, double**, double) {}

void q8WriteTimeStep(double, float) {}

void q8WriteFlux(q8_data_struct*, double) {}
