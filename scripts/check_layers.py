#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder above it or of a sibling.

The layers, lowest first: platform, core, ui, visualfield, formats, then receivers, database and
drawing side by side, then displays, shell, app, agent. A folder may include its own headers and
those of any folder below it. Inside receivers, framework is the lowest folder: each plug-in
folder (octopus, hfa, pdif_dicom) may include framework, and no plug-in folder includes another
or is included by framework. Tests and benchmarks stand above everything and are not checked.

    scripts/check_layers.py [ROOT]

prints every offending include as "file:line: include "x/..." (why)" and exits 1 if there is one.
"""
import os
import re
import sys

LEVELS = {
    "platform": 0,
    "core": 1,
    "ui": 2,
    "visualfield": 3,
    "formats": 4,
    "receivers": 5,
    "database": 5,
    "drawing": 5,
    "displays": 6,
    "shell": 7,
    "app": 8,
    "agent": 9,
}
RECEIVER_FRAMEWORK = "framework"
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([A-Za-z0-9_]+)/([^">]*)[">]')


def unit_of(parts):
    """The checked unit a path (split into folders) belongs to: "core", "receivers/octopus"..."""
    if parts[0] == "receivers" and len(parts) > 2:
        return "receivers/" + parts[1]
    return parts[0]


def problem(source_unit, target_parts):
    """Why an include of target_parts from source_unit breaks the layering, or None."""
    target_top = target_parts[0]
    if target_top not in LEVELS:
        return None  # a system or library header
    source_top = source_unit.split("/")[0]
    if target_top == source_top:
        if source_top != "receivers":
            return None
        target_unit = unit_of(target_parts) if len(target_parts) > 1 else "receivers"
        if target_unit == source_unit or target_unit == "receivers":
            return None
        if target_unit == "receivers/" + RECEIVER_FRAMEWORK:
            return None  # every plug-in folder builds on the framework
        if source_unit == "receivers/" + RECEIVER_FRAMEWORK:
            return "the framework includes a plug-in folder"
        return "a plug-in folder includes another"
    if LEVELS[target_top] > LEVELS[source_top]:
        return "points up"
    if LEVELS[target_top] == LEVELS[source_top]:
        return "points sideways"
    return None


def offences(root):
    found = []
    for top in sorted(LEVELS):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                unit = unit_of(rel.split("/"))
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = [m.group(1)] + m.group(2).split("/")
                        why = problem(unit, target)
                        if why:
                            found.append(f'{rel}:{number}: include "{m.group(1)}/{m.group(2)}" ({why})')
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = offences(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
