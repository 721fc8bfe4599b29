#pragma once
// The hand-over of a patient's master data to the perimeter software of the workstation and
// the start of that software.
//
// The master data go as GDT record 6301 into "SORNSORN.GDT" of the exchange folder's
// "Gdt2Perimeter" folder. The software is started by a start script of the installation,
// chosen by the perimeter of the option "GDT Export": "StartPerimeter_Oculus.sh" (with the
// program word TWIN, CENTER, SERIE_3, EASY or SMARTFIELD), "StartPerimeter_Eyesuite.sh" or
// "StartPerimeter_Optopol.sh". The scripts are looked up in the program folder only, never in
// the exchange folder that every user can write; a script that others can write or that
// belongs to someone else than the user or root is refused. It is started with its argument
// list, without a shell. GUI thread only.
#include <string>

#include "core/Datum.h"
#include "core/StringClass.h"

// The start script and program word of a perimeter type; an empty script for a type that
// starts nothing. `anzeige` is the type named in the notice.
struct PerimeterStarter {
    std::string skript;
    std::string wort;
    int anzeige = 4;
};
PerimeterStarter PerimeterStarterZuTyp(int instrumentType);

// Writes "SORNSORN.GDT" anew; 1 written, 0 not (a blank name: warning "No patient selected").
int GdtStammdatenSchreiben(String_class name, String_class vorname, String_class patientenId,
                           Datum_klasse geburtsdatum);
// Starts the script of the configured perimeter software; 1 started, 0 not.
int PerimeterSoftwareStarten();

// Where the start scripts are looked up; empty: the program folder (tests set a folder).
std::string& PerimeterSkriptOrdner();
