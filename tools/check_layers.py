#!/usr/bin/env python3
"""Checks that the source folders include each other one way only. Standard library only.

The folders under src/ form layers, lowest first:

    framework <- input <- forcing overland soil channel subsurface snow quality
              <- output <- calibration <- run

A file may include headers of its own folder or of lower layers; the process folders are one
layer, so they may include each other. Every `#include "..."` or `#include <folder/...>` of a
.h/.cpp file under src/ that reaches a higher layer is reported as `file:line: <folder> includes
<header> of higher layer <folder>`, unless tools/layer_exceptions.txt lists it (`file -> header`,
one a line). A header may neither declare a function that a higher layer defines (a lower
layer's header standing in for a higher one's, which the includes do not show), nor may a .cpp
file with an `extern` declaration, at file scope or inside a function body: such a
declaration is reported as `file:line: <folder> declares <name>() defined in <file> of higher
layer <folder>`, unless the list holds `file -> name()`. Declarations and definitions are found
by name, at file or namespace scope, comments and literals left out; a `static` definition or one
in an unnamed namespace defines nothing for other files, and a name that a file of the header's
own layer or a lower one also defines is taken as defined there. A listed include or declaration
that no longer occurs is reported as stale, so the list only shrinks. A file in a folder that has
no layer is reported too. Exit status 1 on any report, 0 otherwise.

With --pairs the script checks nothing and prints instead how tightly the process folders are
knit: the include lines from each process folder into another, by ordered folder pair
(`soil -> forcing: 3`), and how many of the 42 ordered pairs have any.

    tools/check_layers.py                      # the repository this script lives in
    tools/check_layers.py --root /some/tree    # another tree, with its own exception list
    tools/check_layers.py --pairs              # include lines between the process folders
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

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
EXCEPTION = re.compile(r"^(\S+)\s*->\s*(\S+)$")

# What the declaration scan leaves out, leftmost first: comments, raw and plain string literals,
# character literals (numbers with digit separators kept whole), preprocessor lines.
BLANKED = re.compile(r"""
    \d+(?:'\d+)+
  | //[^\n]*
  | /\*.*?\*/
  | \bR"([^(\s]*)\(.*?\)\1"
  | "(?:\\.|[^"\\\n])*"
  | '(?:\\.|[^'\\\n])*'
  | ^[ \t]*\#(?:[^\n]*\\\n)*[^\n]*
""", re.VERBOSE | re.DOTALL | re.MULTILINE)
TOKEN = re.compile(r"[A-Za-z_]\w*|\.?\d[\w.]*|::|\S")
# Words before a `(` that name no function.
NOT_FUNCTIONS = {
    "if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "alignas",
    "decltype", "noexcept", "static_assert", "operator", "throw", "new", "delete", "typeid",
    "void", "bool", "char", "short", "int", "long", "float", "double", "unsigned", "signed",
    "auto", "const", "__attribute__",
}
# First words of a statement that declares no function.
NOT_DECLARATIONS = {"typedef", "using", "friend", "static_assert", "return", "namespace"}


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


def resolve(src, including, header, angle=False):
    """The included header as a path relative to src/, found the way the compiler does for a
    quoted include: next to the including file first, then from src/. A header found in
    neither place is taken from src/ when its first folder is a layer, else next to the
    including file. An include in angle brackets is looked for from src/ only, and only when its
    first folder is a layer (the others are the system's and the libraries'). None when the
    header lies outside src/."""
    if angle:
        from_src = os.path.normpath(header).replace(os.sep, "/")
        return from_src if folder_of(from_src) in RANK else None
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
                header = match.group(1) or match.group(2)
                target = resolve(src, path, header, angle=match.group(1) is None)
                if target is None:
                    continue
                theirs = folder_of(target)
                if theirs in RANK and RANK[theirs] > RANK[own]:
                    found.append((shown, number, header, own, theirs))
    return found, problems


# The process folders, in the order the pair count prints them.
PROCESSES = LAYERS[RANK["forcing"]]


def process_pairs(root):
    """{(from folder, to folder): include lines} of the includes by which a file of one process
    folder reaches a header of another."""
    src = os.path.join(root, "src")
    pairs = {}
    for path in source_files(src):
        own = folder_of(path)
        if own not in PROCESSES:
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            for text in f:
                match = INCLUDE.match(text)
                if not match:
                    continue
                target = resolve(src, path, match.group(1) or match.group(2),
                                 angle=match.group(1) is None)
                theirs = folder_of(target) if target is not None else None
                if theirs in PROCESSES and theirs != own:
                    pairs[(own, theirs)] = pairs.get((own, theirs), 0) + 1
    return pairs


def print_pairs(root):
    pairs = process_pairs(root)
    for own in PROCESSES:
        for theirs in PROCESSES:
            if (own, theirs) in pairs:
                print("%s -> %s: %d" % (own, theirs, pairs[(own, theirs)]))
    possible = len(PROCESSES) * (len(PROCESSES) - 1)
    print("%d of %d ordered pairs of process folders joined by %d include line(s)"
          % (len(pairs), possible, sum(pairs.values())))


def blank(match):
    """A literal becomes a 0, a comment or preprocessor line a space; line breaks stay."""
    text = match.group(0)
    if text[0].isdigit():
        return text.replace("'", "")
    return (" 0 " if text[0] in "\"'R" else " ") + "\n" * text.count("\n")


def scope_opened(words):
    """("namespace" or "class", name) for the words before a `{` that open a namespace (or an
    extern block, as a namespace without a name of its own) or a class; None for another block."""
    if words[:1] == ["template"] and "<" in words:
        depth, k = 0, words.index("<")
        for k in range(k, len(words)):
            depth += {"<": 1, ">": -1}.get(words[k], 0)
            if depth == 0:
                break
        words = words[k + 1:]
    if words[:1] == ["inline"]:
        words = words[1:]
    if words[:1] == ["namespace"]:
        return "namespace", words[1] if len(words) > 1 else None
    if words[:1] == ["extern"]:
        return "namespace", ""
    if words[:1] in (["struct"], ["class"], ["union"]):
        names = [w for w in words[1:] if re.match(r"[A-Za-z_]\w*$", w) and w != "final"]
        return "class", names[0] if names else None
    return None


def outer_statements(text):
    """(tokens, lines, ending, scope, internal) of each statement at file or namespace scope or
    in a class body: the tokens up to the `;` or `{` that ends it, the name of the innermost
    namespace or class around it ("" at file scope), and whether it lies in an unnamed
    namespace."""
    toks, lines = [], []
    for number, line in enumerate(BLANKED.sub(blank, text).split("\n"), 1):
        found = TOKEN.findall(line)
        toks.extend(found)
        lines.extend([number] * len(found))
    blocks = []  # per open brace: (kind, name), kind "namespace", "class" or "body"
    start = 0
    outer = True
    for i, tok in enumerate(toks):
        if tok in ("{", "}", ";") or not outer:
            words, places = toks[start:i], lines[start:i]
            # an access label opens no statement of its own
            while len(words) > 1 and words[0] in ("public", "private", "protected") and words[1] == ":":
                words, places = words[2:], places[2:]
        if tok == "{":
            opened = scope_opened(words) if outer else None
            if outer and opened is None:
                yield words, places, "{", current_scope(blocks), internal(blocks)
            blocks.append(opened or ("body", None))
            start = i + 1
        elif tok == "}":
            if blocks:
                blocks.pop()
            start = i + 1
        elif tok == ";" and outer:
            yield words, places, ";", current_scope(blocks), internal(blocks)
            start = i + 1
        elif not outer:
            start = i + 1
        outer = all(kind != "body" for kind, _ in blocks)


def current_scope(blocks):
    for kind, name in reversed(blocks):
        if name:
            return name
    return ""


def internal(blocks):
    return any(kind == "namespace" and name is None for kind, name in blocks)


def function_named(toks):
    """(index of the name, qualifier) of the function a statement declares or defines: the word
    before its first `(` (with a destructor's `~`), and the class or namespace written before it
    (`mpi_setup::main_sce`), or None when the statement names no function or is a deleted or
    defaulted member."""
    if not toks or toks[0] in NOT_DECLARATIONS or "(" not in toks:
        return None
    k = toks.index("(")
    if k == 0 or "=" in toks[:k] or toks[-2:] in (["=", "delete"], ["=", "default"]):
        return None
    name = toks[k - 1]
    if not re.match(r"[A-Za-z_]\w*$", name) or name in NOT_FUNCTIONS:
        return None
    first = k - 2 if k >= 2 and toks[k - 2] == "~" else k - 1  # a destructor's `~`
    qualifier = toks[first - 2] if first >= 2 and toks[first - 1] == "::" else None
    return first, qualifier


def block_externs(text):
    """(line, "::name") of each function an `extern` declaration inside a function body of a
    .cpp file declares (`void f() { extern void gw_step(main_var_struct*); ... }`)."""
    toks, lines = [], []
    for number, line in enumerate(BLANKED.sub(blank, text).split("\n"), 1):
        found = TOKEN.findall(line)
        toks.extend(found)
        lines.extend([number] * len(found))
    found, depth, bodies = [], 0, []
    for i, tok in enumerate(toks):
        if tok == "{":
            # a body is a block opened after a `)` (a function's) or inside another body
            bodies.append(bool(bodies and bodies[-1]) or (i > 0 and toks[i - 1] in (")", "const",
                                                                                   "noexcept")))
        elif tok == "}":
            if bodies:
                bodies.pop()
        elif tok == "extern" and bodies and bodies[-1]:
            end = i + 1
            while end < len(toks) and toks[end] not in (";", "{", "}"):
                end += 1
            statement = [t for t in toks[i + 1:end] if t != "0"]  # `extern "C"` blanked
            named = function_named(statement)
            if named is not None and end < len(toks) and toks[end] == ";":
                k = named[0]
                found.append((lines[i], "::" + "".join(statement[k:statement.index("(")])))
    return found


def lower_declarations(root):
    """(file, line, name, own folder, defining file, its folder) of every function declared in a
    header and defined only in a higher layer. A function is known by its name and the class or
    namespace around it (or written before its name in a definition)."""
    src = os.path.join(root, "src")
    declared, defined = [], {}
    for path in source_files(src):
        own = folder_of(path)
        if own not in RANK:
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for toks, lines, ending, scope, hidden in outer_statements(text):
            named = function_named(toks)
            if named is None:
                continue
            k, qualifier = named
            name = "".join(toks[k:toks.index("(")])
            key = (qualifier if qualifier is not None else scope) + "::" + name
            if ending == ";" and qualifier is None and (path.endswith(".h") or
                                                        toks[:1] == ["extern"]):
                declared.append(("src/" + path, lines[k], key.lstrip(":"), key, own))
            elif ending == "{" and not hidden and "static" not in toks[:k]:
                defined.setdefault(key, []).append("src/" + path)
        if path.endswith(".cpp"):
            declared.extend(("src/" + path, line, key.lstrip(":"), key, own)
                            for line, key in block_externs(text))
    found = []
    for shown, number, name, key, own in sorted(declared, key=lambda d: d[:2]):
        places = defined.get(key, [])
        if not places or any(RANK[folder_of(place[4:])] <= RANK[own] for place in places):
            continue
        place = places[0]
        found.append((shown, number, name, own, place, folder_of(place[4:])))
    return found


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
    parser.add_argument("--pairs", action="store_true",
                        help="print the include lines between process folders by folder pair")
    args = parser.parse_args(argv)
    if not os.path.isdir(os.path.join(args.root, "src")):
        parser.error("no src/ folder under %s" % args.root)
    if args.pairs:
        print_pairs(args.root)
        return 0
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
    for shown, number, name, own, place, theirs in lower_declarations(args.root):
        seen.add((shown, name + "()"))
        if (shown, name + "()") not in listed:
            problems.append("%s:%d: %s declares %s() defined in %s of higher layer %s"
                            % (shown, number, own, name, place, theirs))
    for (shown, header), number in sorted(listed.items(), key=lambda item: item[1]):
        if (shown, header) in seen:
            continue
        if header.endswith("()"):
            problems.append("%s:%d: stale exception: %s no longer declares %s of a higher layer;"
                            " remove the line" % (exceptions, number, shown, header))
        else:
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
