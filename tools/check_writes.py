#!/usr/bin/env python3
"""Checks that each folder's state is written from its own folder only. Standard library only.

The run-state record (src/framework/run_state.h) holds one state per folder through a member
whose comment names the header that declares it, `held_state<soil_state> soil{nullptr, nullptr}; //
soil/soil_state.h`: that comment gives the member -> owning folder table and the state type ->
owning folder table. A file under src/ may write the state of its own folder; the coupling code
of the run (COUPLING below) may write any state. The run's coupling record, the member whose
comment names COUPLING_RECORD, has no owning folder: each of its terms is written by the one
folder that the term's comment in that header names (`// writer: channel; readers: overland`, on
the term's line or in the comment just above it), and a write to the term from any other folder is
reported; a term that names no writer fails the check, and so does
docs/ARCHITECTURE.md's coupling table (`| term | writer | ...`) when it lacks a term, gives it
another writer or lists a term the record does not hold. Every other write is reported as
`file:line: <folder> writes <owner>'s <member>-><field>`, unless tools/write_exceptions.txt lists
it. The list holds `file -> member->field count`, one a line: the number of writes of that field
that file still makes. A file that writes a listed field more often than the count says fails (the
new writes are reported); one that writes it less often is reported as stale until the count is
lowered (or the line removed), so the list only shrinks. Exit status 1 on any report, 0 otherwise.

What counts as a write, within a .h/.cpp file under src/, comments and literals left out and the
macros the file defines (object-like and function-like) expanded where it uses them:
- `=` and the compound assignments (`+=`, `-=`, `*=`, `/=`, `%=`, `&=`, `|=`, `^=`, `<<=`, `>>=`)
  and `++`/`--` (before or after) applied to `var->X->field...` or `var.X->field...`, with any
  chain of members, subscripts and calls after the field (`var->X->arr[i][j] = ...`), `*` before
  it included; `var` is the record's usual name, any name declared `main_var_struct*` or
  `main_var_struct&`, or an `auto` copy of, pointer or reference to one (`auto v = var;`);
- the same applied through a name taken from a state in the same block (or, for parameters, the
  function's body): a reference or pointer to the state (`auto& s = *var->X;`, `X_state& s = ...`,
  `X_state* s = var->X.get();`, a parameter `X_state& s`), written as `s.field = ...`; a reference
  to a field (`auto& a = var->X->arr;`, written as `a = ...` or `a[i] = ...`); a pointer taken from a
  field (`double* p = var->X->arr;` or `= s.arr[i]`, written as `p[i] = ...`, `*p = ...`); names
  declared `const` are read-only and left alone;
- such a field (or a name taken from it) handed to a function that writes that argument: the
  standard ones (STD_WRITERS: `std::fill`, `memcpy`, `std::swap`, the destination of `std::copy`,
  ...) and any function of the tree whose parameter there is a non-const pointer or lvalue
  reference in some declaration of that name (`set0(var->X->h[2])` with `void set0(double&)`);
  and a member function called on it that changes it (MUTATORS: `var->X->arr.alloc(...)`,
  `.reset()`, `.push_back(...)`). run/, which makes the states, is left out of these two;
- the record's run-wide fields (RUN_WIDE: `var->now`, `var->running`, `var->raining`, and the
  event counter `event_num` wherever it is held), reported as the run's `record->field` when a
  file outside run/ writes them.
A lender is reported at the function (`file:line: <folder> lends its state: f() ...`), listed as
`file -> f() count`: a function named in a file of another folder that
- is declared in a header, takes the record and returns a non-const pointer or reference, a
  struct or class whose members (private ones too) include a non-const pointer, a `std::span` of
  something not const or an iterator that is not a `const_iterator` (`double* f(main_var_struct*)`,
  `std::span<double> f(main_var_struct*)`);
- calls a callable parameter (`F&& set`, a `std::function`) with a field of a state
  (`set(var->X->ri.get())`), counted once per field;
- overwrites a state array element by element from an array a pointer parameter hands in, the
  same subscript on both sides (`var->X->h[i] = saved[i];`).
A handle (a class of a header made from the record, a constructor taking it, that carries a
writable pointer: overland's `ov_soil_cells`) names the one folder it serves on its class line or
the line above (`// serves: soil`); a file of any folder but the handle's and the one it serves
that names it is reported (`file:line: snow makes overland's handle ov_soil_cells, which serves
soil`), and so is a handle that names no folder, befriends a class, or befriends a function its own
file does not define; listed as `file -> handle() count`.
A folder of READERS (output/) reads the run and writes its own files and state only: a file of it
that names a function of another folder taking the record writable (`void f(main_var_struct*)`,
called or handed on as a pointer) is reported (`file:line: output only reads: ...`), listed as
`file -> f() count`; that folder's own functions take the record const, which the compiler holds.
What it does not see (each a way round the check, to be kept out of review):
- a state handed whole (`f(*var->X)`), a member function it does not know to change its object,
  a function it has no declaration of (a library's), a callable held in a plain function
  pointer, a setter that copies with a call or a different subscript;
- a state reached through a member of another struct (`n.ch.field = ...` where `n.ch` is a
  `channel_state&`), a pointer stepped by arithmetic (`*(p + i) = ...`), a name taken from a state
  in a `?:` or a cast, a name shadowed by a local of the same name in an inner block, a macro
  defined in another file;
- writes to the record's other members (`var->dt`, the state pointers themselves), and to the
  option records (`var->options`, `var->job`), which are no folder's state.
Writing through a view does not compile (the views hand out const states, and what they reach is
held in fixed and flex arrays, `owned` records and `deep_ptr`s, const when reached const); the view
check reports a raw pointer that would stay writable, and a const_cast that would undo it.

    tools/check_writes.py                      # the repository this script lives in
    tools/check_writes.py --root /some/tree    # another tree, with its own exception list
    tools/check_writes.py --counts             # also print the writes by folder pair
"""

import argparse
import collections
import os
import re
import sys

from check_layers import BLANKED, folder_of, function_named, outer_statements, source_files

# The run's coupling code: the one file (whatever its extension) that may write every state.
COUPLING = "src/run/coupling"
# The header of the run's coupling record, whose terms each name their writer.
COUPLING_RECORD = "framework/coupling.h"

RUN_STATE = "src/framework/run_state.h"
# The folder that makes the states and couples them: it lends nothing.
MAKER = "run"
# Folders that only read the run: they name no other folder's function that takes the record
# writable.
READERS = {"output"}
# `held_state<soil_state> soil{nullptr, nullptr}; // soil/soil_state.h` (or a plain `std::unique_ptr`)
STATE_MEMBER = re.compile(r"(?:std::unique_ptr|held_state)<\s*(\w+)\s*>\s*(\w+)\s*(?:\{[^}]*\})?\s*;\s*//\s*((\w+)/[\w./]+)")
# A term of the coupling record: `fixed_array_1d<double> name; // ...` or `int name = 0;`
TERM = re.compile(r"^\s*[\w:]+(?:<[^;]*>)?[\s*&]+(\w+)\s*(?:=[^;,]*|\{[^;,]*\})?;\s*(?://(.*))?$")
WRITER = re.compile(r"\bwriter:\s*(\w+)")
EXCEPTION = re.compile(r"^(\S+)\s*->\s*(\w+)(?:->(\w+)|\(\))\s+(\d+)$")

TOKEN = re.compile(r"""
    [A-Za-z_]\w*
  | \.?\d(?:[eEpP][+-]|[\w.])*
  | <<=|>>=|->\*|->|\+\+|--|\+=|-=|\*=|/=|%=|&=|\|=|\^=|==|!=|<=|>=|&&|\|\||::|<<|>>|\S
""", re.VERBOSE)
WORD = re.compile(r"[A-Za-z_]\w*$")
# `#define NAME body` or `#define NAME(a, b) body`, with its continuation lines
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(?:\(([^)]*)\))?((?:[^\n]*\\\n)*[^\n]*)",
                    re.MULTILINE)
PAD = 4
# What follows the name in a declaration the scan looks at.
DECLARED_BEFORE = {"=", ",", ")", ";"}
ASSIGN = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
STEP = {"++", "--"}
# Tokens that end the statement or declaration a declarator belongs to, looking back.
DECL_START = {";", "{", "}", "(", ",", ")", ":", "?", "<<", ">>", "[", "]", "!"}
# Words before a name that make it no declaration.
# The record's run-wide fields (and the run's event counter, wherever it is held): written by
# run/ only (its clock is run/run_clock).
RUN_WIDE = {"now", "running", "raining", "event_num"}
# Functions that write through an argument, with the positions they write: the standard ones
# by name; the tree's own are found from their declarations (writable_parameters()).
STD_WRITERS = {"fill": {0}, "fill_n": {0}, "memcpy": {0}, "memmove": {0}, "memset": {0},
               "swap": {0, 1}, "copy": {2}, "copy_n": {2}, "copy_backward": {2},
               "transform": {2, 3}, "iota": {0}, "generate": {0}, "exchange": {0}}
# Member functions that change what they are called on (`var->X->arr.alloc(...)`).
MUTATORS = {"alloc", "alloc_once", "reset", "release", "push_back", "emplace_back", "resize",
            "clear", "assign", "insert", "erase", "swap", "fill", "pop_back", "append"}
NOT_TYPES = {"return", "delete", "new", "case", "goto", "throw", "else", "do", "sizeof",
             "co_return", "co_yield", "using", "typedef", "operator"}


def state_tables(root):
    """({member: (folder, type)}, {type: folder}, the coupling record's member or None) read
    from the run-state record."""
    members, types, coupling = {}, {}, None
    with open(os.path.join(root, RUN_STATE), encoding="utf-8", errors="replace") as f:
        for line in f:
            match = STATE_MEMBER.search(line)
            if match:
                kind, member, header, folder = match.groups()
                members[member] = (folder, kind)
                types[kind] = folder
                if header == COUPLING_RECORD:
                    coupling = member
    return members, types, coupling


def coupling_writers(root):
    """({term: writer's folder} of the coupling record's header, [problems]): a term is a
    member declaration inside the record's braces; its writer is named on its line or in the
    comment lines just above it."""
    path = os.path.join("src", COUPLING_RECORD)
    writers, problems = {}, []
    folders = {name for name in os.listdir(os.path.join(root, "src"))
               if os.path.isdir(os.path.join(root, "src", name))}
    if not os.path.isfile(os.path.join(root, path)):
        return writers, ["%s names its coupling record's header %s, which is missing"
                         % (RUN_STATE, path)]
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    depth, comment = 0, []
    for number, line in enumerate(lines, 1):
        text = line.strip()
        if depth == 1 and text.startswith("//"):
            comment.append(text)
            continue
        if depth == 1 and text and not text.startswith("}"):
            match = TERM.match(line)
            if match:
                term, trailing = match.groups()
                found = WRITER.search(trailing or "") or WRITER.search(" ".join(comment))
                if found is None:
                    problems.append("%s:%d: coupling term %s names no writer"
                                    " (`// writer: <folder>; readers: ...`)" % (path, number, term))
                elif found.group(1) not in folders:
                    problems.append("%s:%d: coupling term %s names writer %s, no folder under src/"
                                    % (path, number, term, found.group(1)))
                else:
                    writers[term] = found.group(1)
        comment = []
        depth += line.count("{") - line.count("}")
    return writers, problems


# docs/ARCHITECTURE.md's coupling table: the table whose header starts `| term | writer |`.
ARCHITECTURE = os.path.join("docs", "ARCHITECTURE.md")
TABLE_HEAD = re.compile(r"^\|\s*term\s*\|\s*writer\s*\|")
TICKED = re.compile(r"`(\w+)`")


def coupling_table_problems(root, writers):
    """[problems] of the coupling table of docs/ARCHITECTURE.md against the record's terms: each
    term is in the table with the writer its comment names (the writer cell's first word), and
    the table names no term the record does not hold. A tree without the page is not checked."""
    path = os.path.join(root, ARCHITECTURE)
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    start = next((i for i, line in enumerate(lines) if TABLE_HEAD.match(line)), None)
    if start is None:
        return ["%s: no coupling table (a table whose header starts `| term | writer |`)"
                % ARCHITECTURE]
    problems, listed = [], {}
    for number in range(start + 2, len(lines)):
        cells = lines[number].split("|")
        if not lines[number].startswith("|") or len(cells) < 4:
            break
        writer = (cells[2].split() or [""])[0]
        for term in TICKED.findall(cells[1]):
            listed[term] = (number + 1, writer)
            if term not in writers:
                problems.append("%s:%d: the coupling table lists %s, which is no term of %s"
                                % (ARCHITECTURE, number + 1, term, COUPLING_RECORD))
    for term, writer in sorted(writers.items()):
        if term not in listed:
            problems.append("%s: the coupling table lacks the term %s (writer: %s)"
                            % (ARCHITECTURE, term, writer))
        elif listed[term][1] != writer:
            problems.append("%s:%d: the coupling table gives %s the writer %s; %s names %s"
                            % (ARCHITECTURE, listed[term][0], term, listed[term][1] or "none",
                               COUPLING_RECORD, writer))
    return problems


# strip() blanks what the layer check's declaration scan blanks (BLANKED).


def blank(match):
    text = match.group(0)
    if text[0].isdigit():
        return text.replace("'", "")
    if text[0] in "\"'R":
        return " 0 " + "\n" * text.count("\n")
    return " " + "\n" * text.count("\n")


def strip(text):
    """The text with comments, string and character literals (each left as a 0) and
    preprocessor lines blanked, line breaks kept so that line numbers stay."""
    return BLANKED.sub(blank, text)


def tokens(text):
    """([token], [line]) of the stripped text."""
    toks, lines = [], []
    for number, line in enumerate(text.split("\n"), 1):
        found = TOKEN.findall(line)
        toks.extend(found)
        lines.extend([number] * len(found))
    return toks, lines


def macros(text):
    """{name: (parameters or None for an object-like macro, [body token])} of the `#define`s of
    a file's text (comments and literals blanked first; a later definition wins)."""
    found = {}
    for match in DEFINE.finditer(BLANKED.sub(blank_literal, text)):
        name, params, body = match.groups()
        body = TOKEN.findall(re.sub(r"//[^\n]*|/\*.*?\*/", " ", body.replace("\\\n", " ")))
        found[name] = ([p.strip() for p in params.split(",") if p.strip()]
                       if params is not None else None, body)
    return found


def blank_literal(match):
    """As blank(), but a preprocessor line is kept (the macros are read from it)."""
    text = match.group(0)
    return text if text.lstrip().startswith("#") else blank(match)


def split_list(toks, start, angle=False):
    """([[token]] of the comma-separated list from toks[start] up to the bracket that closes
    it, that bracket's index): commas inside nested brackets (with `angle`, template brackets
    too) belong to their item."""
    opening = ("(", "[", "{", "<") if angle else ("(", "[", "{")
    closing = (")", "]", "}", ">") if angle else (")", "]", "}")
    items, current, depth, end = [], [], 0, start
    while end < len(toks):
        t = toks[end]
        if t in opening:
            depth += 1
        elif t in closing:
            if depth == 0:
                break
            depth -= 1
        if t == "," and depth == 0:
            items.append(current)
            current = []
        else:
            current.append(t)
        end += 1
    items.append(current)
    return items, end


def expand(toks, lines, defined, hidden=frozenset()):
    """The tokens and lines with the file's macros expanded where they are used, each expanded
    token on the line of the use; a macro is not expanded again inside its own expansion."""
    out_toks, out_lines = [], []
    i = 0
    while i < len(toks):
        tok = toks[i]
        found = defined.get(tok) if tok not in hidden else None
        if found is None or (i > 0 and toks[i - 1] in (".", "->", "::")):
            out_toks.append(tok)
            out_lines.append(lines[i])
            i += 1
            continue
        params, body = found
        end = i + 1
        if params is not None:
            if end >= len(toks) or toks[end] != "(":
                out_toks.append(tok)
                out_lines.append(lines[i])
                i += 1
                continue
            args, end = split_list(toks, end + 1)
            end += 1
            bound = dict(zip(params, args))
            body = [piece for t in body for piece in bound.get(t, [t])]
        inner, _ = expand(body, [lines[i]] * len(body), defined, hidden | {tok})
        out_toks.extend(inner)
        out_lines.extend([lines[i]] * len(inner))
        i = end
    return out_toks, out_lines


def source_tokens(text):
    """([token], [line]) of a file's text: comments, literals and preprocessor lines left out,
    the macros the file defines expanded where it uses them."""
    toks, lines = tokens(strip(text))
    defined = macros(text)
    return expand(toks, lines, defined) if defined else (toks, lines)


class Alias:
    """A name through which a state is reached: the state's member in the record, the field when
    the name stands for a field (or an element of it), and how it is written: 'state' (a
    reference or pointer to the whole state), 'ref' (a reference to a field or element) or 'ptr'
    (a pointer to an element)."""

    def __init__(self, member, field, kind):
        self.member, self.field, self.kind = member, field, kind


class Scanner:
    def __init__(self, members, types, writers=None):
        self.members = members
        self.types = types
        self.type_member = {kind: member for member, (_, kind) in members.items()}
        # {function name: positions of its writable parameters}
        self.writers = dict(writers or {})
        for name, places in STD_WRITERS.items():
            self.writers[name] = self.writers.get(name, set()) | places

    def scan(self, text, maker=False):
        """[(line, member, field)] of the writes to a state in one file's text; self.lent holds
        [(line, function, what)] of the lendings met (a callable handed a state's array, a state
        array overwritten from an array a parameter hands in)."""
        self.lent = []
        self.maker = maker
        self.function = None  # the function whose parameters are pending or whose body is open
        self.body_depth = None
        toks, lines = source_tokens(text)
        # empty tokens at each end spare the bounds checks of looking around
        self.toks = [""] * PAD + toks + [""] * PAD
        self.scopes = [{}]   # names declared in each open block
        self.pending = {}    # parameters and for-loop names, bound to the block that follows
        self.roots = {"var"}
        writes = []
        parens = [0]         # open parentheses in each open block
        toks = self.toks
        for i in range(PAD, len(toks) - PAD):
            tok = toks[i]
            if tok == "{":
                if self.pending and self.body_depth is None:
                    self.body_depth = len(self.scopes)
                self.scopes.append(self.pending)
                self.pending = {}
                parens.append(0)
                continue
            if tok == "}":
                if len(self.scopes) > 1:
                    self.scopes.pop()
                    parens.pop()
                if self.body_depth is not None and len(self.scopes) <= self.body_depth:
                    self.body_depth = None
                self.pending = {}
                continue
            if tok == "(":
                parens[-1] += 1
            elif tok == ")":
                parens[-1] = max(parens[-1] - 1, 0)
            elif tok == ";" and parens[-1] == 0:
                self.pending = {}
            if not (tok[0].isalpha() or tok[0] == "_"):
                continue
            if toks[i + 1] == "(" and parens[-1] == 0 and self.body_depth is None:
                self.function = tok
            if toks[i + 1] in DECLARED_BEFORE and self.declaration(i, parens[-1]):
                continue
            if toks[i + 1] == "(" and toks[i - 1] not in (".", "->"):
                self.call(i, lines, writes)
            if tok in self.roots or self.lookup(tok) is not None:
                write = self.write_at(i)
                if write:
                    writes.append((lines[i - PAD],) + write)
                    self.setter(i, lines)
        return writes

    def arguments(self, i):
        """[(first, end)] token spans of the arguments of the call whose `(` is at i."""
        spans, start, depth, j = [], i + 1, 0, i + 1
        while j < len(self.toks) - PAD:
            t = self.toks[j]
            if t in ("(", "[", "{"):
                depth += 1
            elif t in (")", "]", "}"):
                if depth == 0:
                    break
                depth -= 1
            elif t == "," and depth == 0:
                spans.append((start, j))
                start = j + 1
            j += 1
        if j > i + 1:
            spans.append((start, j))
        return spans

    def target(self, i):
        """(member, field, index after the chain) of the state field the expression at i
        names (a state reached whole gives field None), or None."""
        reached = self.reach(i)
        if reached is None:
            return None
        head, field, end, _ = reached
        if not isinstance(head, Alias):
            return head, field, end
        if head.kind == "state":
            _, names = self.chain(i + 1)
            return head.member, (names[0] if names else None), end
        return head.member, head.field, end

    def call(self, i, lines, writes):
        """Writes made by handing a state's field to a function that writes that argument; a
        callable parameter handed a state's array is a lending."""
        name = self.toks[i]
        if self.maker:
            return
        held = self.lookup(name)
        lending = isinstance(held, Alias) and held.kind == "callable"
        places = self.writers.get(name, set())
        if not (places or lending):
            return
        for place, (first, end) in enumerate(self.arguments(i + 1)):
            if not (lending or place in places):
                continue
            k = first
            while k < end and self.toks[k] in ("&", "*", "("):
                k += 1
            if not (self.toks[k] in self.roots or self.lookup(self.toks[k]) is not None):
                continue
            found = self.target(k)
            if found is None or found[1] is None:
                continue
            member, field, after = found
            if after != end and not (name in STD_WRITERS and self.toks[after] in ("+", "-")):
                if self.toks[after] != ")":
                    continue
            if lending:
                self.lent.append((lines[i - PAD], self.function,
                                  "hands %s->%s to a callable" % (member, field)))
            else:
                writes.append((lines[k - PAD], member, field))

    def setter(self, i, lines):
        """A state array overwritten element by element from an array a parameter hands in
        (`var->X->a[i] = saved[i];`) is a lending (a setter of the whole array)."""
        end, _ = self.chain(i + 1)
        if self.tok(end) != "=":
            return
        held = self.lookup(self.tok(end + 1))
        if not (isinstance(held, Alias) and held.kind == "array"):
            return
        after, _ = self.chain(end + 2)
        # the same subscript on both sides: an element copied across, in a loop over the array
        index = self.toks[end + 2:after]
        left = end
        while left > i and self.tok(left - 1) != "[":
            left -= 1
        if self.tok(end + 2) == "[" and self.tok(after) == ";" and \
                self.toks[left - 1:end] == index:
            found = self.target(i)
            if found and found[1]:
                self.lent.append((lines[i - PAD], self.function, "overwrites %s->%s from the"
                                  " caller's array %s" % (found[0], found[1], self.tok(end + 1))))

    def lookup(self, name):
        if name in self.pending:
            return self.pending[name]
        for scope in reversed(self.scopes):
            if name in scope:
                return scope[name]
        return None

    def tok(self, i):
        return self.toks[i] if 0 <= i < len(self.toks) else ""

    def chain(self, i):
        """Index after the postfix chain that starts at i (members, subscripts, calls), and the
        member names it goes through."""
        names = []
        while True:
            t = self.tok(i)
            if t in ("->", ".") and re.match(r"[A-Za-z_]", self.tok(i + 1)):
                names.append(self.tok(i + 1))
                i += 2
            elif t in ("[", "("):
                i = self.skip(i)
            else:
                return i, names

    def skip(self, i):
        """Index after the bracketed group that opens at i."""
        closing = {"[": "]", "(": ")", "{": "}"}[self.tok(i)]
        opening, depth = self.tok(i), 0
        while i < len(self.toks):
            t = self.tok(i)
            if t == opening:
                depth += 1
            elif t == closing:
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def reach(self, i):
        """When the expression at token i starts at a state, (head, field, index after the chain,
        whether the chain goes on past the head): head is the state's member in the record (the
        expression starts at `var`; field is the member written, or None when the chain does not
        go into the state) or the Alias the expression starts at (field None). None otherwise."""
        t = self.tok(i)
        if t in self.roots and self.tok(i + 1) in ("->", ".") and self.tok(i + 2) in RUN_WIDE:
            end, _ = self.chain(i + 3)
            return "record", self.tok(i + 2), end, True
        if t in self.roots and self.tok(i + 1) in ("->", ".") and self.tok(i + 2) in self.members:
            member = self.tok(i + 2)
            end, names = self.chain(i + 3)
            field = names[0] if self.tok(i + 3) == "->" and names else None
            return member, field, end, end > i + 3
        if self.tok(i - 1) in ("->", ".", "::"):
            return None
        alias = self.lookup(t)
        if alias is None or alias.kind in ("root", "callable", "array"):
            return None
        end, _ = self.chain(i + 1)
        return alias, None, end, end > i + 1

    def write_at(self, i):
        """(member, field) when the expression that starts at token i writes a state."""
        reached = self.reach(i)
        if reached is None:
            return None
        head, field, end, tail = reached
        before = self.tok(i - 1)
        start = i + 3 if not isinstance(head, Alias) else i + 1
        _, names = self.chain(start)
        whole = isinstance(head, Alias) and head.kind != "state"
        if (names and names[-1] in MUTATORS and self.tok(end - 1) == ")" and not self.maker
                and (len(names) > 1 or whole)):
            found = self.target(i)
            if found and found[1]:
                return found[0], found[1]
        if not (self.tok(end) in ASSIGN or self.tok(end) in STEP or before in STEP):
            return None
        if not isinstance(head, Alias):
            return (head, field) if field else None
        if head.kind == "state":
            _, names = self.chain(i + 1)
            return (head.member, names[0]) if names else None
        if head.kind == "ptr" and not tail and before != "*":
            return None  # the pointer itself is set, not what it points to
        return head.member, head.field

    def declaration(self, i, paren):
        """Whether token i is the name a declaration declares; when it is taken from a state (or
        is the record), records it in the open block, or, as a parameter or a for-loop name, for
        the block that follows."""
        name, nxt = self.toks[i], self.toks[i + 1]
        j = i - 1
        declarator = []  # `&`, `*` and `const` between the type and the name, read backwards
        toks = self.toks
        while toks[j] in ("&", "*", "&&", "const"):
            declarator.append(toks[j])
            j -= 1
        type_toks, depth = [], 0
        while j >= 0:
            t = toks[j]
            if t == ">":
                depth += 1
            elif t == "<":
                depth -= 1
            elif depth == 0 and (t in DECL_START or t in ASSIGN):
                break
            type_toks.append(t)
            j -= 1
        type_toks.reverse()
        if not type_toks or not all(WORD.match(t) or t in ("::", "<", ">", ",", "*", "&")
                                    for t in type_toks):
            return False
        words = [t for t in type_toks if WORD.match(t)]
        if not words or words[0] in NOT_TYPES or words[-1] in NOT_TYPES:
            return False
        ref = "&" in declarator or "&&" in declarator
        ptr = "*" in declarator
        # `const double* p` and `double const& r` are read-only, `double* const p` is not
        read_only = "const" in type_toks or ("const" in declarator and declarator[-1] != "*")
        scope = self.pending if paren > 0 else self.scopes[-1]
        if "main_var_struct" in words and (ref or ptr):
            self.roots.add(name)
            scope[name] = Alias(None, None, "root")
            return True
        state_types = [w for w in words if w in self.types]
        if state_types and (ref or ptr):
            member = self.type_member[state_types[-1]]
            scope[name] = None if read_only else Alias(member, None, "state")
            return True
        if paren > 0 and nxt != "=":
            # a parameter: a forwarded callable, or an array the caller hands in
            if "&&" in declarator or "function" in words:
                scope[name] = Alias(None, None, "callable")
                return True
            if ptr and not ref:
                scope[name] = Alias(None, None, "array")
                return True
        if nxt != "=":
            if not (ref or ptr):
                scope[name] = None  # a local that hides a name taken from a state
            return True
        k = i + 2
        if self.tok(k) in ("*", "&"):
            k += 1
        held = self.lookup(self.tok(k))
        if ((self.tok(k) in self.roots or (held is not None and held.kind == "root"))
                and self.tok(k + 1) in (";", ",", ")") and words[-1] == "auto"
                and not read_only):
            # a copy of the record's pointer, or a reference to it: `auto v = var;`
            self.roots.add(name)
            scope[name] = Alias(None, None, "root")
            return True
        reached = self.reach(k)
        if reached is None or self.tok(reached[2]) not in (";", ",", ")"):
            scope[name] = None
            return True
        if read_only or not (ref or ptr or words[-1] == "auto"):
            scope[name] = None
            return True
        head, field, _, _ = reached
        kind = "ref" if ref else "ptr"
        if isinstance(head, Alias):
            if head.kind == "state":
                _, names = self.chain(k + 1)
                scope[name] = (Alias(head.member, names[0], kind) if names
                               else Alias(head.member, None, "state"))
            else:
                scope[name] = Alias(head.member, head.field, kind)
        elif field is None:
            # the state itself: `auto& s = *var->X;`, `X_state* s = var->X.get();`
            scope[name] = Alias(head, None, "state")
        else:
            scope[name] = Alias(head, field, kind)
        return True


def parameters(toks, k):
    """[[token]] of the parameters of the function whose name is at k (its `(` at k + 1)."""
    spans, _ = split_list(toks, k + 2, angle=True)
    return spans if spans[-1] else spans[:-1]


def writable(declared):
    """Whether a parameter or return type, given as its tokens, is a pointer or lvalue
    reference through which its target can be written: `double*`, `double* const`,
    `fixed_array_1d<double>&`, `double a[]`; not `const double*`, `double const&`, `T&&`, or a
    pointer inside a template's arguments."""
    depth, first = 0, None
    for n, t in enumerate(declared):
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == "(" or t == "=":
            break
        elif depth == 0 and t in ("*", "&", "["):
            first = n
            break
    if first is None:
        return False
    return "const" not in declared[:first]


_TABLES = {}


def function_tables(root):
    """({function name: positions of its writable parameters}, [(file, line, name, what)] of
    the lenders by their result: the functions declared in a header that take the record,
    return a writable pointer or reference, or a struct that holds public writable pointers,
    and are named in a file of another folder; {name: folders whose files name it}) over the
    tree's .h/.cpp files."""
    if root in _TABLES:
        return _TABLES[root]
    src = os.path.join(root, "src")
    params, returning, lending_structs = {}, [], set()
    record_writers = collections.defaultdict(set)  # name -> folders declaring it record-writable
    used = collections.defaultdict(set)  # name -> the folders whose files name it
    for path in source_files(src):
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        stripped = strip(text)
        lending_structs |= structs_with_pointers(stripped)
        for word in set(re.findall(r"[A-Za-z_]\w*", stripped)):
            used[word].add(folder_of(path))
        for toks, lines, ending, scope, _ in outer_statements(text):
            named = function_named(toks)
            if named is None:
                continue
            k = toks.index("(") - 1
            spans = parameters(toks, k)
            places = {n for n, declared in enumerate(spans) if writable(declared)}
            params.setdefault(toks[k], set()).update(places)
            takes_record = any("main_var_struct" in declared for declared in spans)
            if any("main_var_struct" in declared and writable(declared) for declared in spans):
                record_writers[toks[k]].add(folder_of(path))
            if path.endswith(".h") and takes_record:
                kind = [w for w in toks[:named[0]]
                        if w not in ("inline", "static", "constexpr", "extern", "[", "]",
                                     "nodiscard")]
                returning.append(("src/" + path, lines[k], toks[k], kind))
    lenders = []
    for shown, line, name, kind in returning:
        if not used[name] - {folder_of(shown[4:])}:
            continue  # a helper of its own folder
        loose = loose_result(kind)
        if kind and "operator" not in kind and "template" not in kind and writable(kind + [""]):
            lenders.append((shown, line, name, "returns a writable pointer or reference into it"))
        elif loose:
            lenders.append((shown, line, name, "returns %s, which hands out writable elements"
                            % loose))
        elif [w for w in kind if w not in ("struct", "class")][-1:] and \
                [w for w in kind if w not in ("struct", "class")][-1] in lending_structs:
            lenders.append((shown, line, name, "returns %s, which holds writable pointers"
                            % [w for w in kind if w not in ("struct", "class")][-1]))
    _TABLES[root] = params, lenders, used, record_writers
    return _TABLES[root]


def loose_result(kind):
    """The view or iterator a result type (tokens) is, when it hands out writable elements:
    `std::span<double>`, `std::vector<double>::iterator`; None otherwise."""
    for n, t in enumerate(kind):
        if t == "span" and n + 1 < len(kind) and kind[n + 1] == "<" and "const" not in kind[n:]:
            return "std::span<%s>" % " ".join(kind[n + 2:-1])
        if t.endswith("iterator") and not t.startswith("const_"):
            return "".join(w for w in kind[:n + 1] if w not in ("struct", "class"))
    return None


STRUCT = re.compile(r"\b(?:struct|class)\s+(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{")
POINTER_MEMBER = re.compile(r"(?:^|[;{}]|:)\s*(?!const\b)([\w:]+(?:<[^;{}()]*>)?)\s*\*+\s*(\w+)\s*(?:=[^;]*|\{[^;]*\})?;")


def struct_bodies(text):
    """(match, body text) of each struct or class definition of a stripped text."""
    for match in STRUCT.finditer(text):
        depth, j = 0, match.end() - 1
        while j < len(text):
            depth += {"{": 1, "}": -1}.get(text[j], 0)
            if depth == 0:
                break
            j += 1
        yield match, text[match.end():j]


def structs_with_pointers(text):
    """Names of the structs and classes of a stripped text whose members, private ones too,
    include a pointer to something writable (`double* a;`, not `const double* a;`): what such a
    class is made from, it can write."""
    found = set()
    for match, body in struct_bodies(text):
        # members of nested blocks (inline function bodies, nested types) are left out
        flat, depth = [], 0
        for ch in body:
            depth += {"{": 1, "}": -1}.get(ch, 0)
            flat.append(ch if depth == 0 or ch in "{}" else " ")
        if any(m.group(1) not in ("return", "delete", "new") for m in POINTER_MEMBER.finditer("".join(flat))):
            found.add(match.group(1))
    return found


SERVES = re.compile(r"//\s*serves:\s*(\w+)")
FRIEND_CLASS = re.compile(r"\bfriend\s+(?:class|struct)\s+(\w+)")
FRIEND_FUNCTION = re.compile(r"\bfriend\s+[^;{}()]*?(\w+)\s*\(")


def handles(root):
    """({handle: (owner's folder, served folder or None)}, [(file, line, name, problem)]) of the
    handles: classes of a header, made from the record (a constructor taking it), that carry a
    writable pointer. A handle names the folder it serves (`class ov_soil_cells { // serves:
    soil`, or on the line above); its friends are functions its own file defines."""
    src = os.path.join(root, "src")
    found, problems = {}, []
    for path in source_files(src):
        if not path.endswith(".h"):
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        stripped = strip(text)
        carrying = structs_with_pointers(stripped)
        raw_lines = text.split("\n")
        for match, body in struct_bodies(stripped):
            name = match.group(1)
            made = re.search(r"\b%s\s*\(\s*(?:const\s+)?main_var_struct\s*[*&]" % name, body)
            if name not in carrying or not made or name == "main_var_struct":
                continue
            line = stripped.count("\n", 0, match.start()) + 1
            served = SERVES.search(" ".join(raw_lines[max(line - 2, 0):line]))
            owner = folder_of(path)
            found[name] = (owner, served.group(1) if served else None)
            shown = "src/" + path
            if served is None:
                problems.append((shown, line, name, "%s's handle %s names no folder it serves"
                                 " (`// serves: <folder>`)" % (owner, name)))
            for friend in FRIEND_CLASS.finditer(body):
                problems.append((shown, line, name, "%s's handle %s befriends the class %s"
                                 % (owner, name, friend.group(1))))
            for friend in FRIEND_FUNCTION.finditer(body):
                verb = friend.group(1)
                if not re.search(r"\b%s\s*\([^;{}]*\)\s*\{" % verb, stripped):
                    problems.append((shown, line, name, "%s's handle %s befriends %s(), which"
                                     " its file does not define" % (owner, name, verb)))
    return found, problems


def handle_uses(root, found):
    """(file, line, handle, problem) of each file outside a handle's folder and the folder it
    serves that names the handle."""
    src = os.path.join(root, "src")
    uses = []
    for path in source_files(src):
        own = folder_of(path)
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            stripped = strip(f.read())
        for name, (owner, served) in sorted(found.items()):
            if own in (owner, served):
                continue
            for match in re.finditer(r"\b%s\b" % name, stripped):
                line = stripped.count("\n", 0, match.start()) + 1
                uses.append(("src/" + path, line, name, "%s makes %s's handle %s, which serves %s"
                             % (own, owner, name, served or "no folder")))
    return uses


def foreign_writes(root, writers=None, lent=None):
    """(file, line, writer's folder, member, field, owner's folder) of every write to a state
    from outside its folder and the coupling code; a term of the coupling record is owned by its
    writer (`writers`, term -> folder; a term without one by no folder), the record's run-wide
    fields (RUN_WIDE) by run/. Lendings met are added to `lent` as (file, line, folder,
    function, what)."""
    members, types, coupling = state_tables(root)
    writers = writers or {}
    params, _, used, _ = function_tables(root)
    scanner = Scanner(members, types, params)
    src = os.path.join(root, "src")
    found = []
    for path in source_files(src):
        shown = "src/" + path
        if os.path.splitext(shown)[0] == COUPLING:
            continue
        own = path.split("/")[0] if "/" in path else ""
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, member, field in scanner.scan(text, own == MAKER):
            if field in RUN_WIDE:
                if own != "run":
                    found.append((shown, line, own, member, field, "the run"))
                continue
            owner = members[member][0]
            if member == coupling:
                owner = writers.get(field, "no folder")
            if owner != own:
                found.append((shown, line, own, member, field, owner))
        if lent is not None and own != MAKER:
            # a lending counts where another folder calls the function
            lent.extend((shown, line, own, function, what) for line, function, what in scanner.lent
                        if used[function] - {own})
    return found


def reader_calls(root):
    """(file, line, folder, function, owner folders) of every mention, in a file of a READERS
    folder, of a function that another folder declares with the record writable (and the reader's
    own folder does not declare)."""
    record_writers = function_tables(root)[3]
    src = os.path.join(root, "src")
    found = []
    for path in source_files(src):
        own = folder_of(path)
        if own not in READERS:
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            toks, lines = source_tokens(f.read())
        for i, tok in enumerate(toks):
            owners = record_writers.get(tok, set())
            if not owners or own in owners or (i > 0 and toks[i - 1] in (".", "->")):
                continue
            found.append(("src/" + path, lines[i], own, tok, owners))
    return found


def read_exceptions(path, pattern=EXCEPTION, form="file -> member->field count"):
    """{key: (count, line number)} of an exception list whose lines match `pattern` (the key its
    groups before the last, the count the last), and the messages for its malformed lines. A
    missing list is an empty one."""
    listed, problems = {}, []
    if not os.path.isfile(path):
        return listed, problems
    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            match = pattern.match(text)
            if not match:
                problems.append("%s:%d: not of the form `%s`: %s" % (path, number, form, text))
                continue
            key = match.groups()[:-1]
            if key in listed:
                problems.append("%s:%d: listed twice: %s" % (path, number, text))
            else:
                listed[key] = (int(match.groups()[-1]), number)
    return listed, problems


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Reports writes to another folder's state.")
    parser.add_argument("--root", default=os.path.dirname(here),
                        help="tree whose src/ is checked (default: this repository)")
    parser.add_argument("--exceptions",
                        help="list of known exceptions (default: ROOT/tools/write_exceptions.txt)")
    parser.add_argument("--counts", action="store_true",
                        help="also print the writes by folder pair, exceptions included")
    parser.add_argument("--list", action="store_true",
                        help="print today's writes as an exception list and nothing else")
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.root, RUN_STATE)):
        parser.error("no %s under %s" % (RUN_STATE, args.root))
    exceptions = args.exceptions or os.path.join(args.root, "tools", "write_exceptions.txt")

    if not state_tables(args.root)[0]:
        print("%s: no state member of the form `held_state<x_state> x{nullptr, nullptr}; // folder/...`;"
              " the write check cannot tell who owns what" % RUN_STATE)
        return 1
    writers, term_problems = {}, []
    if state_tables(args.root)[2] is not None:
        writers, term_problems = coupling_writers(args.root)
        term_problems += coupling_table_problems(args.root, writers)
    lent = []
    found = foreign_writes(args.root, writers, lent)
    by_key = collections.defaultdict(list)
    for write in found:
        shown, line, own, member, field, owner = write
        by_key[(shown, member, field)].append(write)
    lending = collections.defaultdict(list)
    for shown, line, name, what in function_tables(args.root)[1]:
        lending[(shown, name, None)].append((shown, line, folder_of(shown[4:]), name, what))
    reading = collections.defaultdict(list)
    for shown, line, own, name, owners in reader_calls(args.root):
        reading[(shown, name, None)].append((shown, line, own, name, owners))
    for shown, line, own, name, what in lent:
        lending[(shown, name, None)].append((shown, line, own, name, what))
    found_handles, handle_problems = handles(args.root)
    for shown, line, name, what in handle_problems + handle_uses(args.root, found_handles):
        lending[(shown, name, None)].append((shown, line, None, name, what))

    if args.list:
        for (shown, member, field), writes in sorted(by_key.items()):
            print("%s -> %s->%s %d" % (shown, member, field, len(writes)))
        for (shown, name, _), lends in sorted(lending.items()):
            print("%s -> %s() %d" % (shown, name, len(lends)))
        for (shown, name, _), calls in sorted(reading.items()):
            print("%s -> %s() %d" % (shown, name, len(calls)))
        return 0

    listed, problems = read_exceptions(exceptions)
    problems = term_problems + problems
    unlisted = []
    for key, writes in by_key.items():
        count = listed.get(key, (0, 0))[0]
        if len(writes) <= count:
            continue
        note = "" if count == 0 else " (%d listed for this file and field, %d found)" % (
            count, len(writes))
        for shown, line, own, member, field, owner in writes:
            unlisted.append((shown, line, "%s:%d: %s writes %s's %s->%s%s"
                             % (shown, line, own or "src", owner, member, field, note)))
    for key, lends in lending.items():
        count = listed.get(key, (0, 0))[0]
        if len(lends) <= count:
            continue
        note = "" if count == 0 else " (%d listed for this file and function, %d found)" % (
            count, len(lends))
        for shown, line, own, name, what in lends:
            if own is None:  # a handle made or opened outside its folders
                unlisted.append((shown, line, "%s:%d: %s%s" % (shown, line, what, note)))
                continue
            unlisted.append((shown, line, "%s:%d: %s lends its state: %s() %s%s"
                             % (shown, line, own, name, what, note)))
    for key, calls in reading.items():
        count = listed.get(key, (0, 0))[0]
        if len(calls) + len(lending.get(key, [])) <= count:
            continue
        for shown, line, own, name, owners in calls:
            unlisted.append((shown, line, "%s:%d: %s only reads: it names %s(), which takes the "
                             "record writable (%s)" % (shown, line, own, name,
                                                        ", ".join(sorted(owners)))))
    problems += [message for _, _, message in sorted(unlisted)]
    for key, (count, number) in sorted(listed.items(), key=lambda item: item[1][1]):
        shown, member, field = key
        now = len(by_key.get(key, [])) if field else (len(lending.get(key, [])) +
                                                       len(reading.get(key, [])))
        if now < count:
            fix = ("remove the line" if now == 0 else "lower the count to %d" % now)
            what = ("writes %s->%s" % (member, field) if field
                    else "lends its state through %s()" % member)
            problems.append("%s:%d: stale exception: %s %s %d time(s), not %d; %s"
                            % (exceptions, number, shown, what, now, count, fix))

    if args.counts:
        pairs = collections.Counter((own, owner) for _, _, own, _, _, owner in found)
        print("%d write(s) to another folder's state in %d file(s)"
              % (len(found), len({write[0] for write in found})))
        for (own, owner), count in sorted(pairs.items()):
            print("  %s -> %s: %d" % (own, owner, count))

    for message in problems:
        print(message)
    if problems:
        print("write check failed: %d problem(s)" % len(problems))
        return 1
    print("write check passed: %d known write(s) and lending(s) still to be moved, in %d"
          " exception line(s)"
          % (sum(count for count, _ in listed.values()), len(listed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
