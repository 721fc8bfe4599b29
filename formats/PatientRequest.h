#pragma once
// The patient that a practice program asks for: filled by the practice-software links from the
// command line or from a GDT request file, and written back with every exam they report.
#include <cstdint>

#include "core/Datum.h"
#include "core/StringClass.h"

struct PatientenAnfrage {
    PatientenAnfrage()
    {
        Geburtsdatum.Tag(1);
        Geburtsdatum.Monat(1);
        Geburtsdatum.Jahr(1870);
    }

    String_class Klient;           // the requesting practice program's id ("/CLIENT:", trimmed)
    String_class PatientenNummer;  // the practice program's patient number
    String_class Name;             // surname
    String_class Vorname;          // first name
    String_class Anzeigename;      // Name + ", " + Vorname (PatientAufbereiten)
    Datum_klasse Geburtsdatum;     // 01.01.1870 until a birth date is given
    int32_t Codepage = 0;          // the request's code page (GDT link only); 0 none given
};
