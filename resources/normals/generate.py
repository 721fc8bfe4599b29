#!/usr/bin/env python3
"""Turns the normal data of this folder into what the program uses.

    generate.py --data <this folder> --cpp <out.cpp> --nor <program folder>

- tables/*.txt, tables/NormPeristat.*, tables/Bands.txt -> one C++ source with the built-in
  tables as constant arrays (declared in visualfield/NormalTables.h);
- nor/<NAME>.txt -> <program folder>/<NAME>.NOR, the binary grid files.

Values are copied, never changed. A cell written NA (no source) becomes normdaten::kNA in the
tables that may hold such cells; anywhere else NA, a wrong shape or a value out of range stops
the build with a message. Python 3 standard library only; the output is deterministic.
"""
import argparse
import csv
import io
import os
import sys

INT16_MIN, INT16_MAX = -32768, 32767


class DataError(Exception):
    pass


def value_lines(path):
    """The non-comment, non-empty lines of a data file, with their line numbers."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if text and not text.startswith("#"):
                yield number, text


def read_grid(path, rows, cols, allow_na):
    grid = []
    for number, text in value_lines(path):
        cells = text.split()
        if len(cells) != cols:
            raise DataError(f"{path}:{number}: {len(cells)} values, expected {cols}")
        row = []
        for cell in cells:
            if cell == "NA":
                if not allow_na:
                    raise DataError(f"{path}:{number}: NA in a table that must be complete")
                row.append(None)
                continue
            try:
                v = int(cell)
            except ValueError:
                raise DataError(f"{path}:{number}: not a whole number: {cell!r}")
            if not INT16_MIN < v <= INT16_MAX:
                raise DataError(f"{path}:{number}: {v} does not fit 16 bits")
            row.append(v)
        grid.append(row)
    if len(grid) != rows:
        raise DataError(f"{path}: {len(grid)} rows, expected {rows}")
    return grid


def read_bands(path):
    bands = {}
    for number, text in value_lines(path):
        parts = text.split()
        if len(parts) != 23:
            raise DataError(f"{path}:{number}: expected a name, a limit and 21 values")
        name, limit, values = parts[0], parts[1], parts[2:]
        for v in values:
            float(v)  # refuses anything that is not a number
        if limit == "both":
            bands[name] = (values, values)
        elif limit in ("lower", "upper"):
            lower, upper = bands.get(name, (None, None))
            bands[name] = (values, upper) if limit == "lower" else (lower, values)
        else:
            raise DataError(f"{path}:{number}: unknown limit {limit!r}")
    for name in ("BandLeer", "BandHfa", "BandOctopus", "BandBlauGelb", "BandOculus"):
        if name not in bands or None in bands[name]:
            raise DataError(f"{path}: band {name} incomplete")
    return bands


def read_peristat(catalogue_path, zones_path):
    rows = [line for _, line in value_lines(catalogue_path)]
    reader = csv.DictReader(io.StringIO("\n".join(rows)))
    positions = []
    for row in reader:
        x, y, zone = int(row["x"]), int(row["y"]), int(row["zone"])
        for v in (x, y, zone):
            if not INT16_MIN < v <= INT16_MAX:
                raise DataError(f"{catalogue_path}: {v} does not fit 16 bits")
        positions.append((x, y, zone))
    if not positions or len(positions) > 150:
        raise DataError(f"{catalogue_path}: {len(positions)} positions, expected 1..150")
    positions.sort(key=lambda p: p[0])  # the catalogue is kept in ascending x (stable)
    zones = []
    for number, text in value_lines(zones_path):
        parts = [int(v) for v in text.split()]
        if len(parts) != 11:
            raise DataError(f"{zones_path}:{number}: expected a zone and 10 values")
        zones.append(parts)
    if len(zones) != 16:
        raise DataError(f"{zones_path}: {len(zones)} zones, expected 16")
    known = {z[0] for z in zones}
    for p in positions:
        if p[2] not in known:
            raise DataError(f"{catalogue_path}: zone {p[2]} has no zone row")
    return positions, zones


def read_nor(path):
    """Records of a grid file in text form: {k: bytearray(1922)}, records 0..n-1 complete."""
    blocks = {}
    current = None
    for number, text in value_lines(path):
        if text.startswith("@"):
            parts = text.split()
            if len(parts) != 5 or parts[0] != "@record" or parts[2] != "age" or \
                    parts[4] not in ("central", "peripheral"):
                raise DataError(f"{path}:{number}: bad block head")
            current = (int(parts[1]), parts[4])
            if current in blocks:
                raise DataError(f"{path}:{number}: block given twice")
            blocks[current] = []
            continue
        if current is None:
            raise DataError(f"{path}:{number}: values before the first block head")
        cells = [int(v) for v in text.split()]
        if len(cells) != 31 or any(not 0 <= v <= 255 for v in cells):
            raise DataError(f"{path}:{number}: expected 31 bytes 0..255")
        blocks[current].append(cells)
    records = {}
    for (k, kind), rows in blocks.items():
        if len(rows) != 31:
            raise DataError(f"{path}: record {k} {kind}: {len(rows)} rows, expected 31")
        record = records.setdefault(k, bytearray(1922))
        offset = 0 if kind == "central" else 961
        # The text shows row 0 at the top (largest y); the file stores x-major, y ascending.
        for row in range(31):
            for a in range(31):
                record[offset + 31 * a + (30 - row)] = rows[row][a]
    count = len(records)
    if count == 0 or count > 10 or sorted(records) != list(range(count)):
        raise DataError(f"{path}: records must be 0..n-1 (n <= 10)")
    for k in range(count):
        if (k, "central") not in blocks or (k, "peripheral") not in blocks:
            raise DataError(f"{path}: record {k} lacks a grid")
    return [records[k] for k in range(count)]


# ------------------------------------------------------------------------------ output

def cell(v):
    return "kNA" if v is None else str(v)


def grid_text(grid, indent):
    lines = []
    for row in grid:
        lines.append(indent + "{" + ", ".join(cell(v) for v in row) + "},")
    return "\n".join(lines)


def block(grid, indent="    "):
    return "{\n" + grid_text(grid, indent + "    ") + "\n" + indent + "}"


def floats(values):
    return "{" + ", ".join(v + ("f" if "." in v else ".0f") for v in values) + "}"


def write_file(path, data):
    """Writes through a temporary file, so that a stopped build never leaves half a file."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    temp = path + ".part"
    if isinstance(data, (bytes, bytearray)):
        with open(temp, "wb") as f:
            f.write(data)
    else:
        with open(temp, "w", encoding="utf-8", newline="\n") as f:
            f.write(data)
    os.replace(temp, path)


def generate(data_dir, cpp_path, nor_dir):
    t = os.path.join(data_dir, "tables")
    out = io.StringIO()
    w = out.write
    w("// Generated from resources/normals by resources/normals/generate.py. Do not edit.\n")
    w('#include "visualfield/NormalTables.h"\n\nnamespace normdaten {\n\n')

    for name in ("HfaIIIStandard", "HfaIII14", "HfaIII18", "HfaIII42", "HfaV"):
        tg = read_grid(os.path.join(t, f"Norm{name}.T.txt"), 10, 10, True)
        sg = read_grid(os.path.join(t, f"Norm{name}.S.txt"), 10, 10, True)
        w(f"const AltersLinearTabelle {name} = {{\n    {block(tg)},\n    {block(sg)},\n}};\n\n")

    bg = read_grid(os.path.join(t, "NormBlauGelb.txt"), 29, 29, True)
    w(f"const int16_t BlauGelb[29][29] = {block(bg, '')};\n\n")

    for name, rows, cols, kind in (("VollfeldHell", 35, 37, "ZweiAlterVollfeld"),
                                   ("VollfeldDunkel", 35, 37, "ZweiAlterVollfeld"),
                                   ("Zentral2Grad", 31, 31, "ZweiAlterZentral"),
                                   ("Groesse10", 31, 31, "ZweiAlterZentral")):
        a = read_grid(os.path.join(t, f"Norm{name}.A.txt"), rows, cols, True)
        b = read_grid(os.path.join(t, f"Norm{name}.B.txt"), rows, cols, True)
        w(f"const {kind} {name} = {{\n    {block(a)},\n    {block(b)},\n}};\n\n")

    positions, zones = read_peristat(os.path.join(t, "NormPeristat.catalogue.csv"),
                                     os.path.join(t, "NormPeristat.zones.txt"))
    w(f"const int PeristatPositionenAnzahl = {len(positions)};\n")
    w("const PeristatPosition PeristatPositionen[] = {\n")
    for x, y, zone in positions:
        w(f"    {{{x}, {y}, {zone}}},\n")
    w("};\n\nconst PeristatZone PeristatZonen[kPeristatZonenAnzahl] = {\n")
    for z in zones:
        w(f"    {{{z[0]}, {{{', '.join(str(v) for v in z[1:])}}}}},\n")
    w("};\n\n")

    bands = read_bands(os.path.join(t, "Bands.txt"))
    for name in ("BandLeer", "BandHfa", "BandOctopus", "BandBlauGelb", "BandOculus"):
        lower, upper = bands[name]
        w(f"const Band {name} = {{{floats(lower)}, {floats(upper)}}};\n")
    w("\n")

    w("const int16_t Grenzraster[4][4][17][17] = {\n")
    for s in "ABCD":
        w("    {\n")
        for level in range(1, 5):
            g = read_grid(os.path.join(t, f"Limit{s}{level}.txt"), 17, 17, False)
            w(f"        {block(g, '        ')},\n")
        w("    },\n")
    w("};\n\n")
    for name in ("E", "F"):
        g = read_grid(os.path.join(t, f"Spread{name}.txt"), 31, 31, False)
        w(f"const int16_t Streuung{name}[31][31] = {block(g, '')};\n\n")
    w("}  // namespace normdaten\n")

    nor_files = {}
    for base in ("HFA3", "OCTOP3"):
        nor_files[base] = read_nor(os.path.join(data_dir, "nor", f"{base}.txt"))

    write_file(cpp_path, out.getvalue())
    for base, records in nor_files.items():
        write_file(os.path.join(nor_dir, f"{base}.NOR"), b"".join(records))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True)
    parser.add_argument("--cpp", required=True)
    parser.add_argument("--nor", required=True)
    args = parser.parse_args()
    try:
        generate(args.data, args.cpp, args.nor)
    except (DataError, OSError, ValueError, KeyError) as error:
        print(f"generate.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
