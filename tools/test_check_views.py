#!/usr/bin/env python3
"""Tests of tools/check_views.py on small trees written into a temporary folder: the check is
run as a program, as CI runs it, and its exit status and report are compared. Standard library
only; ctest runs it as ViewCheckTests."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_views.py")

RUN_STATE = """\
#pragma once
#include <memory>
struct channel_state;
struct soil_state;
class main_var_struct {
  public:
    std::unique_ptr<dunveloptions> options;
    std::unique_ptr<snow_options> snow_opts;       // snow/snow_options.h
    std::unique_ptr<channel_state> chan;          // channel/channel_state.h
    held_state<soil_state> soil{nullptr, nullptr}; // soil/soil_state.h
    std::unique_ptr<balance_state> balance;       // framework/balance_state.h
    std::unique_ptr<overland_state> ov;           // overland/overland_state.h
    std::unique_ptr<coupling_record> coupling;    // framework/coupling.h
    double now = 0.0;
};
"""

# What each folder may do: its own state directly, another's through the view, option groups and
# the coupling record from anywhere, every state from run/.
CLEAN = {
    "src/framework/run_state.h": RUN_STATE,
    "src/soil/soil_view.h": """\
#pragma once
#include "soil/soil_state.h"
inline const soil_state* soil_view(const main_var_struct* var) { return var->soil.get(); }
""",
    "src/soil/infiltrate.cpp": """\
#include "soil/soil_state.h"
#include "channel/channel_view.h"
void infiltrate(main_var_struct* var, soil_state& s, const channel_state& ch) {
    var->soil->theta[1] = chan_view(var)->q[1] + ch.q[2];
    s.depth = var->snow_opts->melt + var->coupling->rain[1] + var->now;
}
""",
    "src/overland/routing.cpp": """\
// var->soil->theta[1] in a comment, "var->soil" in a string
#include "soil/soil_view.h"
struct soil_state;
double look(const main_var_struct& v, soil_state const& held, const soil_state* p) {
    return soil_view(v)->depth + held.depth + p->depth + other->soil->depth;
}
""",
    "src/run/coupling.cpp": """\
#include "soil/soil_state.h"
#include "channel/channel_state.h"
void pass(main_var_struct* var, channel_state& ch) { ch.q[3] = var->soil->exfil[3]; }
""",
}


def run_check(files, exceptions=None, *options):
    """Writes `files` (path -> text) and, when given, the exception list into a fresh tree and
    runs the check on it; returns (exit status, report lines)."""
    with tempfile.TemporaryDirectory() as root:
        tree = dict(files)
        if exceptions is not None:
            tree["tools/view_exceptions.txt"] = exceptions
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, *options],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root, "TREE").splitlines()


def planted(text, name="plant"):
    return {"src/overland/%s.cpp" % name: text}


class CheckViews(unittest.TestCase):
    def test_clean_tree(self):
        status, report = run_check(CLEAN)
        self.assertEqual((status, report), (0, [
            "view check passed: 0 known use(s) still to go through a view, in 0 exception"
            " line(s)"]))

    def test_each_way_round_the_view(self):
        # (text of src/overland/plantNN.cpp, the report's line for it)
        cases = [
            ('#include "soil/soil_state.h"\n',
             "1: overland includes soil/soil_state.h of soil; include soil/soil_view.h"),
            ("#include <channel/channel_state.h>\n",
             "1: overland includes channel/channel_state.h of channel; include"
             " channel/channel_view.h"),
            ('#include "framework/balance_state.h"\n',
             "1: overland includes framework/balance_state.h of framework; include"
             " framework/balance_view.h"),
            ("double f(main_var_struct* var) {\n  return var->soil->depth;\n}\n",
             "2: overland reaches soil's soil through the record; read it through soil_view()"),
            ("void f(main_var_struct& m) { g(m.chan.get()); }\n",
             "1: overland reaches channel's chan through the record; read it through chan_view()"),
            ("void f(const main_var_struct* const w) { g(*w->chan); }\n",
             "1: overland reaches channel's chan through the record; read it through chan_view()"),
            ("void f(soil_state& s) { s.depth = 1.0; }\n",
             "1: overland names soil's soil_state without const"),
            ("void f(main_var_struct* var) { channel_state* c = var->chan.get(); }\n",
             "1: overland names channel's channel_state without const"),
        ]
        files = dict(CLEAN)
        for number, (text, _) in enumerate(cases):
            files.update(planted(text, "plant%02d" % number))
        status, report = run_check(files)
        self.assertEqual(status, 1)
        expected = ["src/overland/plant%02d.cpp:%s" % (number, line)
                    for number, (_, line) in enumerate(cases)]
        # the last case reports its type and its member, in that order on the line
        expected.append("src/overland/plant%02d.cpp:1: overland reaches channel's chan through the"
                        " record; read it through chan_view()" % (len(cases) - 1))
        self.assertEqual(sorted(report[:-1]), sorted(expected))
        self.assertEqual(report[-1], "view check failed: %d problem(s)" % len(expected))

    def test_forms_that_passed_before(self):
        # (case, text of src/overland/plant.cpp, the report without its last line)
        reach = "overland reaches %s's %s through the record; read it through %s()"
        cases = [
            ("a copy of the record", "void f(main_var_struct* var) {\n  auto v = var;\n"
             "  v->soil->depth = 1.0;\n}\n", ["3: " + reach % ("soil", "soil", "soil_view")]),
            ("a reference to the record", "void f(main_var_struct* var) {\n  auto& r = *var;\n"
             "  g(r.chan);\n}\n", ["3: " + reach % ("channel", "chan", "chan_view")]),
            ("a macro", "#define SOIL_DEPTH var->soil->depth\n"
             "double f(main_var_struct* var) { return SOIL_DEPTH; }\n",
             ["2: " + reach % ("soil", "soil", "soil_view")]),
            ("a const_cast of a view by decltype", "void f(const main_var_struct* var) {\n"
             "  const_cast<std::remove_cvref_t<decltype(*soil_view(var))>&>(*soil_view(var))"
             ".depth = 1.0;\n}\n", ["2: overland casts const away from soil's state"]),
            ("a reference through a const_cast", "void f(const main_var_struct* var) {\n"
             "  auto& c = const_cast<decltype(chan_view(var))>(*chan_view(var));\n}\n",
             ["2: overland casts const away from channel's state"]),
            # caught before by the type's name, now by the cast as well
            ("a const_cast naming the type", "void f(const main_var_struct* var) {\n"
             "  const_cast<soil_state&>(*soil_view(var)).depth = 1.0;\n}\n",
             ["2: overland casts const away from soil's state",
              "2: overland names soil's soil_state without const"]),
            ("a const_cast of the record's member", "void f(const main_var_struct* var) {\n"
             "  const_cast<main_var_struct*>(var)->chan;\n}\n",
             ["2: overland casts const away from channel's state"]),
            ("casts of no other folder's state", "void f(const main_var_struct* var) {\n"
             "  char* p = const_cast<char*>(name);\n"
             "  const_cast<double*>(overland_view(var)->h)[1] = 0.0;\n}\n", []),
        ]
        for name, text, lines in cases:
            with self.subTest(name):
                files = {**CLEAN, **planted(text)}
                files["src/overland/overland_view.h"] = "#pragma once\n"
                status, report = run_check(files)
                self.assertEqual(sorted(report[:-1]),
                                 sorted("src/overland/plant.cpp:" + line for line in lines))
                self.assertEqual(status, 1 if lines else 0)

    def test_const_cast_of_a_name_bound_to_a_view(self):
        # (case, text of src/snow/plant.cpp, the report without its last line)
        cast = "snow casts const away from overland's state"
        cases = [
            ("a reference to the view, cast in a lambda",
             "void f(const main_var_struct* var) {\n  const auto& ov = *overland_view(var);\n"
             "  auto poke = [&](int c) { const_cast<double&>(ov.h[c]) = 0.0; };\n  poke(1);\n}\n",
             ["3: " + cast]),
            ("a name bound to a name bound to the view",
             "void f(const main_var_struct* var) {\n  const auto* ov = overland_view(var);\n"
             "  const double* h = ov->h;\n  const_cast<double*>(h)[1] = 0.0;\n}\n", ["4: " + cast]),
            ("a cast of a name bound to the folder's own state",
             "void f(const main_var_struct* var, double* mine) {\n  const double* h = mine;\n"
             "  const_cast<double*>(h)[1] = 0.0;\n}\n", []),
        ]
        for name, text, lines in cases:
            with self.subTest(name):
                files = {**CLEAN, "src/snow/plant.cpp": text}
                status, report = run_check(files)
                self.assertEqual(report[:-1], ["src/snow/plant.cpp:" + line for line in lines])
                self.assertEqual(status, 1 if lines else 0)

    def test_pointers_a_state_reaches(self):
        # A state's own header and the records it reaches; (case, members of the reached record
        # `radar_container`, the members reported)
        state = """\
#pragma once
struct soil_state {
    radar_container radar;
    const ts_struct* series = nullptr;
    owned<nutr_main> nutr;
    fixed_array_1d<double> theta;
};
struct ts_struct { const ts_struct* older = nullptr; deep_ptr<ts_struct> next; };
struct nutr_main { deep_ptr<double*> kvl_rows; deep_ptr<nutr_main> root; };
// no state names it
struct scratch { double* p = nullptr; };
template <typename T> class fixed_array_1d {
  public:
    operator const T*() const { return p_; }
  private:
    T* p_ = nullptr;
};
"""
        message = ("src/soil/soil_state.h:%d: radar_container::%s is reached from soil_state and"
                   " stays writable through a const view; hold it as a pointer to const, an"
                   " owned record, a fixed or flex array or a deep_ptr")
        cases = [
            ("a raw pointer alias", "double* ri = nullptr;", ["ri"]),
            ("pointers of a holder", "fixed_array_2d<pump_struct*> stream_pumps;", ["stream_pumps"]),
            ("pointers to const in a holder", "fixed_array_2d<const ts_struct*> sources;", []),
            ("a row table", "double** kvl_rows = nullptr;", ["kvl_rows"]),
            ("rows of const", "const double* const* rows = nullptr;", []),
            ("rows of writable values", "double* const* rows = nullptr;", ["rows"]),
            ("a deep pointer", "deep_ptr<double*> rows; deep_ptr<nutr_main> root;", []),
            ("several declared at once", "double *u = nullptr, *v = nullptr;", ["u", "v"]),
            ("a reference member", "int& count = n;", ["count"]),
            ("a record held by unique_ptr", "std::unique_ptr<run_results> results;", ["results"]),
            ("a span", "std::span<double> rates;", ["rates"]),
            ("functions and aliases", "double* rate(int c); using row = double*;"
                                      " static double* scratch_rows;", []),
            ("a private pointer", "private:\n    double* h_ = nullptr;", ["h_"]),
        ]
        for name, body, names in cases:
            with self.subTest(name):
                text = state + "struct radar_container {\n    %s\n};\n" % body
                files = {**CLEAN, "src/soil/soil_state.h": text}
                status, report = run_check(files)
                line = [t.strip() for t in text.split("\n")].index(body.split("\n")[-1].strip()) + 1
                self.assertEqual(report[:-1], [message % (line, n) for n in names])
                self.assertEqual(status, 1 if names else 0)
        # a pointer a series holds, reached through a pointer to const, and a holder that shows
        # its pointer
        text = state.replace("deep_ptr<ts_struct> next;", "ts_struct* next = nullptr;").replace(
            "  private:\n    T* p_", "    T* p_") + "struct radar_container {};\n"
        status, report = run_check({**CLEAN, "src/soil/soil_state.h": text})
        self.assertEqual([line.split(" is reached")[0] for line in report[:-1]],
                         ["src/soil/soil_state.h:8: ts_struct::next",
                          "src/soil/soil_state.h:15: fixed_array_1d::p_"])

    def test_record_names_hold_in_their_block(self):
        # A parameter of the record's type is the record in its function only: the same name
        # in the next function is another thing (here a record of flags).
        files = {**CLEAN, **planted("""\
struct flags { bool soil; bool chan; };
void one(main_var_struct* v) { g(v->soil); }
void two(const flags& v) { if (v.soil && v.chan) g(); }
void three() { main_var_struct& w = record(); g(w.chan); }
void four(flags w) { g(w.chan); }
""")}
        status, report = run_check(files)
        self.assertEqual(report[:-1], [
            "src/overland/plant.cpp:2: overland reaches soil's soil through the record; read it"
            " through soil_view()",
            "src/overland/plant.cpp:4: overland reaches channel's chan through the record; read"
            " it through chan_view()"])

    def test_exception_list(self):
        two = planted('#include "soil/soil_state.h"\n'
                      "double f(main_var_struct* var) { return var->soil->a + var->soil->b; }\n")
        # (case, exception list, exit status, the report without its last line)
        cases = [
            ("every use listed", "src/overland/plant.cpp -> soil/soil_state.h 1\n"
                                 "src/overland/plant.cpp -> soil 2\n", 0, []),
            ("a use beyond the count",
             "src/overland/plant.cpp -> soil/soil_state.h 1\nsrc/overland/plant.cpp -> soil 1\n",
             1, ["src/overland/plant.cpp:2: overland reaches soil's soil through the record; read"
                 " it through soil_view() (1 listed for this file, 2 found)"] * 2),
            ("a count above the uses",
             "# to go\nsrc/overland/plant.cpp -> soil/soil_state.h 1\n"
             "src/overland/plant.cpp -> soil 3\n", 1,
             ["TREE/tools/view_exceptions.txt:3: stale exception: src/overland/plant.cpp uses"
              " soil 2 time(s), not 3; lower the count to 2"]),
            ("a line whose uses are gone",
             "src/overland/plant.cpp -> soil/soil_state.h 1\nsrc/overland/plant.cpp -> soil 2\n"
             "src/soil/x.cpp -> chan 1\n", 1,
             ["TREE/tools/view_exceptions.txt:3: stale exception: src/soil/x.cpp uses chan 0"
              " time(s), not 1; remove the line"]),
            ("a malformed line", "src/overland/plant.cpp -> soil/soil_state.h 1\n"
                                 "src/overland/plant.cpp -> soil 2\nsrc/overland/plant.cpp soil\n",
             1, ["TREE/tools/view_exceptions.txt:3: not of the form `file -> name count`:"
                 " src/overland/plant.cpp soil"]),
        ]
        for name, exceptions, status, lines in cases:
            with self.subTest(name):
                got_status, report = run_check({**CLEAN, **two}, exceptions)
                self.assertEqual(got_status, status, "\n".join(report))
                self.assertEqual(report[:-1], lines)

    def test_list(self):
        files = {**CLEAN, **planted("void f(main_var_struct* var) { g(var->soil); }\n"),
                 "src/soil/x.cpp": "void f(channel_state* c);\n"}
        status, report = run_check(files, None, "--list")
        self.assertEqual((status, report), (0, ["src/overland/plant.cpp -> soil 1", "",
                                                "src/soil/x.cpp -> channel_state 1"]))


if __name__ == "__main__":
    unittest.main()
