#!/usr/bin/env python3
"""Tests of tools/check_layers.py on small trees written into a temporary folder: the check is
run as a program, as CI runs it, and its exit status and report are compared. Standard library
only; ctest runs it as LayerCheckTests."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# A tree whose includes all run down or sideways: same folder, lower layers, and one process
# folder including another's header in both directions.
CLEAN = {
    "src/framework/errors.h": "#pragma once\n",
    "src/framework/text.cpp": '#include "framework/errors.h"\n#include <string>\n',
    "src/input/grid.h": '#pragma once\n#include "framework/errors.h"\n',
    "src/input/grid.cpp": '#include "grid.h"\n',
    "src/overland/routing.h": '#pragma once\n#include "input/grid.h"\n',
    "src/overland/routing.cpp": '#include "overland/routing.h"\n#include "channel/lateral.h"\n',
    "src/channel/lateral.h": '#pragma once\n#include "overland/routing.h"\n',
    "src/output/maps.cpp": '#include "overland/routing.h"\n#include "framework/errors.h"\n',
    "src/run/driver.cpp": '#include "output/maps.h"\n#include "calibration/replace.h"\n',
    "src/output/maps.h": "#pragma once\n",
    "src/calibration/replace.h": "#pragma once\n",
}

# The include planted into the clean tree by the failing cases.
PLANTED = {"src/framework/a.cpp": '#include "framework/errors.h"\n#include "output/b.h"\n',
           "src/output/b.h": "#pragma once\n"}
PLANTED_REPORT = "src/framework/a.cpp:2: framework includes output/b.h of higher layer output"


def run_check(files, exceptions=None, options=()):
    """Writes `files` (path -> text) and, when given, the exception list into a fresh tree and
    runs the check on it with `options`; returns (exit status, report lines)."""
    with tempfile.TemporaryDirectory() as root:
        tree = dict(files)
        if exceptions is not None:
            tree["tools/layer_exceptions.txt"] = exceptions
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--root", root, *options],
                              capture_output=True, text=True)
        return done.returncode, done.stdout.replace(root, "TREE").splitlines()


class CheckLayers(unittest.TestCase):
    def test_verdicts(self):
        # (case, files, exception list, exit status, lines the report must hold)
        cases = [
            ("clean tree with process-to-process includes", CLEAN, None, 0, []),
            ("planted upward include", {**CLEAN, **PLANTED}, None, 1, [PLANTED_REPORT]),
            ("planted include listed as an exception", {**CLEAN, **PLANTED},
             "# to go\nsrc/framework/a.cpp -> output/b.h\n", 0, []),
            ("exception that no longer occurs", CLEAN,
             "# to go\nsrc/framework/a.cpp -> output/b.h\n", 1,
             ["stale exception: src/framework/a.cpp no longer includes output/b.h"]),
            ("exception for a same-layer include is stale", CLEAN,
             "src/overland/routing.cpp -> channel/lateral.h\n", 1,
             ["stale exception: src/overland/routing.cpp no longer includes channel/lateral.h"]),
            ("input including a process folder", {**CLEAN, "src/input/cards.cpp":
                                                  '#include "soil/layered.h"\n'}, None, 1,
             ["src/input/cards.cpp:1: input includes soil/layered.h of higher layer soil"]),
            ("relative path climbing to a higher folder",
             {**CLEAN, "src/framework/b.cpp": '#include "../output/maps.h"\n'}, None, 1,
             ["src/framework/b.cpp:1: framework includes ../output/maps.h of higher layer output"]),
            ("folder without a layer", {**CLEAN, "src/extras/x.cpp": '#include "run/d.h"\n'},
             None, 1, ["src/extras/x.cpp: folder extras has no layer"]),
        ]
        for name, files, exceptions, status, lines in cases:
            with self.subTest(name):
                got_status, report = run_check(files, exceptions)
                self.assertEqual(got_status, status, "\n".join(report))
                text = "\n".join(report)
                for line in lines:
                    self.assertIn(line, text)
                if status == 0:
                    self.assertTrue(report[-1].startswith("layer check passed"), text)

    def test_angle_bracket_includes(self):
        # A folder's header in angle brackets is read as a quoted one; the system's are not.
        files = {**CLEAN,
                 "src/framework/c.cpp": "#include <string>\n#include <sys/stat.h>\n"
                                        "#include <output/maps.h>\n#include <framework/errors.h>\n"}
        status, report = run_check(files)
        self.assertEqual(report, ["src/framework/c.cpp:3: framework includes output/maps.h of"
                                  " higher layer output", "layer check failed: 1 problem(s)"])
        status, report = run_check(files, "src/framework/c.cpp -> output/maps.h\n")
        self.assertEqual(status, 0, "\n".join(report))

    def test_declarations_of_higher_functions(self):
        # A lower layer's header that declares what a higher layer defines stands in for the
        # higher one's header; the same name defined in its own layer or sideways does not.
        files = {**CLEAN,
                 "src/input/hooks.h": "#pragma once\n// void in_comment(int);\n"
                                      "void write_maps(int n);\nvoid read_grid(int n);\n"
                                      "void kept_here(int n);\nvoid local_only(int n);\n"
                                      "void sideways(int n);\n"
                                      "namespace hooks {\nvoid in_namespace();\n}\n",
                 "src/framework/context.h": "#pragma once\nclass context {\n  public:\n"
                                            "    context();\n    ~context();\n"
                                            "    context(const context&) = delete;\n"
                                            "    int run_mode(char* file);\n"
                                            "    int size() const { return 0; }\n};\n",
                 "src/input/grid.cpp": '#include "grid.h"\nvoid read_grid(int n) {}\n'
                                       "void kept_here(int n) {}\n",
                 "src/output/maps.cpp": "#include <output/maps.h>\nvoid write_maps(int n) {\n"
                                        "    void in_body(int);\n}\n"
                                        "void in_comment(int) {}\nvoid kept_here(double x) {}\n"
                                        "static void local_only(int n) {}\n"
                                        "namespace {\nvoid sideways(int n) {}\n}\n"
                                        "namespace hooks {\nvoid in_namespace() {}\n}\n",
                 "src/overland/step.h": "#pragma once\nvoid chan_lateral(int n);\n",
                 "src/channel/lateral.cpp": "void chan_lateral(int n) {}\n",
                 "src/run/context.cpp": "context::context() {}\ncontext::~context() {}\n",
                 "src/calibration/modes.cpp": "int context::run_mode(char* file) { return 0; }\n"
                                              "int other::size() const { return 1; }\n"}
        expected = [
            "src/framework/context.h:4: framework declares context::context() defined in"
            " src/run/context.cpp of higher layer run",
            "src/framework/context.h:5: framework declares context::~context() defined in"
            " src/run/context.cpp of higher layer run",
            "src/framework/context.h:7: framework declares context::run_mode() defined in"
            " src/calibration/modes.cpp of higher layer calibration",
            "src/input/hooks.h:3: input declares write_maps() defined in src/output/maps.cpp of"
            " higher layer output",
            "src/input/hooks.h:9: input declares hooks::in_namespace() defined in"
            " src/output/maps.cpp of higher layer output",
        ]
        status, report = run_check(files)
        self.assertEqual(status, 1)
        self.assertEqual(report, expected + ["layer check failed: 5 problem(s)"])
        listed = ("src/framework/context.h -> context::context()\n"
                  "src/framework/context.h -> context::~context()\n"
                  "src/framework/context.h -> context::run_mode()\n"
                  "src/input/hooks.h -> write_maps()\nsrc/input/hooks.h -> hooks::in_namespace()\n")
        status, report = run_check(files, listed)
        self.assertEqual(status, 0, "\n".join(report))
        status, report = run_check(CLEAN, "src/input/hooks.h -> write_maps()\n")
        self.assertEqual(report[0], "TREE/tools/layer_exceptions.txt:1: stale exception:"
                         " src/input/hooks.h no longer declares write_maps() of a higher layer;"
                         " remove the line")

    def test_extern_declarations_in_a_cpp(self):
        # A .cpp file that declares a higher layer's function itself, with `extern` inside a
        # function body or at file scope, reaches up as an include would.
        files = {**CLEAN,
                 "src/subsurface/gw.cpp": "void gw_step(main_var_struct* var) {}\n",
                 "src/input/reader.cpp": "void f(main_var_struct* var) {\n"
                                         "    extern void gw_step(main_var_struct*);\n"
                                         "    gw_step(var);\n"
                                         "    if (var) {\n        extern void write_maps(int n);\n"
                                         "    }\n"
                                         "    extern int counter;\n"
                                         "    extern void read_grid(int n);\n}\n"
                                         "extern void write_maps(int n);\n"
                                         'extern "C" void gw_step(main_var_struct*);\n',
                 "src/input/grid.cpp": '#include "grid.h"\nvoid read_grid(int n) {}\n',
                 "src/output/maps.cpp": "void write_maps(int n) {}\n"}
        status, report = run_check(files)
        self.assertEqual(report, [
            "src/input/reader.cpp:2: input declares gw_step() defined in src/subsurface/gw.cpp of"
            " higher layer subsurface",
            "src/input/reader.cpp:5: input declares write_maps() defined in src/output/maps.cpp of"
            " higher layer output",
            "src/input/reader.cpp:10: input declares write_maps() defined in src/output/maps.cpp"
            " of higher layer output",
            "src/input/reader.cpp:11: input declares gw_step() defined in src/subsurface/gw.cpp of"
            " higher layer subsurface",
            "layer check failed: 4 problem(s)"])

    def test_only_new_upward_include_reported(self):
        # With one of two upward includes listed, the report names the other one alone.
        files = {**CLEAN, **PLANTED,
                 "src/input/open.cpp": '#include "output/b.h"\n'}
        status, report = run_check(files, "# to go\nsrc/input/open.cpp -> output/b.h\n")
        self.assertEqual(status, 1)
        self.assertEqual(report, [PLANTED_REPORT, "layer check failed: 1 problem(s)"])

    def test_pairs(self):
        # Only include lines from one process folder into another count, each line once, by
        # ordered pair; same-folder, lower-layer and higher-layer includes do not, and an upward
        # include does not fail the count.
        files = {**CLEAN, **PLANTED,
                 "src/overland/routing.cpp": '#include "overland/routing.h"\n'
                                             '#include "channel/lateral.h"\n'
                                             '#include <channel/lateral.h>\n'
                                             '#include "output/maps.h"\n',
                 "src/soil/infiltrate.cpp": '#include "../channel/lateral.h"\n'
                                            '// #include "snow/melt.h" is no include line\n'}
        status, report = run_check(files, options=["--pairs"])
        self.assertEqual(status, 0, "\n".join(report))
        self.assertEqual(report, [
            "overland -> channel: 2",
            "soil -> channel: 1",
            "channel -> overland: 1",
            "3 of 42 ordered pairs of process folders joined by 4 include line(s)"])


if __name__ == "__main__":
    unittest.main()
