#include "soil/richards.h"

void Read_Richards(main_var_struct*) {}

double richards_solver(main_var_struct*, double) {
    return 0.0;
}
