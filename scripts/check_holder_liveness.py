#!/usr/bin/env python3
"""Whether another holder of a shared file (a writer claim, a journal, the binding lock, the polling
stamp, an import record) is still alive is judged in one place: platform/HolderIdentity.h (is that
very process of this boot still running?) and platform/RenewalWatch.h (is its file still seen
renewed?). A process id alone proves nothing (another computer of the same name, a container, an id
given anew after a restart, a line copied into a planted file), and neither does a file's age on the
share (a time in the future, a share whose times are coarse), and neither does a process of this
boot that runs (HolderState::Running: any account may copy its line into a file, and a hung
holder runs). This check fails on code elsewhere that probes a process with a signal 0
(kill(pid, 0)) or asks a file's age on the share (AgeOnShare) to decide it, and on code that
answers a holder alive for HolderState::Running alone (a case that returns 1 or true).

Usage: check_holder_liveness.py [source root]   (exit 1 and a line per offence when one is found)
"""
import re
import sys

from source_tree import check_tree

# The runner, and the share's clock itself.
ALLOWED = ("platform/HolderIdentity.cpp", "platform/RenewalWatch.cpp", "platform/ShareClock.h",
           "platform/ShareClock.cpp")
# Files allowed one of the two ways ("kill", "age") for a reason of their own; none today.
STILL_MOVING = {}

KILL = re.compile(r"(?<![\w.>])(?:::)?kill\s*\(")
AGE = re.compile(r"\bAgeOnShare\s*\(")
# A case of HolderState::Running (alone or among others) that answers "alive" at once.
RUNNING = re.compile(r"case\s+(?:[\w:]+::)?HolderState::Running\s*:\s*(?:case\s+[\w:]+\s*:\s*)*"
                     r"return\s+(?:1|true)\s*;")


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def arguments(code, start):
    """The arguments of a call whose opening parenthesis ends just before `start`, split at the
    commas of its own level."""
    depth = 1
    parts = [""]
    for char in code[start:]:
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                break
        if char == "," and depth == 1:
            parts.append("")
        else:
            parts[-1] += char
    return [part.strip() for part in parts]


def offences_in(rel, text):
    if rel in ALLOWED:
        return []
    tolerated = STILL_MOVING.get(rel, set())
    code = code_only(text)
    found = []
    if "kill" not in tolerated:
        for match in KILL.finditer(code):
            args = arguments(code, match.end())
            if len(args) == 2 and re.fullmatch(r"\(?\s*0\s*\)?", args[1]):
                number = code.count("\n", 0, match.start()) + 1
                found.append(f"{rel}:{number}: a process probed with kill(pid, 0) to judge whether it holds a "
                             "file: ask platform::StateOf (platform/HolderIdentity.h) and the renewal watch")
    if "age" not in tolerated:
        for match in AGE.finditer(code):
            number = code.count("\n", 0, match.start()) + 1
            found.append(f"{rel}:{number}: a holder's file judged by its age on the share: ask "
                         "platform::WatchRenewal (platform/RenewalWatch.h), which takes no future time for young")
    for match in RUNNING.finditer(code):
        number = code.count("\n", 0, match.start()) + 1
        found.append(f"{rel}:{number}: a holder answered alive because its process runs: a running process "
                     "proves nothing on its own; ask platform::WatchRenewal (platform/RenewalWatch.h)")
    return found


def main():
    return check_tree(offences_in)


if __name__ == "__main__":
    sys.exit(main())
