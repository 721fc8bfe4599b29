"""The program's C++ sources as the checks of scripts/ read them.

    for relative, text in source_files(root, skip={"ui/DialogRun.cpp"}): ...
    sys.exit(check_tree(offences_in))  # a check's main: every file's offences, reported

`relative` is the path below the root with "/" between folders; tests and benchmarks are not read.
"""
import os
import pathlib
import sys

FOLDERS = ("platform", "core", "ui", "visualfield", "formats", "receivers", "database", "drawing",
           "displays", "shell", "app", "agent")
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc")


def source_files(root, folders=FOLDERS, skip=()):
    """(relative path, text) of every source and header below the folders, in a fixed order."""
    for folder in folders:
        for base, _dirs, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(base, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if relative in skip:
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    yield relative, source.read()


def report(problems):
    """Prints every problem, a line each; the exit code of a check: 1 if there is one."""
    for problem in problems:
        print(problem)
    return 1 if problems else 0


def check_tree(offences_in, argv=None):
    """Runs `offences_in(relative, text)` over the sources below the tree given as the first
    argument (the project folder when none is) and reports what it found; the exit code."""
    argv = sys.argv if argv is None else argv
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    problems = []
    for rel, text in source_files(str(root)):
        problems += offences_in(rel, text)
    return report(problems)
