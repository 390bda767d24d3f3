// Run-time analyzers: tests of channel arrays of the run state at chosen trigger points of a
// run, read from the definition file of card ANALYZERS after the start-up chain and kept in
// the run's list (`analyzer_list` of the calibration state, each owning the next), so that
// every analyzer and its output file go with the run. The driver, the rain step and the end
// test call do_analyzers at the six trigger points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calibration/analyzer_ops.h"
#include "framework/checked_read.h"
#include "framework/gfile.h"
#include "framework/owned.h"
#include "framework/text.h"

class main_var_struct;

// Trigger points (bits of the time flags).
enum analyzer_trigger {
    trigger_step = 1,
    trigger_event_start = 2,
    trigger_event_end = 4,
    trigger_sim_start = 8,
    trigger_sim_end = 16,
    trigger_crash = 32
};

// Interval timer of the time-step trigger.
class simtime {
  public:
    // Watches the run's current time (Julian days).
    void settime(const double* now);
    // Interval in whole seconds.
    void setupdate(int seconds);
    // Interval in days; due at once.
    void setupdate(double days);
    // True, restarting the interval from now, when now is at or after the next firing
    // (within the clock's 0.01 s).
    bool has_passed();

    const double* now = nullptr;
    double last = 0.0;
    double next = 0.0;
    double interval = 0.0;
};

class analyzer {
  public:
    analyzer() = default;
    // The comparison goes with it; the output file closes with its wrapper.
    virtual ~analyzer() = default;
    analyzer(const analyzer&) = delete;
    analyzer& operator=(const analyzer&) = delete;

    // Compares and reports when the analyzer acts at `trigger`.
    virtual void Do_Analysis(int trigger);
    virtual void do_compare_print(int trigger);
    // Reads the words after TYPE of a definition line; `at` names the definition file and the
    // line in messages. False when the run must stop.
    virtual bool ParseLine(main_var_struct* var, da_line& line, const read_place& at);
    // Binds the ARRAY word; false when the run must stop.
    virtual bool SetData(main_var_struct* var, const std::string& word, const read_place& at) = 0;
    virtual void OpenFile();
    virtual void CloseFile();
    void ParseTimeFlags(const std::string& word);
    void ParsePrintFlags(const std::string& word);
    void Set_Next(std::unique_ptr<analyzer> a) { next = std::move(a); }
    analyzer* Get_Next() { return next.get(); }
    const analyzer* Get_Next() const { return next.get(); }

    int time_flags = 0;                     // trigger points at which the analyzer acts
    int print_flags = 0;                    // what and where it reports
    owned<analyzer> next;                   // next analyzer of the run's list (owned)
    int op = 0;                             // comparison operator (opflag)
    double test_value = 0.0;                // right-hand value of the comparison
    gFILE out_file;                         // the analyzer's own output file
    std::string out_file_name;              // its name
    simtime timer;                          // interval timer of the time-step trigger
    owned<logical_OP> comparison;           // none until the array is bound
};

// Type "1DS": one constituent's row of a channel-node array.
class stanalyzer_1dst : public analyzer {
  public:
    bool SetData(main_var_struct* var, const std::string& word, const read_place& at) override;
    // The row named by `word` ("gwmass_3": row 3 of chan_gw_mass), or none after a message;
    // `stop` is set when the named array is one the run did not allocate or its index is no
    // whole number.
    const double* get_array(const std::string& word, main_var_struct* var, const read_place& at,
                            bool& stop);
};

// Type "2DS": a [node][link] channel array ("depth", "area", "flow").
class stanalyzer_2dst : public analyzer {
  public:
    bool SetData(main_var_struct* var, const std::string& word, const read_place& at) override;
    const double* const* get_array(const std::string& word, main_var_struct* var);
    st2d_logical_OP* st2d_op = nullptr; // the comparison (not owned)
};

// Builds the run's list from the definition file `file`.
void add_analyzers(main_var_struct* var, const char* file);
// The report files the analyzer list `file` names, as add_analyzers would open them; none when
// the list cannot be read (add_analyzers then stops the run).
std::vector<std::string> analyzer_report_files(const char* file);
// Runs every analyzer of the run's list at `trigger`.
void do_analyzers(main_var_struct* var, int trigger);
// Takes the first word of the line: 0 "2DG", 1 "1DS", 2 "2DS", 3 "KVL_OV", 4 "KVL_ST",
// 5 "KVL_SL" by leading characters, else -1.
int get_analyzer_type(da_line& line);
// The opflag of an operator word.
int get_op_flag(const std::string& word);
