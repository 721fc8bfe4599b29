#!/usr/bin/env python3
"""Fails when a modal dialog or popup menu of the program runs outside the dialog runner.

A clinic must never see an answer acted on after the window that asked went: a database written,
reopened or read after its window was closed from outside (the practice link, a second start,
the end of the session). The runner (ui/DialogRun.cpp) ends the dialogs over a closing window
and answers them as cancelled; a dialog run anywhere else escapes it. This check fails on:

  - a modal run: `x.exec(`, `x->exec(` or a bare `exec()` (a dialog's own), except the run of a
    local QEventLoop and the application's main loop; the run split over two lines; the run taken
    as a pointer (`&QDialog::exec`) to be called elsewhere;
  - the static dialogs of Qt: QMessageBox::information/question/warning/critical/about,
    QFileDialog::get..., QInputDialog::get..., QColorDialog::getColor, QFontDialog::getFont,
    QMenu::exec.

Tests and benchmarks are not checked.

    scripts/check_dialog_runs.py [ROOT]

prints every offence as "file:line: text" and exits 1 if there is one.
"""
import os
import re
import sys

from source_tree import report, source_files

RUNNER = "ui/DialogRun.cpp"
# The modal run underneath the runner (no run while exams are received): only the runner calls it.
MODAL_RUN = "ui/ModalRun.cpp"
MODAL_CALL = re.compile(r"\b(?:ModalLaufen|ModalMenueLaufen)\s*\(")

# A call of exec on an object, or an unqualified exec() inside a dialog's member.
MEMBER_EXEC = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)\s*(?:\.|->)\s*exec\s*\(")
BARE_EXEC = re.compile(r"(?<![A-Za-z0-9_:.>])exec\s*\(")
# A declaration or definition of an exec override is no run.
EXEC_DECLARATION = re.compile(r"^\s*(?:virtual\s+)?(?:int|void|QAction\s*\*)\s+(?:[A-Za-z_][A-Za-z0-9_]*::)?exec\s*\(")
STATIC_DIALOG = re.compile(
    r"\b(?:QMessageBox::(?:information|question|warning|critical|about|aboutQt)"
    r"|QFileDialog::get[A-Za-z]*|QInputDialog::get[A-Za-z]*|QColorDialog::getColor"
    r"|QFontDialog::getFont|QMenu::exec|QDialog::exec)\s*\(")
# The one exception for QDialog::exec: a dialog's own exec override calling its base, itself run
# only through the runner.
BASE_EXEC_IN_OVERRIDE = re.compile(r"return\s+QDialog::exec\s*\(\s*\)\s*;")
EVENT_LOOP = re.compile(r"\bQEventLoop\s+([A-Za-z_][A-Za-z0-9_]*)")
# A run taken as a pointer (std::bind, a signal connected to it) or split over lines ("d.\n exec(").
EXEC_POINTER = re.compile(r"&\s*(?:[A-Za-z_][A-Za-z0-9_]*::)+exec\b")
SPLIT_EXEC = re.compile(r"^\s*(?:\.|->)?\s*exec\s*\(")
COMMENT = re.compile(r"//.*$")
STRING = re.compile(r'"(?:\\.|[^"\\])*"')


def offences(path, text):
    loops = set(EVENT_LOOP.findall(text))
    found = []
    in_exec_override = False
    previous = ""
    for number, raw in enumerate(text.splitlines(), 1):
        line = COMMENT.sub("", STRING.sub('""', raw))
        before, previous = previous, line
        if EXEC_DECLARATION.search(line):
            in_exec_override = "::exec" in line or "{" in line
            continue
        if MODAL_CALL.search(line) and not EXEC_DECLARATION.search(line) and "(QDialog&" not in line \
                and "(QMenu&" not in line:
            found.append((number, raw.strip()))
            continue
        if STATIC_DIALOG.search(line):
            if not (in_exec_override and BASE_EXEC_IN_OVERRIDE.search(line)):
                found.append((number, raw.strip()))
            continue
        if line.startswith("}"):
            in_exec_override = False
        if EXEC_POINTER.search(line) or \
                (SPLIT_EXEC.search(line) and before.rstrip().endswith((".", "->"))):
            found.append((number, raw.strip()))
            continue
        for match in MEMBER_EXEC.finditer(line):
            if match.group(1) not in loops:
                found.append((number, raw.strip()))
                break
        else:
            for match in BARE_EXEC.finditer(line):
                before = line[:match.start()].rstrip()
                if before.endswith("::"):
                    continue  # QApplication::exec(), a qualified name
                found.append((number, raw.strip()))
                break
    return found


def check(root):
    bad = []
    for relative, text in source_files(root, skip={RUNNER, MODAL_RUN}):
        for number, line in offences(relative, text):
            bad.append(f"{relative}:{number}: {line} (run it through ui/DialogRun.h)")
    return bad


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    return report(check(root))


if __name__ == "__main__":
    sys.exit(main())
