"""The program's C++ sources as the checks of scripts/ read them.

    for relative, text in source_files(root, skip={"ui/DialogRun.cpp"}): ...

`relative` is the path below the root with "/" between folders; tests and benchmarks are not read.
"""
import os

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
