// The local searches of the -tr and -mlsl global searches: the optimiser with a trace of its
// path in the mode's table of visited points and a stop as soon as it comes near a point
// visited before it began (repulsion). Both are the driver of gml.h with a policy.
#pragma once

#include <vector>

#include "calibration/toolbox/gml.h"
#include "calibration/toolbox/pest_control.h"

// Parameter sets in held form, one a column: columns 1..capacity of rows 1..NPAR. The modes'
// sample, start, minimum and visited-point tables.
class tb_point_table {
  public:
    tb_point_table(int rows, int columns)
        : rows_(rows), columns_(columns < 0 ? 0 : columns),
          v_(static_cast<size_t>(rows + 1) * (columns_ + 1), 0.0) {}
    // Element [1..rows] of column k (1..capacity).
    double* column(int k) { return &v_[static_cast<size_t>(k) * (rows_ + 1)]; }
    const double* column(int k) const { return &v_[static_cast<size_t>(k) * (rows_ + 1)]; }
    int capacity() const { return columns_; }
    // Column k := every parameter's current value.
    void store(int k, const PESTControlFile* c) {
        for (int j = 1; j <= rows_; ++j)
            column(k)[j] = c->params[j].PARVAL1;
    }
    // Every parameter's value := column k.
    void load(int k, PESTControlFile* c) const {
        for (int j = 1; j <= rows_; ++j)
            c->params[j].PARVAL1 = column(k)[j];
    }

  private:
    int rows_, columns_;
    std::vector<double> v_;
};

// Squared distance of two held sets normalised by each parameter's bound range; a parameter
// whose bounds are equal adds nothing.
double tb_normalised_distance2(const PESTControlFile* c, const double* a, const double* b);
// Euclidean distance of two held sets over every parameter.
double tb_distance(const PESTControlFile* c, const double* a, const double* b);

// The start of a trajectory-repulsion search after the first: among the first m samples of
// `ranking` (1-based) not in `used`, the one with the largest normalised distance to one of
// the visited points 1..count (the first pair that reaches it); with none at a positive
// distance, the first unused one (0 when every candidate is used).
int tb_trajectory_start(const PESTControlFile* c, const tb_point_table& samples,
                        const tb_point_table& points, int count, const std::vector<int>& ranking,
                        const std::vector<int>& used, int m);

// The repulsion test: *stop := 1 when the current values lie more than 1e-10 and less than
// repulsionDistance (normalised) from one of columns 1..n. count is not used. Returns 0.
int StopCheck2(int n, const tb_point_table& points, int count, const PESTControlFile* c, int* stop);

// The trajectory-repulsion local search: the search appends every accepted iterate after the
// first to `points` (column *count on return) and is repelled by the columns 1..*count it was
// given; *runs := its model calls.
int GML_MS2(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
            FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
            FileWrite2* instructions, tb_point_table* points, int* count, int* runs);
// The MLSL local search: as GML_MS2 with the objective at the start column and at every
// recorded iterate in objectives[column], and the relative change of a "log" parameter taken
// on its logarithm.
int GML_MLSL(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
             FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
             FileWrite2* instructions, tb_point_table* iterates, std::vector<double>* objectives,
             int* column, int* runs);
