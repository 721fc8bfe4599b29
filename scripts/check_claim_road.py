#!/usr/bin/env python3
"""A database's writer claim becomes a program's own on one road only (database/ClaimRoad.h): that
road names in the claim, from the write that makes it, the journals its taker takes over, so that
a taker stopped anywhere later leaves them to whoever takes the claim over next. Any other road to
a claim (the open, the tick, Save As, a kept claim's take-up making it on their own) would leave
the share without those names, and the next taker would set a half-done change aside instead of
playing it back. This check fails on such a road outside database/ClaimRoad.cpp:

- a claim object made (platform::ShareClaim by value, with new, make_shared or make_unique): only
  the road makes them, and only what it made can be taken;
- a Take call on a claim held as a platform::ShareClaim (in a file that handles such claims);
- a kept claim taken out of its keeping (GehalteneAnsprueche_klasse::Nehmen) anywhere but the road;
- more than one Take call in the road itself.
Renewing a claim held (Refresh, Confirm, NameUnsettled) and giving it back (Release, Leave) stay
its holder's, anywhere.

Usage: check_claim_road.py [source root]   (exit 1 and a line per offence when one is found)
"""
import re
import sys

from source_tree import check_tree

ROAD = "database/ClaimRoad.cpp"
# The claim itself, and the keeping that defines the take-up the road calls.
OWN = ("platform/ShareClaim.h", "platform/ShareClaim.cpp")
KEEPING = "database/KeptClaims.cpp"

CLAIM = r"(?:platform::)?ShareClaim"
MADE = re.compile(r"\bmake_(?:shared|unique)\s*<\s*" + CLAIM + r"\s*>|\bnew\s+" + CLAIM + r"\b|\b" + CLAIM +
                  r"\s+(?!::)\w+\s*[;({=]")
TAKE = re.compile(r"\b(\w+)\s*(?:\.|->)\s*Take\s*\(")
ANY_TAKE = re.compile(r"(?:\.|->)\s*Take\s*\(")
# Receivers that are another kind of claim or lock (a file in work, a lock file, a dialog script).
OTHER_KIND = r"\b(?:FileClaim|OwnedLockFile|DialogScript\w*)\b[^;]*?\b{}\b"
# A name held as a writer claim: declared with its type, or made as one.
CLAIM_NAMED = r"\bShareClaim\s*>?\s*[&*]?\s*{0}\b|\b{0}\s*=\s*std::make_shared\s*<\s*" + CLAIM
KEPT_TAKEN = re.compile(r"\bGehalteneAnsprueche_klasse\s*::\s*Nehmen\s*\(")
KEPT_DEFINED = re.compile(r"\bGehalteneAnsprueche_klasse\s*::\s*Nehmen\s*\(\s*const\b")


def code_only(text):
    """The text without its comments and string literals (their lines kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"//[^\n]*", "", text)


def line_of(code, at):
    return code.count("\n", 0, at) + 1


def offences_in(rel, text):
    if rel in OWN:
        return []
    code = code_only(text)
    found = []
    if rel == ROAD:
        takes = list(ANY_TAKE.finditer(code))
        for match in takes[1:]:
            found.append(f"{rel}:{line_of(code, match.start())}: a second Take on the claims' one road: "
                         "every claim is taken by the one function there")
        return found
    for match in MADE.finditer(code):
        found.append(f"{rel}:{line_of(code, match.start())}: a writer claim object made outside the claims' "
                     "one road (database/ClaimRoad.h AnspruchsWeg_klasse::Nehmen)")
    if re.search(r"\bShareClaim\b", code):
        for match in TAKE.finditer(code):
            name = match.group(1)
            held = re.search(CLAIM_NAMED.format(re.escape(name)), code)
            if not held and re.search(OTHER_KIND.format(re.escape(name)), code):
                continue
            found.append(f"{rel}:{line_of(code, match.start())}: {name} takes a writer claim outside the "
                         "claims' one road (database/ClaimRoad.h), which names what it takes over")
    for match in KEPT_TAKEN.finditer(code):
        if rel == KEEPING and KEPT_DEFINED.match(code, match.start()):
            continue
        found.append(f"{rel}:{line_of(code, match.start())}: a kept claim taken up outside the claims' one "
                     "road (database/ClaimRoad.h)")
    return found


def main():
    return check_tree(offences_in)


if __name__ == "__main__":
    sys.exit(main())
