// Comparison objects of the run-time analyzers: each binds one channel array of the run state,
// compares every channel node of it with a value at a firing, keeps the per-node outcome and
// writes the report. The 1DS kind walks one constituent's row over channel nodes (node +
// link x node_dim), the 2DS kind a [node][link] array, optionally combined with a second one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class gFILE;

// Operator codes of the analyzer lines: 0..4 compare, 5..8 combine a right-hand array, 9 none.
enum opflag {
    op_less = 0,
    op_greater = 1,
    op_equal = 2,
    op_at_most = 3,
    op_at_least = 4,
    op_plus = 5,
    op_minus = 6,
    op_times = 7,
    op_divide = 8,
    op_none = 9
};

class logical_OP {
  public:
    virtual ~logical_OP() = default;
    // Each comparison tests every node against v, keeps the outcomes and returns whether any
    // node passed.
    virtual bool operator<(double v) = 0;
    virtual bool operator<=(double v) = 0;
    virtual bool operator>(double v) = 0;
    virtual bool operator>=(double v) = 0;
    virtual bool operator==(double v) = 0;
    // Writes the report of the last comparison by the print flags at `trigger`.
    virtual void print(int print_flags, int trigger, gFILE& file) = 0;
};

// What both kinds share: the network walk, the outcomes, the report.
class stream_logical_OP : public logical_OP {
  public:
    bool operator<(double v) override;
    bool operator<=(double v) override;
    bool operator>(double v) override;
    bool operator>=(double v) override;
    bool operator==(double v) override;
    void print(int print_flags, int trigger, gFILE& file) override;

    const double* time_ptr = nullptr; // the run state's current time (Julian days)
    double test_time = 0.0;     // time of the last comparison
    std::string op_text;        // operator and value of the last comparison
    std::string array_name;     // the ARRAY word as written
    int links = 0;
    const int* nx = nullptr; // nodes per link, 1..links
    int node_dim = 0;

  protected:
    // Stores the network and sizes the outcomes to its nodes.
    void init_network(int links, const int* nx, int node_dim, const double* time_ptr,
                      const std::string& name);
    // Outcome slot of node j of link i.
    virtual int slot(int i, int j) const = 0;
    // The value compared at node j of link i (computed at a comparison).
    virtual double compare_value(int i, int j) = 0;
    // The value a report shows for node j of link i.
    virtual double shown_value(int i, int j) const = 0;
    std::vector<char> node_results;

  private:
    template <class Test> bool compare(const char* text, double v, Test test);
};

class st1d_logical_OP : public stream_logical_OP {
  public:
    void init_OP(const double* row, int links, const int* nx, int node_dim, const double* time_ptr,
                 const std::string& name);
    const double* bound_array = nullptr; // the bound row over channel nodes

  protected:
    int slot(int i, int j) const override { return j + i * node_dim; }
    double compare_value(int i, int j) override { return bound_array[slot(i, j)]; }
    double shown_value(int i, int j) const override { return bound_array[slot(i, j)]; }
};

class st2d_logical_OP : public stream_logical_OP {
  public:
    void init_OP(const double* const* array, int links, const int* nx, int node_dim,
                 const double* time_ptr, const std::string& name);
    // Combines the bound value with `array` by `op` (5..8) at every node.
    void set_rh_op(int op, const double* const* array);
    // The value compared at node j of link i; kept for the report.
    double compute_val(int i, int j);
    const double* const* bound_array = nullptr; // [node][link]
    const double* const* rh_array = nullptr;    // [node][link], or none
    int rh_op = op_none;

  protected:
    int slot(int i, int j) const override { return j * (links + 1) + i; }
    double compare_value(int i, int j) override { return compute_val(i, j); }
    double shown_value(int i, int j) const override { return node_values[slot(i, j)]; }

  private:
    std::vector<double> node_values;
};
