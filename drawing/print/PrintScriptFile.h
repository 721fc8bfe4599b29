#pragma once
// Print scripts (*.PPR): the text files that lay out a printed report, one line per output
// object or text, or a page end.
//
// Line syntax:
// - Everything from the first '*' on is a comment; the rest is trimmed. A line holds at most
//   2047 characters; a longer one is cut there.
// - A line is split at every '/' into tokens (n separators, n + 1 tokens), each trimmed. A
//   token belongs to a keyword when its upper-case form begins with the keyword ("X:" matches
//   "x:250" and "X: 250", not "DX:250"; a flag keyword such as "FRAME" has no colon). The value
//   is the rest of the token after the keyword, in the case written and not trimmed again
//   ("TXT: Hello" gives " Hello"). When several tokens match, the last one gives the value.
// - Object names after "BMP:" are compared exactly, with case ("GREYABS", not "greyabs").
//
// The reader knows no keyword; the page printers ask for the ones they use:
//
//     PrintSkriptFile_klasse skript;
//     skript.NameSetzen(pfad);
//     if (skript.Existiert() && skript.Oeffnen() == 0) {
//         while (skript.ZeileLesen(nullptr, -1) == 0) {
//             String_class key("BMP:"), wert;
//             if (skript.WertSuchen(key, wert)) { int typ; skript.ObjektTypErmitteln(wert, typ); ... }
//         }
//         skript.Schliessen();
//     }
//
// Line access is sequential: reading on, or back from the top, never rescans the whole text
// for each line, so a script of many lines is read in one pass.
#include <cstdint>

#include "core/File.h"
#include "core/StringClass.h"

class PrintSkriptFile_klasse : public File_klasse {
public:
    // The longest line kept; the rest of a longer line is dropped.
    static constexpr int kMaxZeilenLaenge = 2047;

    PrintSkriptFile_klasse();
    ~PrintSkriptFile_klasse() override;

    // Clears the current line, sets the line number to 0 and opens the named file as text
    // ("rt" whatever mode is given). The result of File_klasse::Oeffnen.
    int Oeffnen(const char* modus = nullptr) override;
    int Schliessen() override;

    using File_klasse::ZeileLesen;
    // With `zeilenNummer` 0 or more that line becomes the current line number first; -1 reads
    // on. Reads the line at the current number, advances the number, keeps the line (comment
    // cut, trimmed) as the current line and copies it into `text` when given. 0 when a line was
    // read, -1 at the end of the script or when no file is open.
    int ZeileLesen(String_class* text, int zeilenNummer);

    int& ZeilenNummer() { return zeilenNummer_; }
    const String_class& AktuelleZeile() const { return zeile_; }
    // True when the current line is empty (a blank line too: the end of a script is told by
    // ZeileLesen's result).
    bool DateiEnde() const { return zeile_.empty(); }

    // Looks for `key` (upper-cased in place) among the tokens of the current line. True and the
    // value of the last matching token in `wert`; false and an empty `wert` when none matches.
    bool WertSuchen(String_class& key, String_class& wert) const;

    // The type code of an output-object name ("NUMABS" 1 ... "LINE_HOR" 44). False and 0 for a
    // name not in the table.
    static bool ObjektTypErmitteln(String_class name, int& typ);

    // A keyword value as a number: leading white space skipped, one sign, decimal digits up to
    // the first other character; 0 when there are none. Values beyond the 32-bit range stop at
    // its limits.
    static int32_t Zahl(const String_class& wert);

private:
    String_class zeile_;
    int zeilenNummer_ = 0;
    // Where the line after the last one read starts in the text cache (sequential reading).
    int nachsteZeile_ = -1;
    int64_t nachsterAnfang_ = 0;
};
