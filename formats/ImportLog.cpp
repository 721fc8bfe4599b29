/*
 * Keeps a log by its path instead of by an open file: creating the log stores the path, and each
 * later line opens that path, appends and closes again. An empty path is the sign that no log is
 * open. The static helpers build texts for the log's name and its head lines.
 */
#include "formats/ImportLog.h"

#include "core/Datum.h"
#include "core/File.h"
#include "core/Options.h"
#include "core/System.h"
#include "core/Zeit.h"

String_class& ImportFehlerText()
{
    static String_class text = "??";
    return text;
}

void ImportLog_klasse::Oeffnen(const String_class& pfad, std::initializer_list<String_class> kopfZeilen)
{
    // Cleared first and set only at the very end, so a log that cannot be opened here leaves no
    // path and Zeile drops its lines.
    pfad_.clear();
    File_klasse datei;
    datei.NameSetzen(pfad);
    if (datei.Oeffnen("w+t") != 0)
        return;
    datei.Schliessen();
    if (datei.Oeffnen("a+t") != 0)
        return;
    for (const String_class& zeile : kopfZeilen)
        datei.ZeileAnhaengen(zeile.c_str());
    datei.Schliessen();
    pfad_ = pfad;
}

void ImportLog_klasse::Zeile(const String_class& text)
{
    if (pfad_.empty())
        return;
    File_klasse datei;
    datei.NameSetzen(pfad_);
    if (datei.Oeffnen("a+t") != 0)
        return;
    datei.ZeileAnhaengen(text.c_str());
    datei.Schliessen();
}

String_class ImportLog_klasse::QuellTitel(const String_class& quelle)
{
    String_class titel = quelle.FileTitleOfPath();
    // Only one "^" goes: "^^a" becomes "^a".
    if (!titel.empty() && titel[0] == '^')
        titel.erase(0, 1);
    if (titel.size() > 255)
        titel.resize(255);
    return titel;
}

String_class ImportLog_klasse::DatumUndZeit()
{
    Datum_klasse heute;
    heute.Heute();
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    return heute.AlsText(ProgrammDatumsformat, 4, 0, 0, 1) + "  Time: " + jetzt.AlsText(1, ":");
}

String_class ImportLog_klasse::Sternzeile()
{
    return String_class(std::string(73, '*'));
}
