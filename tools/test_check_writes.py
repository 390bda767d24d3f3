#!/usr/bin/env python3
"""Tests of tools/check_writes.py on small trees written into a temporary folder: the check is
run as a program, as CI runs it, and its exit status and report are compared. Standard library
only; ctest runs it as WriteCheckTests."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_writes.py")

RUN_STATE = """\
#pragma once
#include <memory>
struct channel_state;
struct soil_state;
class main_var_struct {
  public:
    std::unique_ptr<dunveloptions> options;
    std::unique_ptr<channel_state> chan;          // channel/channel_state.h
    held_state<soil_state> soil{nullptr, nullptr}; // soil/soil_state.h
    std::unique_ptr<balance_state> balance;       // framework/balance_state.h
    std::unique_ptr<coupling_record> coupling;    // framework/coupling.h
    double now = 0.0;
};
"""

COUPLING_RECORD = """\
#pragma once
struct coupling_record {
    // m3 the soil hands the channel [cell]
    // writer: soil; readers: channel
    fixed_array_1d<double> soil_to_chan;
    int soil_flag = 0; // writer: soil; readers: channel, overland
    double chan_to_cell = 0.0; // writer: channel; readers: overland
};
"""

# Writes each folder may make, and reads and look-alikes that are no writes.
CLEAN = {
    "src/framework/run_state.h": RUN_STATE,
    "src/soil/infiltrate.cpp": """\
void infiltrate(main_var_struct* var) {
    var->soil->theta[1] = 0.5;            // its own state
    soil_state& s = *var->soil;
    s.depth += 1.0;
}
""",
    "src/framework/balance.cpp": "void book(main_var_struct* var) { var->balance->rain += 1.0; }\n",
    "src/framework/coupling.h": COUPLING_RECORD,
    # each coupling term written by the folder it names, read by any
    "src/soil/handover.cpp": """\
void hand(main_var_struct* var, int i) {
    var->coupling->soil_to_chan[i] += 1.0;
    coupling_record& c = *var->coupling;
    c.soil_flag = 1;
}
""",
    "src/channel/bank.cpp": """\
void bank(main_var_struct* var, int i) {
    var->coupling->chan_to_cell = var->coupling->soil_to_chan[i] + var->coupling->soil_flag;
}
""",
    "src/overland/routing.cpp": """\
// var->soil->theta[1] = 0.5; in a comment
const char* text = "var->chan->q = 1";
double look(main_var_struct* var, const soil_state& held) {
    const soil_state& s = *var->soil;     // read-only
    const double* theta = var->soil->theta;
    double x = var->soil->depth;
    x = s.depth + theta[1] + held.depth;
    if (var->chan->q == x) x += 1.0;
    theta = var->soil->theta_old;         // the pointer moves, nothing is written
    var->dt = x;                          // the record's own fields
    var->options->dt = 1.0;               // the option records are no state
    return x;
}
void other(double* p) {
    double s[3];
    s[0] = 1.0;                           // a local of the name used above
    p[0] = 1.0;
}
""",
    # the run's coupling record may write every state
    "src/run/coupling.cpp": "void pass(main_var_struct* var) { var->chan->lateral[3] = var->soil->exfil[3]; }\n",
    # run/ sets the run-wide fields, the base clock advances the time; run/ makes the states
    "src/run/event_end.cpp": """\
void end(main_var_struct* var) {
    var->running = 0;
    var->raining = 0;
    var->soil->theta.alloc(3, "theta");
    fill_map(var->chan->q);
}
""",
    "src/run/run_clock.cpp": "void tick(main_var_struct* var) { var->now += var->dt; }\n",
    # helpers: one that writes through its argument, one that reads
    "src/framework/helpers.h": """\
#pragma once
void set0(double& x);
void fill_map(double* a);
double look_at(const double& x, const double* a, int n);
""",
}


def planted(line, name="plant"):
    """A file of the overland folder with `line` in a function that has the record, a state
    reference and a pointer into a state at hand."""
    return {"src/overland/%s.cpp" % name:
            "void plant(main_var_struct* var, channel_state& ch, int i) {\n"
            "    auto& s = *var->soil;\n"
            "    double* p = var->soil->theta;\n"
            "    double& d = var->soil->depth;\n"
            "    %s\n"
            "}\n" % line}


def run_check(files, exceptions=None, *options):
    """Writes `files` (path -> text) and, when given, the exception list into a fresh tree and
    runs the check on it; returns (exit status, report lines)."""
    with tempfile.TemporaryDirectory() as root:
        tree = dict(files)
        if exceptions is not None:
            tree["tools/write_exceptions.txt"] = exceptions
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, *options],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root, "TREE").splitlines()


class CheckWrites(unittest.TestCase):
    def test_clean_tree(self):
        status, report = run_check(CLEAN)
        self.assertEqual(status, 0, "\n".join(report))
        self.assertEqual(report, ["write check passed: 0 known write(s) and lending(s) still to"
                                  " be moved, in 0 exception line(s)"])

    def test_each_form_of_write(self):
        # (statement planted on line 5 of src/overland/plant.cpp, member->field reported)
        cases = [
            ("var->soil->depth = 1.0;", "soil->depth"),
            ("var->soil->theta[i] = 1.0;", "soil->theta"),
            ("var->soil->layers[i][2] -= 1.0;", "soil->layers"),
            ("var->soil->clock.next *= 2.0;", "soil->clock"),
            ("var->soil->depth /= 2.0;", "soil->depth"),
            ("var->soil->count++;", "soil->count"),
            ("--var->soil->count;", "soil->count"),
            ("*var->soil->first = 0.0;", "soil->first"),
            ("var.soil->depth = 1.0;", "soil->depth"),
            ("var->chan->q[i] = var->soil->depth;", "chan->q"),
            ("var->balance->rain += 1.0;", "balance->rain"),
            ("s.depth = 1.0;", "soil->depth"),
            ("s.theta[i] += 1.0;", "soil->theta"),
            ("p[i] = 1.0;", "soil->theta"),
            ("*p = 1.0;", "soil->theta"),
            ("d = 1.0;", "soil->depth"),
            ("ch.q[i] = 1.0;", "chan->q"),
            ("soil_state* t = var->soil.get(); t->depth = 1.0;", "soil->depth"),
            ("double* row = s.layers[i]; row[2] = 1.0;", "soil->layers"),
            ("auto q = var->chan->q; q[i] = 1.0;", "chan->q"),
        ]
        # one file per case, all checked in one run
        files = dict(CLEAN)
        for number, (line, _) in enumerate(cases):
            files.update(planted(line, "plant%02d" % number))
        status, report = run_check(files)
        self.assertEqual(status, 1)
        self.assertEqual(report[-1], "write check failed: %d problem(s)" % len(cases))
        for number, (line, field) in enumerate(cases):
            with self.subTest(line):
                owner = {"balance": "framework", "chan": "channel"}.get(field.split("-")[0], "soil")
                self.assertEqual(report[number], "src/overland/plant%02d.cpp:5: overland writes"
                                 " %s's %s" % (number, owner, field))

    def test_forms_that_passed_before(self):
        # (case, text of src/overland/formNN.cpp, the report's lines for it)
        record = "void f(main_var_struct* var, double* x) {\n%s\n}\n"
        cases = [
            ("an object-like macro", "#define DEPTH var->soil->depth\n" + record % "    DEPTH = 1.0;",
             ["3: overland writes soil's soil->depth"]),
            ("a function-like macro", "#define THETA(i) \\\n    var->soil->theta[i]\n"
             + record % "    THETA(2) += 1.0;", ["4: overland writes soil's soil->theta"]),
            ("a copy of the record", record % "    auto v = var;\n    v->soil->theta[1] = 3.0;",
             ["3: overland writes soil's soil->theta"]),
            ("a reference to the record", record % "    auto& r = *var;\n    r.chan->q[1] = 3.0;",
             ["3: overland writes channel's chan->q"]),
            ("a helper writing its argument", record % "    auto v = var;\n    set0(v->soil->theta[2]);",
             ["3: overland writes soil's soil->theta"]),
            ("a helper on another's coupling term", record % "    set0(var->coupling->chan_to_cell);",
             ["2: overland writes channel's coupling->chan_to_cell"]),
            ("std::fill", record % "    std::fill(var->soil->theta + 1, var->soil->theta + 4, 0.0);",
             ["2: overland writes soil's soil->theta"]),
            ("the standard copies", record % "    std::memcpy(var->chan->q, x, 8);\n"
             "    std::copy(x, x + 2, var->coupling->soil_to_chan + 1);\n"
             "    std::swap(x[1], var->soil->depth);",
             ["2: overland writes channel's chan->q", "3: overland writes soil's coupling->soil_to_chan",
              "4: overland writes soil's soil->depth"]),
            ("a member that changes its array", record % "    var->soil->theta.alloc(3, \"t\");",
             ["2: overland writes soil's soil->theta"]),
            ("the run's fields", record % "    var->now = 2.0;\n    var->running = 0;\n"
             "    double& r = var->raining;\n    r = 1;\n    ++var->soil->event_num;",
             ["2: overland writes the run's record->now", "3: overland writes the run's record->running",
              "5: overland writes the run's record->raining",
              "6: overland writes the run's soil->event_num"]),
        ]
        files = dict(CLEAN)
        expected = []
        for number, (_, text, lines) in enumerate(cases):
            files["src/overland/form%02d.cpp" % number] = text
            expected += ["src/overland/form%02d.cpp:%s" % (number, line) for line in lines]
        status, report = run_check(files)
        self.assertEqual(status, 1)
        self.assertEqual(report[:-1], expected)
        # each case alone, so that one case cannot hide behind another
        for number, (name, text, lines) in enumerate(cases):
            with self.subTest(name):
                status, report = run_check({**CLEAN, "src/overland/form.cpp": text})
                self.assertEqual(report[:-1], ["src/overland/form.cpp:" + line for line in lines])

    def test_output_only_reads(self):
        # output names no function of another folder that takes the record writable, called or
        # handed on; the const ones, its own, and a member of the same name are no such names
        tree = dict(CLEAN)
        tree["src/soil/books.h"] = """\
#pragma once
void soil_book_drainage(main_var_struct* var, double A);
void soil_close_files(main_var_struct& var);
double soil_volume(const main_var_struct* var);
"""
        tree["src/output/balance.cpp"] = """\
void output_note(main_var_struct* var);
void write_balance(const main_var_struct* var) {
    soil_book_drainage(var, 1.0);
    const double v = soil_volume(var);
    void (*later)(main_var_struct&) = soil_close_files;
    output_note(nullptr);
    var->output->rows.soil_book_drainage(2);
}
"""
        status, report = run_check(tree)
        self.assertEqual(status, 1, "\n".join(report))
        self.assertEqual(report[:2], [
            "src/output/balance.cpp:3: output only reads: it names soil_book_drainage(), which"
            " takes the record writable (soil)",
            "src/output/balance.cpp:5: output only reads: it names soil_close_files(), which"
            " takes the record writable (soil)"])
        self.assertEqual(len(report), 3)
        # a listed call passes, and a listed one no longer made is stale
        status, report = run_check(tree, "src/output/balance.cpp -> soil_book_drainage() 1\n"
                                         "src/output/balance.cpp -> soil_close_files() 1\n")
        self.assertEqual(status, 0, "\n".join(report))
        tree["src/output/balance.cpp"] = "void write_balance(const main_var_struct* var) {}\n"
        status, report = run_check(tree, "src/output/balance.cpp -> soil_close_files() 1\n")
        self.assertEqual(status, 1)
        self.assertIn("stale exception", report[0])

    def test_lenders(self):
        # A function of soil that hands another folder soil's arrays writable: by its result, a
        # callable it calls with them, or a setter that overwrites an array from the caller's.
        soil = {
            "src/soil/lend.h": """\
#pragma once
template <class F> void soil_set_rates(main_var_struct* var, F&& set) {
    set(var->soil->theta.get());
}
double* soil_theta_for_overland(main_var_struct* var);
struct soil_arrays { double* theta = nullptr; const double* depth = nullptr; };
soil_arrays soil_arrays_for(main_var_struct* var);
void soil_restore(main_var_struct* var, const double* saved);
// the same shapes, but read-only or used by soil alone
struct soil_seen { const double* theta = nullptr; };
soil_seen soil_seen_of(main_var_struct* var);
double* soil_own_theta(main_var_struct* var);
const double* soil_theta_seen(main_var_struct* var);
""",
            "src/soil/restore.cpp": """\
void soil_restore(main_var_struct* var, const double* saved) {
    for (int i = 1; i <= 3; ++i)
        var->soil->theta[i] = saved[i];
}
void soil_mend(main_var_struct* var, const double* saved) {
    var->soil->theta[1] = saved[2];
    soil_own_theta(var)[1] = 0.0;
}
""",
            "src/overland/borrow.cpp": """\
void borrow(main_var_struct* var, const double* saved) {
    soil_set_rates(var, [](double* t) { t[1] = 5.0; });
    soil_theta_for_overland(var)[1] = 5.0;
    soil_arrays_for(var).theta[1] = 7.0;
    soil_restore(var, saved);
    double x = soil_seen_of(var).theta[1] + soil_theta_seen(var)[1];
    soil_mend(var, saved);
}
""",
        }
        status, report = run_check({**CLEAN, **soil})
        self.assertEqual(report[:-1], [
            "src/soil/lend.h:3: soil lends its state: soil_set_rates() hands soil->theta to a callable",
            "src/soil/lend.h:5: soil lends its state: soil_theta_for_overland() returns a writable"
            " pointer or reference into it",
            "src/soil/lend.h:7: soil lends its state: soil_arrays_for() returns soil_arrays, which"
            " holds writable pointers",
            "src/soil/restore.cpp:3: soil lends its state: soil_restore() overwrites soil->theta from"
            " the caller's array saved"])
        # listed like the writes, by function
        status, report = run_check({**CLEAN, **soil}, "src/soil/lend.h -> soil_set_rates() 1\n"
                                   "src/soil/lend.h -> soil_theta_for_overland() 1\n"
                                   "src/soil/lend.h -> soil_arrays_for() 1\n"
                                   "src/soil/restore.cpp -> soil_restore() 2\n")
        self.assertEqual(report, [
            "TREE/tools/write_exceptions.txt:4: stale exception: src/soil/restore.cpp lends its"
            " state through soil_restore() 1 time(s), not 2; lower the count to 1",
            "write check failed: 1 problem(s)"])

    def test_lenders_of_class_types(self):
        # A result that carries a writable pointer into the state: a span, an iterator, a class
        # made from the record; the same over const elements lends nothing.
        soil = {
            "src/soil/lend.h": """\
#pragma once
std::span<double> soil_theta_span(main_var_struct* var);
std::vector<double>::iterator soil_theta_begin(main_var_struct* var);
class soil_rows { // serves: overland
  public:
    explicit soil_rows(main_var_struct* var);
  private:
    double* theta_;
};
soil_rows soil_rows_for(main_var_struct* var);
std::span<const double> soil_theta_seen(main_var_struct* var);
std::vector<double>::const_iterator soil_theta_first(main_var_struct* var);
""",
            "src/overland/borrow.cpp": """\
void borrow(main_var_struct* var) {
    soil_theta_span(var)[1] = 5.0;
    *soil_theta_begin(var) = 5.0;
    soil_rows_for(var);
    double x = soil_theta_seen(var)[1] + *soil_theta_first(var);
}
""",
        }
        status, report = run_check({**CLEAN, **soil})
        self.assertEqual(report[:-1], [
            "src/soil/lend.h:2: soil lends its state: soil_theta_span() returns std::span<double>,"
            " which hands out writable elements",
            "src/soil/lend.h:3: soil lends its state: soil_theta_begin() returns"
            " std::vector<double>::iterator, which hands out writable elements",
            "src/soil/lend.h:10: soil lends its state: soil_rows_for() returns soil_rows, which"
            " holds writable pointers"])

    def test_handles(self):
        # overland's handle on the cells' depths, for soil's steps; (case, the handle's extra
        # text, the file that uses it, the report without its last line)
        handle = """\
#pragma once
class ov_soil_cells { // serves: soil
  public:
    explicit ov_soil_cells(main_var_struct* var) : h_(var->ov->h) {}
  private:
    double* h_;
    friend inline void ov_take_soil_pond(const ov_soil_cells& w, int c, double h);%s
};
inline void ov_take_soil_pond(const ov_soil_cells& w, int c, double h) { w.h_[c] = h; }
"""
        use = "void step(main_var_struct* var) {\n    ov_soil_cells w(var);\n" \
              "    ov_take_soil_pond(w, 1, 9.0);\n}\n"
        cases = [
            ("made by the folder it serves", "", "src/soil/step.cpp", []),
            ("made by another folder", "", "src/snow/step.cpp",
             ["src/snow/step.cpp:2: snow makes overland's handle ov_soil_cells, which serves soil"]),
            ("a friend defined elsewhere",
             "\n    friend void snow_poke(const ov_soil_cells& w);", "src/soil/step.cpp",
             ["src/overland/soil_cells.h:2: overland's handle ov_soil_cells befriends snow_poke(),"
              " which its file does not define"]),
            ("a friend class", "\n    friend class snow_melter;", "src/soil/step.cpp",
             ["src/overland/soil_cells.h:2: overland's handle ov_soil_cells befriends the class"
              " snow_melter"]),
        ]
        for name, extra, user, lines in cases:
            with self.subTest(name):
                files = {**CLEAN, "src/overland/soil_cells.h": handle % extra, user: use}
                status, report = run_check(files)
                self.assertEqual(report[:-1], lines)
                self.assertEqual(status, 1 if lines else 0)
        # a handle that names no folder it serves
        files = {**CLEAN, "src/overland/soil_cells.h":
                 (handle % "").replace(" // serves: soil", ""), "src/soil/step.cpp": use}
        status, report = run_check(files)
        self.assertIn("src/overland/soil_cells.h:2: overland's handle ov_soil_cells names no"
                      " folder it serves (`// serves: <folder>`)", report)

    def test_no_write(self):
        files = dict(CLEAN)
        for number, line in enumerate(["double x = s.depth + p[i] + d;",
                                       "p = var->soil->theta_old;",
                                       "const soil_state& r = *var->soil; double x = r.depth;",
                                       "if (var->soil->depth == 1.0) return;",
                                       "var->dt += 1.0;",
                                       "{ double d = 0.0; d = 1.0; }",
                                       "double y = look_at(var->soil->depth, var->soil->theta, 2);",
                                       "double e = 0.0; set0(e); double* q = var->soil->theta_old;",
                                       "double z = var->chan->q.get()[1];"]):
            files.update(planted(line, "read%d" % number))
        status, report = run_check(files)
        self.assertEqual(status, 0, "\n".join(report))

    def test_names_end_with_their_block(self):
        # A reference taken in one function is no state in the next one.
        files = {**CLEAN, "src/overland/two.cpp": """\
void one(main_var_struct* var) {
    auto& s = *var->soil;
    double x = s.depth;
}
void two(local_state& s) {
    s.depth = 1.0;
}
void three(main_var_struct* v) {
    v->soil->depth = 2.0;
}
"""}
        status, report = run_check(files)
        self.assertEqual(report[:-1], ["src/overland/two.cpp:9: overland writes soil's soil->depth"])

    def test_exception_list(self):
        two = planted("var->soil->depth = 1.0; var->soil->depth += 1.0;\n"
                      "    var->chan->q[i] = 0.0;")
        # (case, exception list, exit status, the report without its last line)
        cases = [
            ("every write listed", "src/overland/plant.cpp -> soil->depth 2\n"
                                   "src/overland/plant.cpp -> chan->q 1\n", 0, []),
            ("a write beyond the count",
             "src/overland/plant.cpp -> soil->depth 1\nsrc/overland/plant.cpp -> chan->q 1\n", 1,
             ["src/overland/plant.cpp:5: overland writes soil's soil->depth"
              " (1 listed for this file and field, 2 found)"] * 2),
            ("a field not listed", "src/overland/plant.cpp -> soil->depth 2\n", 1,
             ["src/overland/plant.cpp:6: overland writes channel's chan->q"]),
            ("a count above the writes",
             "# to go\nsrc/overland/plant.cpp -> soil->depth 3\nsrc/overland/plant.cpp -> chan->q 1\n",
             1, ["TREE/tools/write_exceptions.txt:2: stale exception: src/overland/plant.cpp"
                 " writes soil->depth 2 time(s), not 3; lower the count to 2"]),
            ("a line whose writes are gone",
             "src/overland/plant.cpp -> soil->depth 2\nsrc/overland/plant.cpp -> chan->q 1\n"
             "src/soil/x.cpp -> chan->q 1\n", 1,
             ["TREE/tools/write_exceptions.txt:3: stale exception: src/soil/x.cpp writes chan->q"
              " 0 time(s), not 1; remove the line"]),
            ("a malformed line", "src/overland/plant.cpp -> soil->depth 2\n"
                                 "src/overland/plant.cpp -> chan->q 1\nsrc/overland/plant.cpp soil\n",
             1, ["TREE/tools/write_exceptions.txt:3: not of the form"
                 " `file -> member->field count`: src/overland/plant.cpp soil"]),
        ]
        for name, exceptions, status, lines in cases:
            with self.subTest(name):
                got_status, report = run_check({**CLEAN, **two}, exceptions)
                self.assertEqual(got_status, status, "\n".join(report))
                self.assertEqual(report[:-1], lines)

    def test_coupling_terms(self):
        # a coupling term written by a folder other than the one it names, directly or through a
        # name taken from the record
        files = dict(CLEAN)
        files.update(planted("var->coupling->soil_to_chan[i] = 1.0;", "cpl0"))
        files.update(planted("coupling_record& c = *var->coupling; c.chan_to_cell -= 1.0;", "cpl1"))
        files.update(planted("auto* f = &var->coupling->soil_flag; *f = 2;", "cpl2"))
        status, report = run_check(files)
        self.assertEqual(report[:-1], [
            "src/overland/cpl0.cpp:5: overland writes soil's coupling->soil_to_chan",
            "src/overland/cpl1.cpp:5: overland writes channel's coupling->chan_to_cell",
            "src/overland/cpl2.cpp:5: overland writes soil's coupling->soil_flag"])
        # listed like any other write
        status, report = run_check(files, "src/overland/cpl0.cpp -> coupling->soil_to_chan 1\n"
                                          "src/overland/cpl1.cpp -> coupling->chan_to_cell 1\n"
                                          "src/overland/cpl2.cpp -> coupling->soil_flag 1\n")
        self.assertEqual(status, 0, "\n".join(report))

    def test_coupling_table_of_the_architecture_page(self):
        # (case, the table's rows, the report without its last line)
        head = "# Page\n\n| term | writer | readers |\n|---|---|---|\n"
        rows = ["| `soil_to_chan` [cell] | soil (its step) | channel |",
                "| `soil_flag` | soil | channel, overland |",
                "| `chan_to_cell` | channel | overland |"]
        cases = [
            ("every term with its writer", rows, []),
            ("two terms in one row", ["| `soil_to_chan`, `soil_flag` | soil | channel |",
                                      rows[2]], []),
            ("a term missing", rows[:2],
             ["docs/ARCHITECTURE.md: the coupling table lacks the term chan_to_cell"
              " (writer: channel)"]),
            ("another writer", rows[:2] + ["| `chan_to_cell` | soil | overland |"],
             ["docs/ARCHITECTURE.md:7: the coupling table gives chan_to_cell the writer soil;"
              " framework/coupling.h names channel"]),
            ("a term the record does not hold", rows + ["| `rain_to_cell` | forcing | overland |"],
             ["docs/ARCHITECTURE.md:8: the coupling table lists rain_to_cell, which is no term"
              " of framework/coupling.h"]),
            # the table ends at its first line that is no row
            ("a row after the table", rows[:2] + ["", rows[2]],
             ["docs/ARCHITECTURE.md: the coupling table lacks the term chan_to_cell"
              " (writer: channel)"]),
        ]
        for name, table, lines in cases:
            with self.subTest(name):
                files = {**CLEAN, "docs/ARCHITECTURE.md": head + "\n".join(table) + "\n"}
                status, report = run_check(files)
                self.assertEqual((status, report[:-1]), (1 if lines else 0, lines),
                                 "\n".join(report))
        status, report = run_check({**CLEAN, "docs/ARCHITECTURE.md": "# Page\n"})
        self.assertEqual(report[0], "docs/ARCHITECTURE.md: no coupling table (a table whose"
                                    " header starts `| term | writer |`)")

    def test_coupling_term_without_writer(self):
        # (case, the record's body, the report without its last line)
        cases = [
            ("no writer", "    double lost = 0.0; // readers: channel\n",
             ["src/framework/coupling.h:3: coupling term lost names no writer"
              " (`// writer: <folder>; readers: ...`)",
              "src/overland/plant.cpp:5: overland writes no folder's coupling->lost"]),
            ("a writer that is no folder", "    // writer: nobody\n    double lost = 0.0;\n",
             ["src/framework/coupling.h:4: coupling term lost names writer nobody, no folder"
              " under src/",
              "src/overland/plant.cpp:5: overland writes no folder's coupling->lost"]),
            # a writer named above a blank line belongs to no term
            ("a comment cut off", "    // writer: soil\n\n    double lost = 0.0;\n",
             ["src/framework/coupling.h:5: coupling term lost names no writer"
              " (`// writer: <folder>; readers: ...`)",
              "src/overland/plant.cpp:5: overland writes no folder's coupling->lost"]),
        ]
        for name, body, lines in cases:
            with self.subTest(name):
                files = {**CLEAN, **planted("var->coupling->lost = 1.0;"),
                         "src/framework/coupling.h":
                             "#pragma once\nstruct coupling_record {\n" + body + "};\n"}
                del files["src/soil/handover.cpp"], files["src/channel/bank.cpp"]
                status, report = run_check(files)
                self.assertEqual(status, 1)
                self.assertEqual(report[:-1], lines)
        files = dict(CLEAN)
        del files["src/framework/coupling.h"]
        status, report = run_check(files)
        self.assertEqual((status, report[0]), (1, "src/framework/run_state.h names its coupling"
                                                  " record's header src/framework/coupling.h,"
                                                  " which is missing"))

    def test_record_without_states(self):
        # A record whose members the check cannot read would pass everything: it fails instead.
        status, report = run_check({**CLEAN, "src/framework/run_state.h": "struct a;\n"})
        self.assertEqual(status, 1)
        self.assertIn("the write check cannot tell who owns what", report[0])

    def test_list_and_counts(self):
        files = {**CLEAN, **planted("var->soil->depth = 1.0; s.depth = 2.0; ch.q[i] = 1.0;")}
        status, report = run_check(files, None, "--list")
        self.assertEqual((status, report), (0, ["src/overland/plant.cpp -> chan->q 1",
                                                "src/overland/plant.cpp -> soil->depth 2"]))
        status, report = run_check(files, None, "--counts")
        self.assertEqual(report[:3], ["3 write(s) to another folder's state in 1 file(s)",
                                      "  overland -> channel: 1", "  overland -> soil: 2"])


if __name__ == "__main__":
    unittest.main()
