#!/usr/bin/env python3
"""Reads an exported CSV file with Python's csv module (";" between cells, blanks after it
skipped) and checks that every row has as many cells as the header. Prints each row's cells,
stripped, joined by TAB; exits 1 when a row's cell count differs from the header's.

    csv_rows.py FILE"""
import csv
import sys

with open(sys.argv[1], newline="", encoding="cp1252") as f:
    rows = list(csv.reader(f, delimiter=";", skipinitialspace=True))
if not rows:
    print("no header", file=sys.stderr)
    sys.exit(1)
width = len(rows[0])
for n, row in enumerate(rows):
    if len(row) != width:
        print("row %d has %d cells, the header %d: %r" % (n, len(row), width, row), file=sys.stderr)
        sys.exit(1)
    print("\t".join(cell.strip() for cell in row))
