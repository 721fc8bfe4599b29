#!/usr/bin/env python3
"""Turns a bundle's texts file (UTF-8, as written by hand) into the texts file the bundle
carries (code page 1252, the same lines without comments).

    make_texts.py SOURCE OUTPUT

Fails, naming the line, on a line that is not "id<TAB>text", an id outside 1..65535, an id
that stands twice, or a character code page 1252 lacks.
"""
import re
import sys

LINE = re.compile(r"^(\d+)\t(.*)$")


def convert(source, output):
    errors = []
    seen = {}
    lines = []
    with open(source, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            match = LINE.match(line)
            if not match:
                errors.append(f"{source}:{number}: not 'id<TAB>text'")
                continue
            text_id = int(match.group(1))
            if not 1 <= text_id <= 65535:
                errors.append(f"{source}:{number}: id {text_id} outside 1..65535")
            if text_id in seen:
                errors.append(f"{source}:{number}: id {text_id} already on line {seen[text_id]}")
            seen[text_id] = number
            try:
                line.encode("cp1252")
            except UnicodeEncodeError as error:
                errors.append(f"{source}:{number}: {line[error.start]!r} is not in code page 1252")
                continue
            lines.append(line)
    if errors:
        print("\n".join(errors), file=sys.stderr)
        return 1
    with open(output, "wb") as f:
        f.write(("\n".join(lines) + "\n").encode("cp1252"))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(convert(sys.argv[1], sys.argv[2]))
