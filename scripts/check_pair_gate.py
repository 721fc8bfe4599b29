#!/usr/bin/env python3
"""A program that does not hold a database's writer claim changes nothing of the pair: no exam,
entry, journal or copy of a viewer, of a writer whose claim was taken over, or of an opener whose
claim was taken during its open lands in a pair another program writes, and none of them removes
or rebuilds its directory. So every call that changes a file of a pair or what beside it decides
its state (its journal, its claim, the directory's copy, a mark of an earlier version) passes one
gate that confirms the claim on the share right before the call (formats/PairGate.h).

A change is found by what it touches, in every source file of the program:

  * a call that writes, cuts, makes, removes, moves or copies over a file, or opens one for
    writing (the system's calls, std::filesystem, QFile, file streams, fopen with a mode that
    writes, the file calls of platform/, and a function of the same file that hands one of its
    own parameters to such a call as what it changes), fails the check when what it is given leads to a pair: a name of
    the pair's files or of what stands beside them (the exam file, the directory, the journal, a
    pair, the database's path), directly or through the function's own variables (a descriptor
    opened on such a name, a path made from one). It passes only through paartor:: (or the record
    and whole-file operations of the pair's file objects, which ask the gate themselves). A call
    on a file that is no part of a pair although its name says otherwise says so on its line or
    the line before with a comment "not the pair's: <why>"; one that changes nothing of the file
    (an open for writing that only learns whether it may) with "changes nothing: <why>";
  * a writer registered for a pair (paarjournal::SchreiberSetzen) confirms a claim: a
    confirmation that is always true opens the gate to anyone. The one pair of this process's
    own (a directory rebuilt in a private scratch folder) is confirmed by asking that the folder
    is still that one (platform::IsOwnScratchFolder);
  * in core/File.cpp and core/SystemFiles.cpp every write, cut, create, removal and rename of the
    object's own file is preceded by its gate (AenderungFreigeben()) with no other such call
    between them;
  * the exam file and the directory objects (formats/PhfFile.cpp, formats/PhdFile.cpp) answer
    that gate through paartor::Offen;
  * in formats/PairGate.cpp every call is preceded by the claim's confirmation (Offen).

Usage: check_pair_gate.py [source root]   (exit 1 and a line per offence when one is found)
"""
import pathlib
import re
import sys

from source_tree import report, source_files

GATE_FILE = "formats/PairGate.cpp"
MARKS = ("not the pair's:", "changes nothing:")

# What names a pair's file or what stands beside it: a word of an identifier, or a name in a
# string (replaced by PAIRNAME before the code is read).
PAIR_WORD = re.compile(r"phd|phf|paar|journal|basispfad|datenbankpfad|schreiberanspruch|bak|pairname", re.I)
PAIR_TEXT = re.compile(r"\.ph[df]|journal|\.writer|\.commit|\.bak", re.I)

# Calls that change the file system, a file's bytes or length, by what they are given.
SYSTEM_CALLS = ["write", "pwrite", "writev", "pwritev", "ftruncate", "truncate", "unlink", "unlinkat",
                "rename", "renameat", "renameat2", "remove", "rmdir", "fallocate", "creat", "link", "linkat",
                "sendfile", "copy_file_range"]
OPEN_CALLS = ["open", "openat", "Open", "Openat", "Openat2", "fopen", "freopen", "fdopen"]
LIBRARY_CALLS = [
    # std::filesystem (as std::filesystem::, fs:: or bare) and Qt
    "remove_all", "resize_file", "copy_file", "QFile::remove", "QFile::rename", "QFile::resize",
    "QFile::copy", "QDir::remove", "QDir::rename", "QDir::removeRecursively",
    # platform/'s wrappers and file calls
    "Write", "Pwrite", "Ftruncate", "Unlinkat", "Renameat", "Renameat2", "Linkat", "CreateNewFile",
    "RemoveTempFile", "RemoveFile", "RemoveFolderTree", "MoveToFreeName", "MoveWrittenToFreeName",
    "RenameIfFree", "RenameIntoPlace", "RenameOver", "OpenFixedName", "CopyAsNewFile", "CopyFileInto",
    "WriteAllTo", "ReplaceFileAtomically", "WriteWholeFile", "SetReadOnly", "SetWritable",
    # the marks of an earlier version
    "MarkeEntfernen", "MarkeSchreiben",
]
# Member calls that change the object's own file (a stream, a file, a name below a work folder).
OBJECT_CALLS = ["Write", "SetLength", "Unlink", "write", "Open", "open"]
WRITE_FLAGS = re.compile(r"\bO_(?:WRONLY|RDWR|CREAT|TRUNC|APPEND)\b|\bWriteOnly\b|\bReadWrite\b|\bAppend\b|"
                         r"\bTruncate\b|\bWRITEMODE\b")

KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "static_cast", "reinterpret_cast",
            "const_cast", "dynamic_cast", "decltype", "alignof", "noexcept", "defined"}


def code_of(text):
    """The text without comments (their lines kept); a string that names a pair's file becomes
    PAIRNAME, a mode of fopen that writes WRITEMODE, any other string ""."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)

    def string(m):
        inner = m.group(0)[1:-1]
        if PAIR_TEXT.search(inner):
            return "PAIRNAME"
        if re.fullmatch(r"[rwa]\+?[bt]?\+?[a-z]*", inner) and re.search(r"[wa+]", inner):
            return "WRITEMODE"
        return '""'

    return re.sub(r'"(\\.|[^"\\\n])*"', string, text)


def line_of(code, position):
    return code.count("\n", 0, position) + 1


def marked(lines, number):
    """Whether the line or the one before says the call is on no file of a pair, or changes none."""
    return any(mark in lines[n - 1] for n in (number, number - 1) if 0 < n <= len(lines) for mark in MARKS)


def closing(code, start, open_char="(", close_char=")"):
    """The position of the bracket that closes the one just before `start`."""
    depth = 1
    for end in range(start, len(code)):
        if code[end] == open_char:
            depth += 1
        elif code[end] == close_char:
            depth -= 1
            if depth == 0:
                return end
    return len(code)


AFTER_HEADER = re.compile(r"\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>&*\s]+?)?"
                          r"(?::\s*[^{;]*)?\{")


def functions(code):
    """(name as written, parameters, body, body start) of every function defined in the code
    (lambdas and local classes belong to the function they stand in)."""
    found = []
    position = 0
    header = re.compile(r"([~\w:]+)\s*\(")
    while True:
        match = header.search(code, position)
        if not match:
            return found
        qualified = match.group(1)
        name = qualified.split("::")[-1]
        end = closing(code, match.end())
        after = AFTER_HEADER.match(code, end + 1)
        if name in KEYWORDS or not after or name.isupper():
            position = match.end()
            continue
        start = after.end()
        stop = closing(code, start, "{", "}")
        found.append((qualified, code[match.end():end], code[start:stop], start))
        position = stop + 1


def identifiers(text):
    return set(re.findall(r"[A-Za-z_]\w*", text))


def tainted_names(parameters, body):
    """The names of the function that lead to a pair's file, and those that come from its
    parameters (whatever they name)."""
    sources = {}
    for declaration in re.split(r",(?![^<(]*[>)])", parameters):
        words = re.findall(r"[A-Za-z_]\w*", declaration.split("=")[0])
        if words:
            sources.setdefault(words[-1], []).append(declaration)
    # Assignments and declarations with a value: name = ..., name(...), name{...}, for (x : ...).
    for match in re.finditer(r"\b([A-Za-z_]\w*)\s*(?:\+?=(?!=)\s*([^;]*)|\(([^;]*)\)\s*;|\{([^;]*)\}\s*;)", body):
        sources.setdefault(match.group(1), []).append(match.group(2) or match.group(3) or match.group(4) or "")
    for match in re.finditer(r"\bfor\s*\((?:[^;:)]|::)*?\b([A-Za-z_]\w*)\s*:(?!:)\s*([^;]*?)\)\s*[{\w]", body):
        sources.setdefault(match.group(1), []).append(match.group(2))
    # Descriptors and objects given to a call that fills them (an out argument): fd from open()
    # is the usual form, covered by the assignment above.
    pair = {name for name in sources if PAIR_WORD.search(name)}
    params = set()
    for declaration in re.split(r",(?![^<(]*[>)])", parameters):
        words = re.findall(r"[A-Za-z_]\w*", declaration.split("=")[0])
        if words:
            params.add(words[-1])
            if PAIR_WORD.search(declaration):
                pair.add(words[-1])
    from_params = set(params)
    changed = True
    while changed:
        changed = False
        for name, values in sources.items():
            for value in values:
                ids = identifiers(value)
                if name not in pair and (PAIR_WORD.search(value) or ids & pair):
                    pair.add(name)
                    changed = True
                if name not in from_params and ids & from_params:
                    from_params.add(name)
                    changed = True
    return pair, from_params


def call_pattern(names):
    plain = [n for n in names if "::" not in n]
    scoped = [re.escape(n) for n in names if "::" in n]
    alternatives = scoped + [r"(?<![\w.>])(?:[\w]+::)*(?:" + "|".join(plain) + r")"]
    return re.compile(r"(?:" + "|".join(alternatives) + r")\s*\(")


# A file stream made on a name (std::ofstream opens it for writing, std::fstream may write it).
STREAM = re.compile(r"(?<![\w.>])(?:std::)?(o?fstream)\s*(?:[A-Za-z_]\w*\s*)?[({]")


def calls_in(body, free_names, object_names):
    """(position, what, argument text, object text) of the calls in the body that change a file."""
    found = []
    free = call_pattern(free_names)
    for match in free.finditer(body):
        text = match.group(0)
        if "paartor::" in body[max(0, match.start() - 9):match.start() + len(text)]:
            continue
        bare = re.sub(r"\s*\($", "", text)
        name = bare.split("::")[-1]
        arguments = body[match.end():closing(body, match.end())]
        if name in OPEN_CALLS and not WRITE_FLAGS.search(arguments):
            continue
        found.append((match.start(), bare, arguments, ""))
    for match in STREAM.finditer(body):
        bracket = body[match.end() - 1]
        arguments = body[match.end():closing(body, match.end(), bracket, ")" if bracket == "(" else "}")]
        found.append((match.start(), match.group(1), arguments, ""))
    member = re.compile(r"([\w\]\)]+(?:\s*(?:\.|->)\s*[\w]+(?:\([^()]*\))?)*)\s*(?:\.|->)\s*(" +
                        "|".join(object_names) + r")\s*\(")
    for match in member.finditer(body):
        arguments = body[match.end():closing(body, match.end())]
        if match.group(2) in OPEN_CALLS and not WRITE_FLAGS.search(arguments):
            continue
        found.append((match.start(2), match.group(2), arguments, match.group(1)))
    return found


# Calls whose first argument is the file and whose others are what they write.
WRITES_BYTES = {"write", "pwrite", "writev", "pwritev", "Write", "Pwrite", "WriteAllTo", "ReplaceFileAtomically",
                "WriteWholeFile", "MarkeSchreiben"}


# Calls whose first argument is only read (the source of a copy).
READS_FIRST = {"CopyFileInto", "CopyAsNewFile", "copy_file", "copy", "sendfile", "copy_file_range"}


def targets(what, arguments):
    """The arguments of a call that name what a file call works on (a name, a descriptor, both
    names of a rename), never the bytes it writes."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(arguments):
        if ch in "([{<":
            depth += 1
        elif ch in ")]}>":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(arguments[start:i])
            start = i + 1
    parts.append(arguments[start:])
    bare = what.split("::")[-1]
    if bare in WRITES_BYTES:
        return parts[0]
    return ",".join(parts[1:] if bare in READS_FIRST else parts)


def leads_to(text, pair):
    return bool(PAIR_WORD.search(text)) or bool(identifiers(text) & pair)


def own_mutators(functions_of_file, mutators, code, lines):
    """The functions of a file that hand one of their own parameters, as the file or name to
    change, to a call that changes a file (found again until no new one turns up): a call of one
    of them in that file changes what it is given."""
    own = set()
    while True:
        known = mutators | own
        new = set()
        for name, parameters, body, start in functions_of_file:
            bare = name.split("::")[-1]
            if bare in known or not parameters.strip():
                continue
            _pair, from_params = tainted_names(parameters, body)
            for position, what, arguments, obj in calls_in(body, known, OBJECT_CALLS):
                if marked(lines, line_of(code, start + position)):
                    continue
                if identifiers(targets(what, arguments)) & from_params or identifiers(obj) & from_params:
                    new.add(bare)
                    break
        if not new:
            return own
        own |= new


def raw_offences(rel, text, mutators):
    found = []
    if rel == GATE_FILE:
        return found
    code = code_of(text)
    lines = text.split("\n")
    defined = functions(code)
    mutators = mutators | own_mutators(defined, mutators, code, lines)
    for name, parameters, body, start in defined:
        pair, _ = tainted_names(parameters, body)
        # A member of a pair's file object (the exam file's, the directory's) is that pair's file.
        if PAIR_WORD.search("::".join(name.split("::")[:-1])):
            pair |= {word for word in identifiers(body) if word.endswith("_")}
        for position, what, arguments, obj in calls_in(body, mutators, OBJECT_CALLS):
            if not (leads_to(targets(what, arguments), pair) or leads_to(obj, pair)):
                continue
            number = line_of(code, start + position)
            if marked(lines, number):
                continue
            found.append(f"{rel}:{number}: a file of a pair changed around the pair's gate ({what}): go through "
                         "paartor:: (formats/PairGate.h), which confirms the writer claim right before the call")
    return found


ALWAYS = re.compile(r"\bSchreiberSetzen\s*\(")


def writer_offences(rel, code):
    found = []
    for match in ALWAYS.finditer(code):
        arguments = code[match.end():closing(code, match.end())]
        if re.search(r"\{\s*return\s+true\s*;\s*\}", arguments):
            found.append(f"{rel}:{line_of(code, match.start())}: a writer registered for a pair with a "
                         "confirmation that is always true: confirm the claim (or this process's own "
                         "scratch folder, platform::IsOwnScratchFolder)")
    return found


CORE_FILES = ("core/File.cpp", "core/SystemFiles.cpp")
CORE_CALL = re.compile(r"datei_->(?:Write|SetLength)\s*\(|\b(?:RemoveFile|RenameOver)\s*\(\s*PfadAufDisk\(\)|"
                       r"\bOpenFixedName\s*\(")
CORE_GATE = re.compile(r"\bAenderungFreigeben\s*\(\s*\)")
FUNCTION_START = re.compile(r"^[A-Za-z][\w:<>*& ]*\b~?\w+\s*\(", re.M)

OBJECT_FILES = {"formats/PhfFile.cpp": "PHF_File_klasse", "formats/PhdFile.cpp": "PHD_File_klasse"}

GATE_CALL = re.compile(r"(?:->|\.)\s*(?:Write|SetLength|Open)\s*\(|\bplatform::(?:calls::)?(?:Pwrite|Ftruncate|"
                       r"CreateNewFile|OpenFixedName|WriteAllTo|RemoveTempFile|MoveToFreeName|CopyAsNewFile|"
                       r"RenameIntoPlace|RenameIfFree)\s*\(|\bformats::MarkeEntfernen\s*\(")
GATE_CONFIRM = re.compile(r"\bOffen\s*\(\s*paar\s*\)")


def ordered(code, calls, gate):
    """Positions of calls not preceded by the gate since the function began or the last call."""
    events = [(m.start(), "start") for m in FUNCTION_START.finditer(code)]
    events += [(m.start(), "call") for m in calls.finditer(code)]
    events += [(m.start(), "gate") for m in gate.finditer(code)]
    open_gate = False
    bad = []
    for position, kind in sorted(events):
        if kind == "start":
            open_gate = False
        elif kind == "gate":
            open_gate = True
        else:
            if not open_gate:
                bad.append(position)
            open_gate = False
    return bad


def offences_in(rel, text, mutators):
    found = raw_offences(rel, text, mutators)
    code = code_of(text)
    found += writer_offences(rel, code)
    if rel in CORE_FILES:
        for position in ordered(code, CORE_CALL, CORE_GATE):
            found.append(f"{rel}:{line_of(code, position)}: a change of the object's file without its gate "
                         "right before it: call AenderungFreigeben() first")
    if rel in OBJECT_FILES:
        body = re.search(OBJECT_FILES[rel] + r"::AenderungFreigeben\s*\(\s*\)\s*\{(.*?)\n\}", code, re.S)
        if not body or "paartor::Offen(" not in body.group(1):
            found.append(f"{rel}: {OBJECT_FILES[rel]} must answer its gate (AenderungFreigeben) through "
                         "paartor::Offen")
    if rel == GATE_FILE:
        for position in ordered(code, GATE_CALL, GATE_CONFIRM):
            found.append(f"{rel}:{line_of(code, position)}: a call of the gate without the claim confirmed "
                         "right before it (Offen(paar))")
    return found


def main(argv=None):
    argv = sys.argv if argv is None else argv
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    mutators = set(SYSTEM_CALLS) | set(OPEN_CALLS) | set(LIBRARY_CALLS)
    problems = []
    for rel, text in source_files(str(root)):
        problems += offences_in(rel, text, mutators)
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
