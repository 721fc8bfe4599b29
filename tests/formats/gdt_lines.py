#!/usr/bin/env python3
"""Checks GDT files line by line, independently of the program's GDT code.

    gdt_lines.py FILE...

Every line must end in CR LF and start with its length in three digits (counting the digits,
the four-digit field id, the content and the CR LF); the first line is field 8000, the last
field 8100, and the value of 8100 is the byte length of the whole record. Prints
"<field>\t<content>" (the content's bytes as they stand) for each line; exits 1 at the first fault."""
import sys


def check(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\r\n"):
        raise ValueError("the file does not end in CR LF")
    lines = data[:-2].split(b"\r\n")
    for n, line in enumerate(lines):
        raw = line + b"\r\n"
        if len(raw) < 9 or not raw[:7].isdigit():
            raise ValueError("line %d: no length and field id: %r" % (n, raw))
        if int(raw[:3]) != len(raw):
            raise ValueError("line %d: length field %s, %d bytes" % (n, raw[:3].decode(), len(raw)))
        if b"\n" in line or b"\r" in line:
            raise ValueError("line %d: a line end inside the content" % n)
    fields = [(l[3:7].decode(), l[7:]) for l in lines]
    if fields[0][0] != "8000":
        raise ValueError("the first field is %s" % fields[0][0])
    if fields[-1][0] != "8100" or [f for f, _ in fields].count("8100") != 1:
        raise ValueError("8100 is not the last line, once")
    if int(fields[-1][1]) != len(data):
        raise ValueError("8100 says %s, the record has %d bytes" % (fields[-1][1].decode(), len(data)))
    for field, content in fields:
        sys.stdout.buffer.write(field.encode() + b"\t" + content + b"\n")
    sys.stdout.flush()


for path in sys.argv[1:]:
    try:
        check(path)
    except ValueError as e:
        print("%s: %s" % (path, e), file=sys.stderr)
        sys.exit(1)
