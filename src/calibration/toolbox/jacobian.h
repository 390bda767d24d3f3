// Derivatives of the simulated observations by the adjustable parameters (held values, so by
// log10 for log parameters) for the estimation toolbox's optimiser: finite differences from
// model runs at values 1 % and 2 % away (every column, a cyclic choice of columns in the
// secant method, or none), the secant update that carries the matrix between them, and
// "jac.txt". The runs of one Jacobian are independent of each other: they are listed first,
// evaluated in list order, and only then turned into derivatives.
#pragma once

#include <vector>

#include "calibration/toolbox/pest_control.h"

// Which columns a Jacobian of `iteration` recomputes.
enum tb_jacobian_columns : int { TB_COLUMNS_ALL, TB_COLUMNS_CYCLIC, TB_COLUMNS_NONE };
tb_jacobian_columns tb_jacobian_choice(const PESTControlFile* c, int iteration);
// The slmCyclicColumns parameters taken after *last_cyclic (record order, wrapping, fixed and
// tied ones passed over; a parameter may be taken more than once); *last_cyclic becomes the
// last taken. Empty without adjustable parameters.
std::vector<int> tb_cyclic_parameters(const PESTControlFile* c, int* last_cyclic);

// *count = the model runs the Jacobian of `iteration` takes; `cyclic` is the cyclic choice
// (read only when the choice is cyclic). Returns 0.
int NumberPerturbations(const PESTControlFile* c, int three_point, const std::vector<int>& cyclic,
                        int iteration, int* count);
// Recomputes the columns of J (NOBS rows) that the iteration calls for, counting the runs in
// *model_calls and moving *last_cyclic on a cyclic choice. argv[1] goes to every model run.
// 1 for the refused "best_fit" method or a failed evaluation, else 0.
int ModelSensitivityMatrix(PESTControlFile* c, const int* indexmap, const FileWrite* names,
                           double** J, int* model_calls, int three_point,
                           const FileWrite2* templates, const FileWrite2* instructions,
                           int iteration, int* last_cyclic, char** argv);
// Broyden's rank-one update J += (dy - J dp) dp^T / (dp^T dp) from the change since
// previousValue; no change of the parameters leaves J as it is. Returns 0.
int BroydenRankOneUpdate(const PESTControlFile* c, double** J, double** X);
// The progress count of a Jacobian's runs, backspaced so that the next one overwrites it;
// nothing from 10000 on.
void tb_print_runs_completed(int done);
// "jac.txt": one line per row of J, each value "%lf\t"; empty when status is not 0. A file
// that cannot be created is passed over.
void tb_write_jac_file(double** J, int rows, int cols, int status);
