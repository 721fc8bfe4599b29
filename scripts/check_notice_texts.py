#!/usr/bin/env python3
"""Fails when a notice the user reads is written as an English sentence in the code.

What the window says is said in its language: the text of a notice is a text of the language
bundles (resources/lang/V_ENGLIS, V_GERMAN), filled with its names and counts (core/NoticeText.h),
never a sentence the code spells out. This check reads every C++ source of the source folders and
reports each string literal that reads as an English sentence (two or more words that English
has and German has not) given to a call that shows a notice or asks a question:
- the statics of the message dialogs (ui/MessageDialog.h: Information, InformationTimed, Warning,
  InformationStanding, WarningStanding, QuestionStanding, Question, Choice) of both builds;
- core's message service (core/MessageService.h: ShowInformation, ShowWarning,
  ShowWarningStanding, Ask, AskStanding);
- the notices told for a cause (core/NoticeCause.h: NoticeCause_class::Tell).
The argument that names a kind of question or a cause (a key the user never reads) is not read.
A few texts the program keeps in English as they always were (the literal texts of its earlier
versions, which clinics and their scripts know) are allowed by file and whole text, in ALLOWED; a
text is added there only for that reason.

A sentence built into a variable first and handed to the call is not seen here; the bundle test
(tests/ui/BundleTest.cpp) sees the German bundle's side.

    scripts/check_notice_texts.py [ROOT]

prints every literal as "file:line: ..." and exits 1 if there is one.
"""
import re
import sys

from source_tree import check_tree

# The calls, and the argument (counted from 0) that is a key rather than a text.
CALL = re.compile(r"\b(?:MessageDialog_class|MessageKleinerDialog_class|MessageDialogBuild<\s*\d+\s*>|"
                  r"MessageService_class|NoticeCause_class)\s*::\s*(\w+)\s*\(")
CALLS = {
    "Information": None, "InformationTimed": None, "Warning": None, "InformationStanding": None,
    "WarningStanding": None, "QuestionStanding": 0, "Question": None, "Choice": None,
    "ShowInformation": None, "ShowWarning": None, "ShowWarningStanding": None, "Ask": None,
    "AskStanding": 0, "Tell": 0,
}
# A string literal, and the literals written right after it, which the compiler joins to one.
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
PIECE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
# Words English has and German has not (as the bundle test counts them).
ENGLISH = {
    "the", "cannot", "could", "which", "this", "its", "is", "are", "of", "and", "not", "with", "from",
    "been", "has", "have", "that", "there", "their", "when", "into", "for", "to", "be", "it", "were",
    "another", "holds", "program", "file", "files", "folder", "exam", "exams", "database", "written",
    "read", "stored", "removed", "only", "once", "again", "here", "now", "may", "must", "where", "what",
    "by", "at", "on", "or", "no", "can", "does", "do", "all", "your", "you", "please", "check", "failed",
    "found", "selected",
}
# (file, the whole literal as written there, its pieces joined): texts kept in English as the
# earlier versions wrote them.
ALLOWED = {
    ("app/CommandLineEvent.cpp", r"Failed opening the standard database\n\n"),
    ("app/CommandLineEvent.cpp", r"Opening the standard database\n\n"),
    ("app/CommandLineEvent.cpp",
     r"Velmorin was started with the commandline parameter /SEARCH but without an argument"),
    ("app/CommandLineEvent.cpp", r'\n\nCheck the definition in the file  \"'),
    ("app/CommandLineEvent.cpp", r"\n\nas defined in the file\n\n "),
    ("app/DatabaseWindows.cpp", r"All database windows are closed..."),
    ("app/GdtLink.cpp",
     r" ist schreibgesch\xFCtzt und konnte nicht gel\xF6scht werden. Das kann Probleme "
     r"machen. Rufen Sie die Hotline an.\n\nThe current GDT file is write-protected. This "
     r"may cause problems. Call the hotline."),
    ("app/Import.cpp", r"Cannot rename this file:\n\n"),
    ("app/Import.cpp", r"File unreadable\n"),
    ("app/LinkEvents.cpp",
     r"GDT SEARCH\n\nThe current GDT file could not be deleted. This may cause problems. "
     r"Call the hotline.\n\n\n"),
    ("app/LinkEvents.cpp",
     r"The database is NOT SORTED BY NAME. The requested search function /GDT_SEARCH is "
     r"not possible"),
    ("app/LinkEvents.cpp", r"The specified GDT file is missing\n\n"),
    ("app/LinkEvents.cpp",
     r"Velmorin was started with the commandline parameter /GDT_SEARCH without an active "
     r"database"),
    ("app/WindowOperations.cpp", r"All database windows are reopened in the new readonly or write mode..."),
    ("core/Datum.cpp",
     r"\n\nThe month is greater than 12, the date is not logical. MONTH and DAY may be "
     r"SWITCHED (exchanged).\n\nCheck the DATE FORMAT in the Menu Options > Perimeter Tab "
     r"> COM.. > Parameter.\n\nThe visual field is now stored with the wrong date. To get "
     r"the right date, send the data again."),
    ("database/Clipboard.cpp", r"No Clipboard handle found"),
    ("database/Document.cpp", r"\n\nFile extension does not fit\n\n"),
    ("database/ProductDatabase.cpp", r"The database \n\n"),
    ("database/ProductDatabase.cpp", r"The database could not be saved with the new file name \n\n    "),
    ("database/ProductDatabase.cpp", r"\n\nCheck the directory and more !"),
    ("database/ProductDatabase.cpp",
     r"\n\ncould not be opened. Check for missing files, readonly flags or shared file "
     r"conflicts."),
    ("database/ProductLink.cpp", r"No patient selected"),
    ("displays/manager/DisplayShowing.cpp", r"The IDD got lost"),
    ("displays/manager/SeriesRaster.cpp", r"Different patients - no match !"),
    ("displays/manager/TrendSelection.cpp",
     r"Different patients in the series - Trend selects only matching patients !"),
    ("displays/printing/PrintRequest.cpp", r"The Printer Object is not initialized"),
    ("formats/DicomReader.cpp", r"Error: File too large for internal buffer >> reading not possible"),
    ("formats/Octopus101.cpp", r"Undefined Code for ExmDat.Method: "),
    ("formats/GdtFile.cpp",
     r"\n\nEs gab UNLESBARE Zeichen im Patienten-Namen. Das k\xF6nnte ein Codepage Fehler "
     r"sein! Versuche die Option 'Umlaut' zu \xE4ndern!\n\nThere were UNREADABLE "
     r"characters in the patient name. This may be a Codepage error! Try to change the "
     r"'Umlaut' option!"),
    ("formats/PerimeterStart.cpp", r"No patient selected"),
    ("receivers/framework/DeviceFiles.cpp", r"Cannot rename the file\n\n"),
    ("shell/MenuCommands.cpp", r"No standard database with LinkMode"),
    ("shell/MenuExtras.cpp",
     r" LINKMODE active\n\nRESTART the Velmorin program from the patient file in your "
     r"medical record software "),
    ("shell/MenuExtras.cpp", r"The program will restart now..."),
    ("ui/FileDialog.cpp", r" already exists.\nDo you want to replace it?"),
    ("visualfield/RegionMap.cpp", r"No region file defined, check 'SornRegionPath.txt'"),
    ("visualfield/RegionMap.cpp", r" Region map file \n\n    "),
    ("visualfield/RegionMap.cpp", r"\n\n cannot be interpreted. Check for syntax errors"),
}


def blanked(text):
    """The text with its comments blanked out (strings and lines kept in place)."""
    out = []
    i = 0
    while i < len(text):
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = len(text) if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = len(text) if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif text[i] == '"':
            end = i + 1
            while end < len(text) and text[end] not in '"\n':
                end += 2 if text[end] == "\\" else 1
            out.append(text[i:end + 1])
            i = end + 1
        elif text[i] == "'":
            end = i + 1
            while end < len(text) and text[end] not in "'\n":
                end += 2 if text[end] == "\\" else 1
            out.append(" " * (end + 1 - i))
            i = end + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def arguments(text, opening):
    """The arguments of the call whose parenthesis opens at `opening`: (start, text) each."""
    found = []
    depth = 0
    start = opening + 1
    i = opening
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                found.append((start, text[start:i]))
                return found
        elif c == "," and depth == 1:
            found.append((start, text[start:i]))
            start = i + 1
        i += 1
    found.append((start, text[start:]))
    return found


def english(literal):
    words = [w.lower() for w in re.findall(r"[A-Za-z]+", literal.replace("\\n", " ").replace("\\t", " "))]
    return len(words) >= 2 and any(w in ENGLISH for w in words)


def allowed(path, literal):
    return (path, literal) in ALLOWED


def offences(path, raw):
    text = blanked(raw)
    found = []
    for call in CALL.finditer(text):
        if call.group(1) not in CALLS:
            continue
        key = CALLS[call.group(1)]
        for number, (start, argument) in enumerate(arguments(text, call.end() - 1)):
            if number == key:
                continue
            for literal in STRING.finditer(argument):
                joined = "".join(PIECE.findall(literal.group(0)))
                if english(joined) and not allowed(path, joined):
                    line = text.count("\n", 0, start + literal.start()) + 1
                    found.append("%s:%d: an English sentence given to %s: \"%s\" (a text of the language "
                                 "bundles instead, core/NoticeText.h)" % (path, line, call.group(1), joined[:60]))
    return found


if __name__ == "__main__":
    sys.exit(check_tree(offences))
