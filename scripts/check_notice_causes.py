#!/usr/bin/env python3
"""A clinic must never read a notice that stands after the trouble it told is over.

A notice of a trouble the program meets again and again (a database it tries to open, a share that
does not answer, a claim another program took) is told through the one runner of notices tied to
their cause, core/NoticeCause.h: told for a cause (NoticeCause_class::Tell, or the notices that
stand up inside a NoticeCause_class::Scope of it), it stands once however often it is told, and
goes when the caller ends its cause (NoticeCause_class::Gone). This check fails when code tells a
cause that no code ends: such a notice would stand for ever.

A cause is named by the first argument of the call: a function that makes the cause's key
(VerzeichnisUrsache(basis)) is matched across the sources, a local name (ursache) within its file,
anything else by its text. The scope of no cause (""), news of its own, ends nothing.

    scripts/check_notice_causes.py [ROOT]

prints every cause told and never ended as "file:line: ..." and exits 1 if there is one.
"""
import re
import sys

from source_tree import report, source_files

RUNNER = {"core/NoticeCause.h", "core/NoticeCause.cpp"}
TELL = re.compile(r"\bNoticeCause_class::(?:Tell\s*\(|Scope\s+\w+\s*[({])")
GONE = re.compile(r"\bNoticeCause_class::Gone\s*\(")
CALL = re.compile(r"^(?:[\w:]+::)?(\w+)\s*\(")
LOCAL = re.compile(r"^[a-z_]\w*$")


def without_comments(text):
    """The text with its comments blanked (lines and strings kept in place)."""
    out = []
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text[i] == '"':
            end = i + 1
            while end < len(text) and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            out.append(text[i:end + 1])
            i = end + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def first_argument(text, start):
    """The first argument of the call whose parenthesis (or brace) opens at `start`."""
    depth = 0
    i = start
    in_string = False
    while i < len(text):
        c = text[i]
        if in_string:
            if c == "\\":
                i += 1
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
        elif c == "," and depth == 1:
            return text[start + 1:i]
        i += 1
    return text[start + 1:]


def cause_key(path, argument):
    argument = " ".join(argument.split())
    if argument in ('""', "std::string()"):
        return None
    call = CALL.match(argument)
    if call:
        return ("call", call.group(1))
    if LOCAL.match(argument):
        return ("local", path, argument)
    return ("text", argument)


def causes(path, text, pattern):
    found = []
    for match in pattern.finditer(text):
        opening = match.end() - 1
        key = cause_key(path, first_argument(text, opening))
        if key:
            found.append((key, text.count("\n", 0, match.start()) + 1))
    return found


def offences(files):
    told = []
    ended = set()
    for path, raw in files:
        if path in RUNNER:
            continue
        text = without_comments(raw)
        told += [(path, line, key) for key, line in causes(path, text, TELL)]
        ended |= {key for key, _line in causes(path, text, GONE)}
    return ["%s:%d: a notice of the cause %s is told, and no code ends that cause (NoticeCause_class::Gone)"
            % (path, line, key[-1]) for path, line, key in told if key not in ended]


def main(argv):
    root = argv[1] if len(argv) > 1 else "."
    return report(offences(source_files(root)))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
