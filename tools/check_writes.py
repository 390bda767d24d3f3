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
reported; a term that names no writer fails the check. Every other write is reported as
`file:line: <folder> writes <owner>'s <member>-><field>`, unless tools/write_exceptions.txt lists
it. The list holds `file -> member->field count`, one a line: the number of writes of that field
that file still makes. A file that writes a listed field more often than the count says fails (the
new writes are reported); one that writes it less often is reported as stale until the count is
lowered (or the line removed), so the list only shrinks. Exit status 1 on any report, 0 otherwise.

What counts as a write, within a .h/.cpp file under src/, comments and literals left out:
- `=` and the compound assignments (`+=`, `-=`, `*=`, `/=`, `%=`, `&=`, `|=`, `^=`, `<<=`, `>>=`)
  and `++`/`--` (before or after) applied to `var->X->field...` or `var.X->field...`, with any
  chain of members, subscripts and calls after the field (`var->X->arr[i][j] = ...`), `*` before
  it included; `var` is the record's usual name, or any name declared `main_var_struct*` or
  `main_var_struct&`;
- the same applied through a name taken from a state in the same block (or, for parameters, the
  function's body): a reference or pointer to the state (`auto& s = *var->X;`, `X_state& s = ...`,
  `X_state* s = var->X.get();`, a parameter `X_state& s`), written as `s.field = ...`; a reference
  to a field (`auto& a = var->X->arr;`, written as `a = ...` or `a[i] = ...`); a pointer taken from a
  field (`double* p = var->X->arr;` or `= s.arr[i]`, written as `p[i] = ...`, `*p = ...`); names
  declared `const` are read-only and left alone.
What it does not see (each a way round the check, to be kept out of review):
- calls that change a state: a non-const pointer or reference into another folder's state handed
  to a function (`std::fill(var->X->arr, ...)`, `alloc(var->X->arr, n)`, `f(*var->X)`), member
  functions called on a field (`var->X->list.push_back(...)`), `std::swap`, `memcpy`;
- a state reached through a member of another struct (`n.ch.field = ...` where `n.ch` is a
  `channel_state&`), a pointer stepped by arithmetic (`*(p + i) = ...`), a name taken from a state
  in a `?:` or a cast, a name shadowed by a local of the same name in an inner block;
- writes to the record's own members (`var->dt`, `var->now`, the state pointers themselves), and
  to the option records (`var->options`, `var->job`), which are no folder's state.

    tools/check_writes.py                      # the repository this script lives in
    tools/check_writes.py --root /some/tree    # another tree, with its own exception list
    tools/check_writes.py --counts             # also print the writes by folder pair
"""

import argparse
import collections
import os
import re
import sys

from check_layers import BLANKED, source_files

# The run's coupling code: the one file (whatever its extension) that may write every state.
COUPLING = "src/run/coupling"
# The header of the run's coupling record, whose terms each name their writer.
COUPLING_RECORD = "framework/coupling.h"

RUN_STATE = "src/framework/run_state.h"
# `held_state<soil_state> soil{nullptr, nullptr}; // soil/soil_state.h` (or a plain `std::unique_ptr`)
STATE_MEMBER = re.compile(r"(?:std::unique_ptr|held_state)<\s*(\w+)\s*>\s*(\w+)\s*(?:\{[^}]*\})?\s*;\s*//\s*((\w+)/[\w./]+)")
# A term of the coupling record: `fixed_array_1d<double> name; // ...` or `int name = 0;`
TERM = re.compile(r"^\s*[\w:]+(?:<[^;]*>)?[\s*&]+(\w+)\s*(?:=[^;,]*|\{[^;,]*\})?;\s*(?://(.*))?$")
WRITER = re.compile(r"\bwriter:\s*(\w+)")
EXCEPTION = re.compile(r"^(\S+)\s*->\s*(\w+)->(\w+)\s+(\d+)$")

TOKEN = re.compile(r"""
    [A-Za-z_]\w*
  | \.?\d(?:[eEpP][+-]|[\w.])*
  | <<=|>>=|->\*|->|\+\+|--|\+=|-=|\*=|/=|%=|&=|\|=|\^=|==|!=|<=|>=|&&|\|\||::|<<|>>|\S
""", re.VERBOSE)
WORD = re.compile(r"[A-Za-z_]\w*$")
PAD = 4
# What follows the name in a declaration the scan looks at.
DECLARED_BEFORE = {"=", ",", ")", ";"}
ASSIGN = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}
STEP = {"++", "--"}
# Tokens that end the statement or declaration a declarator belongs to, looking back.
DECL_START = {";", "{", "}", "(", ",", ")", ":", "?", "<<", ">>", "[", "]", "!"}
# Words before a name that make it no declaration.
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


class Alias:
    """A name through which a state is reached: the state's member in the record, the field when
    the name stands for a field (or an element of it), and how it is written: 'state' (a
    reference or pointer to the whole state), 'ref' (a reference to a field or element) or 'ptr'
    (a pointer to an element)."""

    def __init__(self, member, field, kind):
        self.member, self.field, self.kind = member, field, kind


class Scanner:
    def __init__(self, members, types):
        self.members = members
        self.types = types
        self.type_member = {kind: member for member, (_, kind) in members.items()}

    def scan(self, text):
        """[(line, member, field)] of the writes to a state in one file's text."""
        toks, lines = tokens(strip(text))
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
                self.scopes.append(self.pending)
                self.pending = {}
                parens.append(0)
                continue
            if tok == "}":
                if len(self.scopes) > 1:
                    self.scopes.pop()
                    parens.pop()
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
            if toks[i + 1] in DECLARED_BEFORE and self.declaration(i, parens[-1]):
                continue
            if tok in self.roots or self.lookup(tok) is not None:
                write = self.write_at(i)
                if write:
                    writes.append((lines[i - PAD],) + write)
        return writes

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
        if t in self.roots and self.tok(i + 1) in ("->", ".") and self.tok(i + 2) in self.members:
            member = self.tok(i + 2)
            end, names = self.chain(i + 3)
            field = names[0] if self.tok(i + 3) == "->" and names else None
            return member, field, end, end > i + 3
        if self.tok(i - 1) in ("->", ".", "::"):
            return None
        alias = self.lookup(t)
        if alias is None or alias.kind == "root":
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
        if nxt != "=":
            if not (ref or ptr):
                scope[name] = None  # a local that hides a name taken from a state
            return True
        k = i + 2
        if self.tok(k) in ("*", "&"):
            k += 1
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


def foreign_writes(root, writers=None):
    """(file, line, writer's folder, member, field, owner's folder) of every write to a state
    from outside its folder and the coupling code; a term of the coupling record is owned by its
    writer (`writers`, term -> folder; a term without one by no folder)."""
    members, types, coupling = state_tables(root)
    writers = writers or {}
    scanner = Scanner(members, types)
    src = os.path.join(root, "src")
    found = []
    for path in source_files(src):
        shown = "src/" + path
        if os.path.splitext(shown)[0] == COUPLING:
            continue
        own = path.split("/")[0] if "/" in path else ""
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, member, field in scanner.scan(text):
            owner = members[member][0]
            if member == coupling:
                owner = writers.get(field, "no folder")
            if owner != own:
                found.append((shown, line, own, member, field, owner))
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
    found = foreign_writes(args.root, writers)
    by_key = collections.defaultdict(list)
    for write in found:
        shown, line, own, member, field, owner = write
        by_key[(shown, member, field)].append(write)

    if args.list:
        for (shown, member, field), writes in sorted(by_key.items()):
            print("%s -> %s->%s %d" % (shown, member, field, len(writes)))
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
    problems += [message for _, _, message in sorted(unlisted)]
    for key, (count, number) in sorted(listed.items(), key=lambda item: item[1][1]):
        now = len(by_key.get(key, []))
        if now < count:
            shown, member, field = key
            fix = ("remove the line" if now == 0 else "lower the count to %d" % now)
            problems.append("%s:%d: stale exception: %s writes %s->%s %d time(s), not %d; %s"
                            % (exceptions, number, shown, member, field, now, count, fix))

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
    print("write check passed: %d known write(s) still to be moved, in %d exception line(s)"
          % (sum(count for count, _ in listed.values()), len(listed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
