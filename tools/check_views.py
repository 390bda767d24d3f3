#!/usr/bin/env python3
"""Checks that each folder reads another folder's state through that folder's view only.
Standard library only.

Each state the run-state record holds (src/framework/run_state.h, the members whose comment names
the declaring header, a `*_state.h`: `held_state<soil_state> soil{nullptr, nullptr}; // soil/soil_state.h`;
the option groups and the run's coupling record, which every folder reads, are no states)
belongs to the folder of that header. A file of another folder reads it through the owner's
view header, the state header's `_view.h` beside it, which hands out the state read-only
(`soil_view(var)->theta`); what it has to change there goes through the owner's own functions or
the coupling record (tools/check_writes.py checks the writes). So a file under src/ outside the
owner's folder and outside run/ (which makes the states and couples them) must not:
- include the state's header (`#include "soil/soil_state.h"`): reported as `file:line: <folder>
  includes <header> of <owner>; include <view header>`;
- reach the state through the record (`var->soil`, `var.soil`, with `var` the record's usual name,
  any name declared `main_var_struct*` or `main_var_struct&`, or an `auto` copy of, pointer or
  reference to one, within the block it is declared for; macros the file defines expanded):
  reported as `file:line: <folder> reaches <owner>'s <member> through the record; read it through
  <view>()`;
- name the state's type without `const` (`soil_state& s`, `soil_state* s`; a forward declaration
  `struct soil_state;` is no use): reported as `file:line: <folder> names <owner>'s <type>
  without const`;
- cast const away from it: a `const_cast` whose type or operand names the owner's view, the
  state's type or its record member, also inside a `decltype`
  (`const_cast<std::remove_cvref_t<decltype(*soil_view(var))>&>(*soil_view(var))`): reported as
  `file:line: <folder> casts const away from <owner>'s state`, listed under the name `const_cast`.
  A name bound to a view (`const auto& ov = *overland_view(var);`, or to a name so bound) is the
  view for this rule, wherever the file casts it (inside a lambda too).
And in every folder, the owner's included: no struct or class a state reaches holds a pointer that
stays writable when the state is const. A state reaches the types its members name (template
arguments and base classes included), and what those reach in turn. Each member of such a type
that is a raw pointer or reference to something not const at every level (`double* h`, `T* const*
rows`, `ts_struct* series`, `int& count`), and each non-propagating holder of something not const
(`std::unique_ptr<T>`, `std::shared_ptr<T>`, `std::span<T>`), is reported as `file:line: <type>::
<member> is reached from <state> and stays writable through a const view; hold it as a pointer to
const, an owned record, a fixed or flex array or a deep_ptr`, listed under the name
`<type>::<member>`. The const-propagating holders (HOLDERS, the file wrapper gFILE among them,
whose stream a const wrapper does not hand out) keep their pointers to themselves: only a public
pointer member of theirs is reported.
Not seen: a state reached through a name the check does not know as the record (a member of
another struct, a function's result), a cast other than const_cast (a C-style cast), a macro
defined in another file; a type named through an alias (`using`, `typedef`) is not followed.
Each is accepted while tools/view_exceptions.txt lists it as `file -> name count`, name being the
header, the member or the type, count how often the file still does it. A file that does it more
often than listed fails; one that does it less often is reported as stale until the count is
lowered (or the line removed), so the list only shrinks. Exit status 1 on any report.

    tools/check_views.py                      # the repository this script lives in
    tools/check_views.py --root /some/tree    # another tree, with its own exception list
    tools/check_views.py --list               # today's uses, in the exception list's form
"""

import argparse
import collections
import os
import re
import sys

from check_layers import INCLUDE, folder_of, source_files
from check_writes import COUPLING_RECORD, RUN_STATE, read_exceptions, source_tokens, state_tables

# The folder that makes and couples the states, and so may reach them all.
MAKER = "run"
EXCEPTION = re.compile(r"^(\S+)\s*->\s*(\S+)\s+(\d+)$")
STATE_HEADER = re.compile(r"(?:std::unique_ptr|held_state)<\s*\w+\s*>\s*\w+\s*(?:\{[^}]*\})?\s*;\s*//\s*(\w+/[\w./]+)")


def view_name(member):
    """The function of the owner's view header that hands out the member's state."""
    return "overland_view" if member == "ov" else member + "_view"


def state_headers(root):
    """{header: member} of the states the record holds (the coupling record left out)."""
    members = {}
    with open(os.path.join(root, RUN_STATE), encoding="utf-8", errors="replace") as f:
        for line in f:
            match = STATE_HEADER.search(line)
            word = re.search(r">\s*(\w+)\s*(?:\{[^}]*\})?\s*;", line)
            if (match and word and match.group(1) != COUPLING_RECORD
                    and match.group(1).endswith("_state.h")):
                members[match.group(1)] = word.group(1)
    return members


def group_end(toks, i):
    """Index after the bracketed group (`<...>` or `(...)`) that opens at i; i when none does."""
    if i >= len(toks) or toks[i] not in ("<", "("):
        return i
    opening = toks[i]
    closing = ">" if opening == "<" else ")"
    depth = 0
    for j in range(i, len(toks)):
        if toks[j] in ("<", "(") and toks[j] == opening:
            depth += 1
        elif toks[j] == closing:
            depth -= 1
            if depth == 0:
                return j + 1
        elif toks[j] == ">>" and opening == "<":
            depth -= 2
            if depth <= 0:
                return j + 1
    return len(toks)


# Holders that are const when reached const all the way down, each tested in
# tests/framework/test_const_views.cpp: their own pointers are private; what they hold is checked
# where a state names them (`fixed_array_1d<ts_struct*>` holds a writable pointer).
HOLDERS = {"fixed_array_1d", "fixed_array_2d", "fixed_array_3d", "flex_array_1d", "flex_array_2d",
           "flex_array_3d", "owned", "deep_ptr", "zeroed_table", "gFILE"}
# Holders that hand out what they hold writable through a const holder.
LOOSE = {"unique_ptr", "shared_ptr", "weak_ptr", "span", "reference_wrapper", "held_state"}
# Statements of a class body that declare no data member.
NO_MEMBER = {"using", "typedef", "friend", "static", "template", "enum", "static_assert",
             "struct", "class", "union", "operator", "constexpr", "virtual", "explicit",
             "inline"}
WORD = re.compile(r"[A-Za-z_]\w*$")


def closing(toks, i):
    """Index of the bracket that closes the `{`, `(` or `[` at i."""
    opening = toks[i]
    shut = {"{": "}", "(": ")", "[": "]"}[opening]
    depth = 0
    for j in range(i, len(toks)):
        if toks[j] == opening:
            depth += 1
        elif toks[j] == shut:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def split_top(toks, sep):
    """The tokens split at each `sep` outside brackets (template brackets included)."""
    parts, current, depth = [], [], 0
    for t in toks:
        if t in ("<", "(", "[", "{"):
            depth += 1
        elif t in (">", ")", "]", "}"):
            depth -= 1
        elif t == ">>":
            depth -= 2
        if t == sep and depth == 0:
            parts.append(current)
            current = []
        else:
            current.append(t)
    parts.append(current)
    return parts


def class_bodies(toks):
    """(name, first body token, closing brace, base names) of each struct, class or union
    definition among the tokens."""
    for i, t in enumerate(toks):
        if (t not in ("struct", "class", "union") or i + 1 >= len(toks)
                or not WORD.match(toks[i + 1]) or (i > 0 and toks[i - 1] in ("enum", "friend"))):
            continue
        j = group_end(toks, i + 2)
        if j < len(toks) and toks[j] == "final":
            j += 1
        while j < len(toks) and toks[j] not in ("{", ";", "(", ")", "=", ","):
            j += 1
        if j < len(toks) and toks[j] == "{" and (toks[i + 2] in ("{", ":", "<", "final")):
            bases = [w for w in toks[i + 2:j] if WORD.match(w)]
            yield toks[i + 1], j + 1, closing(toks, j), bases


def data_members(toks, lines, start, end, default_private):
    """(type tokens, name, line, private) of each data member declared between start and end
    (a class body): function declarations and bodies, nested types and aliases left out."""
    statement, private, k = [], default_private, start
    while k < end:
        t = toks[k]
        if t in ("public", "private", "protected") and k + 1 < end and toks[k + 1] == ":":
            private = t != "public"
            k += 2
            continue
        if t == "{":
            shut = closing(toks, k)
            if statement and statement[0] in ("struct", "class", "union", "enum"):
                statement = ["struct"]  # a nested type: its own definition is read apart
            elif statement and (statement[-1] in (")", "const", "noexcept", "override", "final",
                                                  "default") or "operator" in statement):
                statement = []  # a function's body
                k = shut + 1
                continue
            else:
                statement.append("{}")  # a brace initialiser
            k = shut + 1
            continue
        if t != ";":
            statement.append(t)
            k += 1
            continue
        k += 1
        if not statement or statement[0] in NO_MEMBER or statement[-1] == ")":
            statement = []
            continue
        declared = split_top(statement, "=")[0]
        head = [x for x in declared if x != "{}"]
        if "(" in split_top(head, "<")[0] or "operator" in head:
            statement = []
            continue  # a function (or a pointer to one)
        first = None
        for declarator in split_top(statement, ","):
            cut, depth = [], 0
            for x in declarator:
                depth += {"<": 1, ">": -1}.get(x, 0)
                if depth == 0 and x in ("=", "{}", "[", ":"):
                    break
                cut.append(x)
            if first is None:
                if len(cut) < 2 or not WORD.match(cut[-1]):
                    break
                first = [x for x in cut[:-1] if x not in ("mutable",)]
                base = []
                for x in first:
                    if x in ("*", "&", "&&"):
                        break
                    base.append(x)
                yield first, cut[-1], lines[k - 1], private
            elif cut and WORD.match(cut[-1]):
                yield base + cut[:-1], cut[-1], lines[k - 1], private
        statement = []


def writable_through(kind):
    """Why a member of type `kind` (tokens) stays writable when reached const, or None: a raw
    pointer or reference to something not const at each level, a loose holder of something not
    const, or such a type among its template arguments."""
    top, i = [], 0
    while i < len(kind):
        if kind[i] == "<":
            end = group_end(kind, i)
            holder = kind[i - 1] if i > 0 else ""
            for argument in split_top(kind[i + 1:end - 1], ","):
                if holder == "deep_ptr":
                    break  # const at every level when reached const
                if holder in LOOSE and argument and "const" not in argument:
                    return "%s<%s>" % (holder, " ".join(argument))
                inner = writable_through(argument)
                if inner:
                    return inner
            top.append("<>")
            i = end
            continue
        top.append(kind[i])
        i += 1
    level = []
    for t in top:
        if t in ("*", "&", "&&"):
            if "const" not in level:
                return " ".join(kind)
            level = []
        else:
            level.append(t)
    return None


def open_pointers(root):
    """(file, line, name, message) of each member that stays writable through a const view,
    in the types the states reach."""
    members = state_tables(root)[0]
    states = {members[m][1]: m for m in state_headers(root).values()}
    src = os.path.join(root, "src")
    defined = collections.defaultdict(list)  # type -> [(file, [(kind, name, line, private)], bases)]
    for path in source_files(src):
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            toks, lines = source_tokens(f.read())
        for name, start, end, bases in class_bodies(toks):
            default_private = _keyword_of(toks, start) == "class"
            defined[name].append(("src/" + path, list(data_members(
                toks, lines, start, end, default_private)), bases))
    reached, todo = {}, [(kind, kind) for kind in states]
    while todo:
        kind, state = todo.pop()
        if kind in reached or kind not in defined:
            continue
        reached[kind] = state
        for _, fields, bases in defined[kind]:
            todo += [(b, state) for b in bases]
            todo += [(w, state) for declared, _, _, _ in fields for w in declared
                     if w in defined and w not in reached]
    found = []
    for kind, state in sorted(reached.items()):
        for shown, fields, _ in defined[kind]:
            for declared, name, line, private in fields:
                if kind in HOLDERS and private:
                    continue
                if writable_through(declared):
                    found.append((shown, line, "%s::%s" % (kind, name),
                                  "%s::%s is reached from %s and stays writable through a const"
                                  " view; hold it as a pointer to const, an owned record, a fixed"
                                  " or flex array or a deep_ptr" % (kind, name, state)))
    return found


def _keyword_of(toks, start):
    """The keyword (struct, class or union) of the definition whose body starts at `start`."""
    j = start - 2
    while j >= 0 and toks[j] not in ("struct", "class", "union"):
        j -= 1
    return toks[j] if j >= 0 else ""


def uses(root):
    """(file, line, name, message) of every way a file reaches another folder's state other
    than through its view."""
    members = state_tables(root)[0]
    headers = state_headers(root)
    states = set(headers.values())
    owned = {m: folder for m, (folder, _) in members.items() if m in states}
    type_owner = {kind: folder for m, (folder, kind) in members.items() if m in states}
    view_owner = {view_name(m): folder for m, folder in owned.items()}
    src = os.path.join(root, "src")
    found = []
    for path in source_files(src):
        own = folder_of(path)
        if own == MAKER or "src/" + path == RUN_STATE:
            continue
        shown = "src/" + path
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for number, line in enumerate(text.split("\n"), 1):
            match = INCLUDE.match(line)
            header = match and (match.group(1) or match.group(2))
            if header in headers and folder_of(header) != own:
                owner = folder_of(header)
                found.append((shown, number, header, "%s includes %s of %s; include %s"
                              % (own, header, owner, header[:-len("_state.h")] + "_view.h")))
        toks, lines = source_tokens(text)
        # The names of the record, each with the depth of braces at which it was declared: a
        # parameter (declared inside parentheses) holds in the block that follows, a local in
        # its own block; `var` holds everywhere.
        scopes = [{"var"}]
        pending, parens = set(), 0
        aliases = {}  # name -> the folder whose view it is bound to
        for i, tok in enumerate(toks):
            if (tok == "=" and i >= 2 and WORD.match(toks[i - 1])
                    and (toks[i - 2] in ("&", "*", "&&", "auto", "const") or WORD.match(toks[i - 2]))
                    and toks[i - 2] not in ("return",)):
                # `const auto& ov = *overland_view(var);`: the name is the view from here on
                end = i + 1
                while end < len(toks) and toks[end] not in (";", ","):
                    end = group_end(toks, end) if toks[end] == "(" else end + 1
                bound = {view_owner.get(t) or aliases.get(t) for t in toks[i + 1:end]} - {None, own}
                if bound:
                    aliases[toks[i - 1]] = sorted(bound)[0]
            if tok == "{":
                scopes.append(pending)
                pending = set()
            elif tok == "}":
                if len(scopes) > 1:
                    scopes.pop()
                pending = set()
            elif tok == "(":
                parens += 1
            elif tok == ")":
                parens = max(parens - 1, 0)
            elif tok == ";" and parens == 0:
                pending = set()
            elif tok == "auto" and parens == 0:
                # a copy of the record, or a reference or pointer to it: `auto v = var;`
                j = i + 1
                while j < len(toks) and toks[j] in ("*", "&", "const"):
                    j += 1
                k = j + 2
                while k < len(toks) and toks[k] in ("*", "&"):
                    k += 1
                if (j + 1 < len(toks) and toks[j + 1] == "=" and k + 1 < len(toks)
                        and any(toks[k] in names for names in scopes)
                        and toks[k + 1] in (";", ",")):
                    scopes[-1].add(toks[j])
            elif tok == "const_cast":
                # what the cast names or casts: a view, another's state type or its record member
                end = i + 1
                for _ in range(2):
                    end = group_end(toks, end)
                # `const_cast<main_var_struct*>(var)->soil` reaches on past the cast
                named = toks[i + 1:end] + (["var"] + toks[end:end + 2] if end < len(toks) else [])
                owners = sorted({view_owner.get(t) or type_owner.get(t) or aliases.get(t)
                                 for t in named
                                 if view_owner.get(t, own) != own or type_owner.get(t, own) != own
                                 or t in aliases}
                                | {owned[named[n + 2]] for n in range(len(named) - 2)
                                   if named[n + 1] in ("->", ".") and named[n + 2] in owned
                                   and owned[named[n + 2]] != own})
                for owner in owners:
                    found.append((shown, lines[i], "const_cast",
                                  "%s casts const away from %s's state" % (own, owner)))
            elif tok == "main_var_struct":
                j = i + 1
                while j < len(toks) and toks[j] in ("*", "&", "const"):
                    j += 1
                if j > i + 1 and j < len(toks) and re.match(r"[A-Za-z_]\w*$", toks[j]):
                    (pending if parens > 0 else scopes[-1]).add(toks[j])
            if (any(tok in names for names in scopes) and i + 2 < len(toks)
                    and toks[i + 1] in ("->", ".")
                    and owned.get(toks[i + 2], own) != own
                    and (i == 0 or toks[i - 1] not in ("->", ".", "::"))):
                member = toks[i + 2]
                found.append((shown, lines[i], member,
                              "%s reaches %s's %s through the record; read it through %s()"
                              % (own, owned[member], member, view_name(member))))
            if tok in type_owner and type_owner[tok] != own:
                before = toks[i - 1] if i > 0 else ""
                if before in ("struct", "class"):
                    continue
                # `const soil_state`, `soil_state const`, `const volatile` aside
                back = i - 1
                while back >= 0 and toks[back] in ("::", "volatile"):
                    back -= 1
                after = toks[i + 1] if i + 1 < len(toks) else ""
                if (back >= 0 and toks[back] == "const") or after == "const":
                    continue
                found.append((shown, lines[i], tok, "%s names %s's %s without const"
                              % (own, type_owner[tok], tok)))
    return found + open_pointers(root)


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Reports reads of another folder's state that"
                                     " do not go through its view.")
    parser.add_argument("--root", default=os.path.dirname(here),
                        help="tree whose src/ is checked (default: this repository)")
    parser.add_argument("--exceptions",
                        help="list of known exceptions (default: ROOT/tools/view_exceptions.txt)")
    parser.add_argument("--list", action="store_true",
                        help="print today's uses as an exception list and nothing else")
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.root, RUN_STATE)):
        parser.error("no %s under %s" % (RUN_STATE, args.root))
    exceptions = args.exceptions or os.path.join(args.root, "tools", "view_exceptions.txt")

    by_key = collections.defaultdict(list)
    for use in uses(args.root):
        by_key[use[:1] + use[2:3]].append(use)
    if args.list:
        folder = None
        for (shown, name), found in sorted(by_key.items()):
            if folder is not None and folder_of(shown[4:]) != folder:
                print()
            folder = folder_of(shown[4:])
            print("%s -> %s %d" % (shown, name, len(found)))
        return 0

    listed, problems = read_exceptions(exceptions, EXCEPTION, "file -> name count")
    unlisted = []
    for key, found in by_key.items():
        count = listed.get(key, (0, 0))[0]
        if len(found) <= count:
            continue
        note = "" if count == 0 else " (%d listed for this file, %d found)" % (count, len(found))
        for shown, line, _, message in found:
            unlisted.append((shown, line, "%s:%d: %s%s" % (shown, line, message, note)))
    problems += [message for _, _, message in sorted(unlisted)]
    for key, (count, number) in sorted(listed.items(), key=lambda item: item[1][1]):
        now = len(by_key.get(key, []))
        if now < count:
            fix = "remove the line" if now == 0 else "lower the count to %d" % now
            problems.append("%s:%d: stale exception: %s uses %s %d time(s), not %d; %s"
                            % (exceptions, number, key[0], key[1], now, count, fix))
    for message in problems:
        print(message)
    if problems:
        print("view check failed: %d problem(s)" % len(problems))
        return 1
    print("view check passed: %d known use(s) still to go through a view, in %d exception"
          " line(s)" % (sum(count for count, _ in listed.values()), len(listed)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
