#!/usr/bin/env python3
"""Checks that the source folders include each other one way only. Standard library only.

The folders under src/ form layers, lowest first:

    framework <- input <- forcing overland soil channel subsurface snow quality
              <- output <- calibration <- run

A file may include headers of its own folder or of lower layers; the process folders are one
layer, so they may include each other. Every `#include "..."` of a .h/.cpp file under src/ that
reaches a higher layer is reported as `file:line: <folder> includes <header> of higher layer
<folder>`, unless tools/layer_exceptions.txt lists it (`file -> header`, one a line). A listed
include that no longer occurs is reported as stale, so the list only shrinks. A file in a
folder that has no layer is reported too. Exit status 1 on any report, 0 otherwise.

    tools/check_layers.py                      # the repository this script lives in
    tools/check_layers.py --root /some/tree    # another tree, with its own exception list
"""

import argparse
import os
import re
import sys

# Folder -> rank; a file may include a header whose folder's rank is not above its own.
LAYERS = [
    ["framework"],
    ["input"],
    ["forcing", "overland", "soil", "channel", "subsurface", "snow", "quality"],
    ["output"],
    ["calibration"],
    ["run"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
EXCEPTION = re.compile(r"^(\S+)\s*->\s*(\S+)$")


def source_files(src):
    """Paths of the .h/.cpp files under `src`, relative to it with '/' separators, sorted."""
    found = []
    for folder, subfolders, names in os.walk(src):
        subfolders.sort()
        for name in names:
            if name.endswith((".h", ".cpp")):
                found.append(os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/"))
    return sorted(found)


def folder_of(path):
    """First folder of a path relative to src/, or None for a file directly in src/."""
    pieces = path.split("/")
    return pieces[0] if len(pieces) > 1 else None


def resolve(src, including, header):
    """The included header as a path relative to src/, found the way the compiler does for a
    quoted include: next to the including file first, then from src/. A header found in
    neither place is taken from src/ when its first folder is a layer, else next to the
    including file. None when the header lies outside src/."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), header)).replace(os.sep, "/")
    from_src = os.path.normpath(header).replace(os.sep, "/")
    if os.path.isfile(os.path.join(src, beside)):
        chosen = beside
    elif os.path.isfile(os.path.join(src, from_src)):
        chosen = from_src
    elif folder_of(from_src) in RANK:
        chosen = from_src
    else:
        chosen = beside
    return None if chosen.startswith("../") else chosen


def upward_includes(root):
    """(file, line, header, own folder, header's folder) of every include of a higher layer,
    and the messages for files whose folder has no layer. Files are relative to `root`."""
    src = os.path.join(root, "src")
    found, problems = [], []
    for path in source_files(src):
        own = folder_of(path)
        shown = "src/" + path
        if own not in RANK:
            problems.append("%s: folder %s has no layer; add it to tools/check_layers.py"
                            % (shown, own if own else "src/ itself"))
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                target = resolve(src, path, match.group(1))
                if target is None:
                    continue
                theirs = folder_of(target)
                if theirs in RANK and RANK[theirs] > RANK[own]:
                    found.append((shown, number, match.group(1), own, theirs))
    return found, problems


def read_exceptions(path):
    """{(file, header): line number} of the exception list and the messages for its malformed
    lines. A missing list is an empty one."""
    listed, problems = {}, []
    if not os.path.isfile(path):
        return listed, problems
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            match = EXCEPTION.match(text)
            if not match:
                problems.append("%s:%d: not of the form `file -> header`: %s" % (path, number, text))
            elif match.groups() in listed:
                problems.append("%s:%d: listed twice: %s" % (path, number, text))
            else:
                listed[match.groups()] = number
    return listed, problems


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Reports includes of a higher layer under src/.")
    parser.add_argument("--root", default=os.path.dirname(here),
                        help="tree whose src/ is checked (default: this repository)")
    parser.add_argument("--exceptions",
                        help="list of known exceptions (default: ROOT/tools/layer_exceptions.txt)")
    args = parser.parse_args(argv)
    if not os.path.isdir(os.path.join(args.root, "src")):
        parser.error("no src/ folder under %s" % args.root)
    exceptions = args.exceptions or os.path.join(args.root, "tools", "layer_exceptions.txt")

    found, problems = upward_includes(args.root)
    listed, bad_lines = read_exceptions(exceptions)
    problems += bad_lines

    seen = set()
    for shown, number, header, own, theirs in found:
        seen.add((shown, header))
        if (shown, header) not in listed:
            problems.append("%s:%d: %s includes %s of higher layer %s"
                            % (shown, number, own, header, theirs))
    for (shown, header), number in sorted(listed.items(), key=lambda item: item[1]):
        if (shown, header) not in seen:
            problems.append("%s:%d: stale exception: %s no longer includes %s of a higher layer;"
                            " remove the line" % (exceptions, number, shown, header))

    for message in problems:
        print(message)
    if problems:
        print("layer check failed: %d problem(s)" % len(problems))
        return 1
    print("layer check passed: %d known exception(s) still to be removed" % len(listed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
