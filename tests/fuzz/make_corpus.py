#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<Name>/ from the test
fixtures of the tree (tests/formats/fixtures, tests/core/data) and from files the build makes
(the language bundle and the grid files of a build folder's program folder).

    python3 tests/fuzz/make_corpus.py [build folder, default build]

The raw exam seeds (corpus/RawExam) are the exam files the Octopus pick-up wrote from the
device files of the fixtures; they are kept as checked in."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
tree = os.path.dirname(os.path.dirname(here))
build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tree, "build")
fixtures = os.path.join(tree, "tests", "formats", "fixtures")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(name, seed, data):
    folder = os.path.join(here, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, seed), "wb") as f:
        f.write(data)


def octopus_files():
    return sorted(n for n in os.listdir(fixtures) if n.endswith(".OC1"))


# Octopus device files as they are.
for n in octopus_files():
    write("OctopusFile", n, read(os.path.join(fixtures, n)))

# The same records as the perimeter sends them: ENQ, STX, length, data, checksum, EOT; one file
# per seed, and two transmissions in a row.
def frame(data):
    checksum = (0xFFFF - sum(data)) & 0xFFFF
    return b"\x05\x02" + struct.pack("<H", len(data)) + data + struct.pack("<H", checksum) + b"\x04"

frames = []
for n in octopus_files():
    data = read(os.path.join(fixtures, n))[2:-2]
    if len(data) < 3000:  # a pseudo-terminal takes about 4 KB at once
        frames.append(frame(data))
        write("OctopusSerial", n.replace(".OC1", ".frame"), frames[-1])
write("OctopusSerial", "two.frame", frame(b"O123 short") + frame(b"PER"))
write("OctopusSerial", "bad_checksum.frame", frame(b"O123")[:-3] + b"\x00\x00\x04")
write("OctopusSerial", "no_enq.frame", b"\x02\x03\x00abc")

# Octopus 101 exam files (".pvd"): the 5-byte head of an Octopus 101 device file, then its
# record once, three times, and a record cut short.
per = read(os.path.join(fixtures, "per_octo101_g2.OC1"))
record = per[5:5 + 2218].ljust(2218, b"\0")
write("Octo101File", "one.pvd", per[:5] + record)
write("Octo101File", "three.pvd", per[:5] + record * 3)
write("Octo101File", "short.pvd", per[:5] + record + record[:700])
write("Octo101File", "head_only.pvd", per[:5])

# Exam databases: sort mode, directory length (low first), directory, exam file.
def database(mode, phd, phf):
    return bytes([mode]) + struct.pack("<H", len(phd)) + phd + phf

patients_phd = read(os.path.join(fixtures, "patients.phd"))
patients_phf = read(os.path.join(fixtures, "patients.phf"))
exams_phf = read(os.path.join(fixtures, "exams.phf"))
write("ExamDatabase", "patients", database(0, patients_phd, patients_phf))
write("ExamDatabase", "patients_by_date", database(2, patients_phd, patients_phf))
write("ExamDatabase", "odd_directory", database(6, read(os.path.join(fixtures, "odd.phd")), patients_phf))
write("ExamDatabase", "no_directory", database(5, b"", exams_phf))
write("ExamDatabase", "short_directory", database(1, patients_phd[:100], exams_phf))

# Options files.
core_data = os.path.join(tree, "tests", "core", "data")
for n in sorted(os.listdir(core_data)):
    if n.endswith(".opt"):
        write("Options", n, read(os.path.join(core_data, n)))

# Registry hives: the options of the defaults as the user's values, a port map and the
# receiver's settings.
opt = read(os.path.join(core_data, "options-defaults-9.opt"))
write("Registry", "options.ini",
      b"[Software\\Velmorin\\Torvale Shell\\Preferences]\r\n"
      b"Individual settings=hex:" + opt.hex().encode() + b"\r\n"
      b"Log Value=hex:" + opt[:8].hex().encode() + b"\r\nLanguage=hex:09000000\r\n")
write("Registry", "ports.ini",
      b"[HARDWARE\\DEVICEMAP\\SERIALCOMM]\r\n/dev/ttyS0=sz:COM1\r\n@=sz:COM2\r\n"
      b"[Software\\Velmorin\\Torvale Receiver]\r\nBaud=sz:9600/9600/4800/2400\r\n"
      b"Parity=sz:E/N/O/E\r\nName\\x3Dx=sz:a\\x0Ab\r\n[%5Cx]\r\n")

# INI files.
write("IniFile", "receiver.ini",
      b"; receiver settings\r\n[COM1]\r\nBaud=9600\r\nParity = E \r\nName=\"quoted value\"\r\n\r\n"
      b"[com2]\r\nbaud=4800\r\nno equals sign\r\n[Empty]\r\n")
write("IniFile", "unix.ini", b"[a]\nk=v\n[A]\nK=second\n=no key\n[b\nx='y'\n")

# Region maps.
grid = "".join("".join("%4d" % ((r * 10 + c) % 41) for c in range(10)) + "\r\n" for r in range(10))
write("RegionMap", "glaucoma.map",
      ("/MAPNAME:glaucoma /DEGREEMAX:27 /DEGREEPERINDEX:6 /CENTRALPOINT:9\r\n// rows\r\n" + grid).encode())
write("RegionMap", "quoted.map",
      ('/DEGREEPERINDEX:30 /MAPNAME:"two words" /DEGREEMAX:30\n\n   1   2   3\n  -1  40\n   5\n').encode())
write("RegionMap", "bad.map", b"/MAPNAME:a /DEGREEMAX:abc /DEGREEPERINDEX:0\n   1\n")

# Local-socket messages.
def message(name, wparam, lparam, text):
    body = bytes([len(name)]) + name + struct.pack("<qqI", wparam, lparam, len(text)) + text
    return b"VMSG" + struct.pack("<I", len(body)) + body

write("LocalMessage", "delivered", message(b"VelmorinFuzzMessage", 1, -2, b"Patient, Anna"))
write("LocalMessage", "unknown_name", message(b"Other", 0, 0, b""))
write("LocalMessage", "two", message(b"VelmorinFuzzMessage", 5, 6, b"x" * 1100) + message(b"VelmorinFuzzMessage", 0, 0, b""))
write("LocalMessage", "too_large", b"VMSG" + struct.pack("<I", 70000))
write("LocalMessage", "long_command_line",
      message(b"VelmorinFuzzMessage", -1, 0, b"Torvale \"/SEARCH:" + b"M" * 3000 + b"\" /__MULTI__"))

# External events of a peer: byte 0 picks the name (3 "Display single", 7 "Select series"),
# the rest names raster cells.
write("ExternalEvent", "single_cell", b"\x03" + b"3")
write("ExternalEvent", "cells", b"\x07" + b" 1 2  17 ")
write("ExternalEvent", "no_numbers", b"\x03" + b"0x41,-1")
write("ExternalEvent", "too_many", b"\x07" + b"1 " * 300)

# Command lines as a second start hands them over: switches, paths that hold switch words,
# quoted paths with blanks, the restart mark in both cases.
write("CommandLine", "handed_over",
      b'Torvale /MODE:onepat /CLIENT:Medi "/SEARCH:Doe, Jo" "/data/My Docs/a b.phf" /__NOTIFY__')
write("CommandLine", "switch_words_in_paths", b"Torvale /data/SEARCH:x/COMMAND:y.phf /__notify__ /__multi__ rel/a.dcm")
write("CommandLine", "unbalanced_quotes", b'Torvale "/GDT_SEARCH:/tmp/a b.gdt /COMMAND:"close_app')

# The clipboard's private format: raw exam blocks one after the other (from the raw exam seeds).
def raw_exam(n):
    return read(os.path.join(here, "corpus", "RawExam", "exam%d.gftemp" % n))

write("Clipboard", "one-exam", raw_exam(1))
write("Clipboard", "three-exams-one-twice", raw_exam(2) + raw_exam(3) + raw_exam(2))
write("Clipboard", "zero-block-and-rest", bytes(15328) + raw_exam(4) + raw_exam(5)[:4672])

# Files the build makes: the grid files (byte 0 picks the exam, byte 1 the age) and the
# language bundle.
bin_folder = os.path.join(build, "bin")
for kind, n in ((0, "HFA3.NOR"), (1, "OCTOP3.NOR")):
    path = os.path.join(bin_folder, n)
    if os.path.exists(path):
        grid_file = read(path)
        write("NormalGrid", n, bytes([kind, 47]) + grid_file)
        write("NormalGrid", n + ".cut", bytes([kind + 3, 90]) + grid_file[:1922 * 3 + 100])
write("NormalGrid", "octo123_one_record", bytes([2, 30]) + bytes([125]) * 1922)
bundle = os.path.join(bin_folder, "V_ENGLIS.rcc")
if os.path.exists(bundle):
    write("LanguageBundle", "V_ENGLIS.rcc", read(bundle))

# The import's block check: the raw exam seeds as they are, and cut, lengthened and with a
# patient name that fills its field.
raw = os.path.join(here, "corpus", "RawExam")
for n in sorted(os.listdir(raw)):
    write("ImportBlock", n, read(os.path.join(raw, n)))
first = read(os.path.join(raw, "exam1.gftemp"))
write("ImportBlock", "short.bin", first[:100])
write("ImportBlock", "long.bin", first + b"x")
write("ImportBlock", "unterminated.bin", first[:184] + b"A" * 64 + first[248:])

# GDT patient requests: lines of three length digits, field id and content, CR LF.
def gdt(fields, codepage="cp1252"):
    out = b""
    for field, content in fields:
        body = field.encode() + content.encode(codepage)
        out += b"%03d" % (len(body) + 5) + body + b"\r\n"
    return out

patient = [("3000", "123"), ("3101", "M\u00fcller"), ("3102", "J\u00f6rg"), ("3103", "15031945")]
write("GdtRequest", "6302_cp1252.gdt", gdt([("8000", "6302"), ("9206", "3")] + patient))
write("GdtRequest", "6301_cp850.gdt", gdt([("8000", "6301"), ("9206", "2")] + patient, "cp850"))
write("GdtRequest", "6311_utf8.gdt", gdt([("8000", "6311")] + patient, "utf-8"))
write("GdtRequest", "8100_second.gdt", gdt([("8000", "6301"), ("8100", "00123")] + patient))
write("GdtRequest", "6310_wrong_kind.gdt", gdt([("8000", "6310")] + patient))
write("GdtRequest", "climbing_number.gdt", gdt([("8000", "6302"), ("3000", "../../x")] + patient[1:]))
write("GdtRequest", "bad_lengths.gdt", b"9998000630\r\n0003101\r\n01\r\n\r\n")

# Command lines of practice programs.
write("PracticeLink", "onepat.txt", b"/MODE:ONEPAT /CLIENT:PRAX /NAME:Doe /FIRSTNAME:Jo /BORN:19450315 /FILE:data/12345.phf")
write("PracticeLink", "onepat_quoted.txt", b'/MODE:ONEPAT /CLIENT:"A B" /NAME:"van Dam" /FIRSTNAME:Jo /BORN:1945 /FILE:"my data/x.phf" /ID:7')
write("PracticeLink", "gdt.txt", b"/MODE:GDT /CLIENT:MEDI /DATA:data /GDT_EXPORT:out")
write("PracticeLink", "gdt_climb.txt", b"/MODE:GDT /CLIENT:../x /DATA:C:data /GDT_EXPORT:")

# The page printer: our print scripts, and scripts of absurd sizes, many form feeds and fields.
scripts = os.path.join(here, "..", "..", "resources", "print")
for n in sorted(os.listdir(scripts)):
    write("PagePrinter", n, read(os.path.join(scripts, n)))
write("PagePrinter", "absurd.PPR", b"BMP:GATT/X:-5000/Y:99999999/DX:99999999/DY:-1/ALIGN:9\nBMP:BOXPLOT/DX:500/PROP:0\n")
write("PagePrinter", "feeds.PPR", b"FIELDSPERPAGE:0\nFORMFEED\nFORMFEED/TXT:x/SZ:99999,-3/FONT:\nSHIFTX:-9\n")

# The page printer at 300 dpi: our scripts of both kinds, and values at the ends of the int
# range (sizes by ratio, alignments, field shifts, texts far off the page).
for n in ["ODOS_PE.PPR", "SINGL_PE.PPR", "TREND_PE.PPR"]:
    write("PagePrinter300", n, read(os.path.join(scripts, n)))
write("PagePrinter300", "ratio.PPR", b"BMP:/DX:99999999/PROP:1\nBMP:/DY:9999999/PROP:9999999\n")
write("PagePrinter300", "align.PPR", b"BMP:/X:-2147483648/DX:9/ALIGN:2\nBMP:/Y:-2147483648/DX:9/DY:9/ALIGN:3\n"
      b"BMP:/X:-2147483648/Y:-2147483648/DX:9/DY:9/ALIGN:4\nBMP:/X:2147483647/DX:9/DY:9/ALIGN:0\n")
write("PagePrinter300", "text.PPR", b"TXT:a/X:-2147483648/Y:-2147483648\nTXT:@33149/X:2147483647\n")
write("PagePrinter300", "shift.PPR", b"FIELDSPERPAGE:3\nSHIFTX:2147483647\nSHIFTY:-2147483648\nBMP:/X:500/DX:9/DY:9\n")

# Entries of the device files' ledger: as the program writes them, and broken ones.
write("ShareClaim", "claim.txt", b"FRONTDESK\nTorvale\n4242\nk3j5h2g6f8d9s0a1\n")
write("ShareClaim", "cut.txt", b"FRONTDESK\nTorv")
write("ShareClaim", "odd.txt", b"\n\n-1\n\n" + bytes(range(256)) + b"\n99999999999999999999999\n")
write("ShareClaim", "unsettled.txt",
      b"FRONTDESK\nTorvale\n4242\n" + b"ab" * 16 + b"\nholder\nunsettled " + b"cd" * 16 + b" zz "
      + b"0" * 80 + b" " + b"ef" * 16 + b"\n000000000003\n")
# A claim at the end of a long chain of takers: sixty tokens, as many as a claim file holds, more
# than a taker's claim can name beside its own lines.
write("ShareClaim", "long_chain.txt",
      b"F\nT\n1\n" + b"ab" * 16 + b"\nh\nunsettled " + b" ".join(b"%032x" % i for i in range(60))
      + b"\n000000000003\n")
write("DeliveryLedger", "delivered.txt", b"delivered a.OC1\r\ncopied b.OC1\r\ndelivered-backup-later c.pdi\r\n")
write("DeliveryLedger", "odd_lines.txt", b"delivered\r\n \r\ncopied  \r\nunknown x\ndelivered a.OC1\rcopied a.OC1")
write("DeliveryLedger", "binary.txt", bytes(range(256)) + b"\ncopied \x00\xff.OC1\n")

# Polling stamps: another computer's, a process of this one, an earlier version's, broken ones.
write("PollingStamp", "other_computer.txt", b"145075\r\nTorvale\r\nEXAMROOM\r\n4711\r\n")
write("PollingStamp", "same_computer.txt", b"145075\r\nLumdrake\r\nlocalhost\r\n1\r\n")
write("PollingStamp", "earlier.txt", b"145075\r\n")
write("PollingStamp", "odd.txt", b"\r\n\r\n \t\r\n99999999999999999999999\n" + bytes(range(256)) + b"\n-1\n")

# Journals beside a database (formats/PairJournal.h) of "db.phf" (3 records) and "db.phd" (4
# records): byte 0 is the target's mode (bit 0: the checksum and end mark are added, bit 1: a
# pair made anew, bit 2: settled before the journal came).
def journal_body(version, alt, neu, regions, phf=b"db.phf", phd=b"db.phd", claim=b"0" * 32):
    def i32(v):
        return struct.pack("<i", v)
    def text(t):
        return i32(len(t)) + t
    body = b"VJRN" + i32(version)
    if version == 2:
        holder = b"H1 " + b"4" * 32 + b" 0b8f2a1c-0000-4000-8000-000000000000 4026531836 1 1"
        body += text(holder) + text(claim) + text(phf) + text(phd) + b"".join(i32(v) for v in alt + neu)
    else:
        body += i32(1) + text(b"FRONTDESK") + i32(alt[0]) + i32(alt[1])
    body += i32(len(regions))
    for f, at, old in regions:
        body += i32(f) + i32(at) + text(old)
    return body


def checked(body):
    h = 2166136261
    for c in body:
        h = ((h ^ c) * 16777619) & 0xFFFFFFFF
    return body + struct.pack("<I", h) + b"VJND"


batch = journal_body(2, [2 * 1280, 3 * 57], [5 * 1280, 5 * 57], [(1, 0, b"E" * 3 * 57)])
write("PairJournal", "batch.bin", b"\x00" + checked(batch))
write("PairJournal", "batch_body.bin", b"\x01" + batch)
write("PairJournal", "late.bin", b"\x04" + checked(batch))
write("PairJournal", "new_pair.bin", b"\x02" + checked(batch))
write("PairJournal", "cut.bin", b"\x00" + checked(batch)[:40])
write("PairJournal", "rewrite.bin", b"\x01" + journal_body(2, [3 * 1280, 4 * 57], [1280, 2 * 57],
                                                           [(0, 0, b"R" * 3 * 1280), (1, 0, b"E" * 4 * 57)]))
write("PairJournal", "other_pair.bin", b"\x01" + journal_body(2, [3 * 1280, 4 * 57], [-1, -1], [],
                                                              phf=b"other.phf", phd=b"OTHER.PHD"))
write("PairJournal", "outside.bin", b"\x01" + journal_body(2, [3 * 1280, 4 * 57], [-1, -1], [(1, 200, b"x" * 57)]))
write("PairJournal", "earlier_build.bin", b"\x00" + checked(journal_body(1, [3 * 1280, 4 * 57], [], [(0, 1280, b"Q" * 1280)])))
