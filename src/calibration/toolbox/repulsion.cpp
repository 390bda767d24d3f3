/*
 * Turns the driver GML into the local search of both repulsion modes by passing it a policy
 * object. Each accepted iteration appends the current parameter values to the caller's
 * visited-point table and increments the caller's count. The stop test ends the search once the
 * current values come within the repulsion distance of a point recorded before this search began.
 * The count taken at construction marks that boundary, so points the search adds itself never
 * repel it. GML_MS2 and GML_MLSL differ only in whether objectives are recorded, which also
 * switches relative_change_held.
 */
#include "calibration/toolbox/repulsion.h"

#include <algorithm>
#include <cmath>

#include "calibration/calibration_messages.h"

namespace {

// The additions both local searches make to the driver; `objectives` only for MLSL.
class repelled_search : public gml_policy {
  public:
    // start_ is the count when the search begins, so the objective of the start goes to column
    // start_ and the stop test looks only at columns 1..start_.
    repelled_search(tb_point_table* points, int* count, int* runs, std::vector<double>* objectives)
        : points_(points), count_(count), runs_(runs), objectives_(objectives), start_(*count) {}

    int started(PESTControlFile*, slm_search_state* s) override {
        if (objectives_) (*objectives_)[start_] = s->phi;
        return 0;
    }
    // The values the last iteration accepted: the point this iteration's stop tests judge.
    // Every row is written, so that the tests, which read all of them, never meet a stale one.
    int iteration_top(PESTControlFile* c, slm_search_state* s) override {
        // A full table ends the search with 1 before any column beyond capacity is written.
        if (*count_ >= points_->capacity()) {
            std::printf(calibration_msg::kGsTableFull, points_->capacity());
            return 1;
        }
        ++*count_;
        points_->store(*count_, c);
        if (objectives_) (*objectives_)[*count_] = s->phi;
        return 0;
    }
    int stop_test(PESTControlFile* c, slm_search_state*, int* stop) override {
        return StopCheck2(start_, *points_, *count_, c, stop);
    }
    bool writes_jacobian_file() const override { return false; }
    bool relative_change_held() const override { return objectives_ != nullptr; }
    void finished(const PESTControlFile*, const slm_search_state* s) override {
        *runs_ = s->model_calls;
    }

  private:
    tb_point_table* points_;
    int* count_;
    int* runs_;
    std::vector<double>* objectives_;
    int start_;
};

} // namespace

double tb_normalised_distance2(const PESTControlFile* c, const double* a, const double* b) {
    double sum = 0.0;
    for (int j = 1; j <= c->NPAR; ++j) {
        const double range = c->params[j].PARUBND - c->params[j].PARLBND;
        // Equal bounds would divide by zero, so that parameter is skipped. Example: bounds 0 and
        // 10 with values 3 and 1 add (0.2)^2 = 0.04.
        if (range == 0.0) continue;
        const double d = (a[j] - b[j]) / range;
        sum += d * d;
    }
    return sum;
}

double tb_distance(const PESTControlFile* c, const double* a, const double* b) {
    double sum = 0.0;
    for (int j = 1; j <= c->NPAR; ++j)
        sum += (a[j] - b[j]) * (a[j] - b[j]);
    return std::sqrt(sum);
}

int tb_trajectory_start(const PESTControlFile* c, const tb_point_table& samples,
                        const tb_point_table& points, int count, const std::vector<int>& ranking,
                        const std::vector<int>& used, int m) {
    double largest = 0.0;
    int chosen = 0, first_unused = 0;
    for (int r = 1; r <= m; ++r) {
        const int candidate = ranking[r];
        if (std::find(used.begin(), used.end(), candidate) != used.end()) continue;
        if (first_unused == 0) first_unused = candidate;
        for (int s = 1; s <= count; ++s) {
            const double d2 =
                tb_normalised_distance2(c, samples.column(candidate), points.column(s));
            // The comparison is strict, so a tie keeps the first pair found. Zero distances never
            // choose a candidate, which leaves first_unused as the result.
            if (d2 > largest) {
                largest = d2;
                chosen = candidate;
            }
        }
    }
    return chosen != 0 ? chosen : first_unused;
}

int StopCheck2(int n, const tb_point_table& points, int, const PESTControlFile* c, int* stop) {
    *stop = 0;
    std::vector<double> current(c->NPAR + 1, 0.0);
    for (int j = 1; j <= c->NPAR; ++j)
        current[j] = c->params[j].PARVAL1;
    for (int i = 1; i <= n; ++i) {
        const double d = std::sqrt(tb_normalised_distance2(c, current.data(), points.column(i)));
        // The lower limit keeps a column equal to the current values from stopping the search.
        // Example: with repulsionDistance 0.1, a column 0.05 away stops it and one 0.15 away does
        // not.
        if (d > 1e-10 && d < c->repulsionDistance) {
            *stop = 1;
            return 0;
        }
    }
    return 0;
}

int GML_MS2(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
            FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
            FileWrite2* instructions, tb_point_table* points, int* count, int* runs) {
    // Passing no objectives vector means no phi is recorded and relative_change_held is false.
    repelled_search policy(points, count, runs, nullptr);
    return GML(argc, argv, c, names, recfile, senfile, mttfile, parfile, templates, instructions,
               &policy);
}

int GML_MLSL(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
             FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
             FileWrite2* instructions, tb_point_table* iterates, std::vector<double>* objectives,
             int* column, int* runs) {
    repelled_search policy(iterates, column, runs, objectives);
    return GML(argc, argv, c, names, recfile, senfile, mttfile, parfile, templates, instructions,
               &policy);
}
