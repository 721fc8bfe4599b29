#pragma once
// The sort order of a directory (formats/PhdFile.h): the sort modes, their key sequences and the
// work record of a whole-directory sort.
//
// Sort modes (header byte 6) and the keys compared in turn; key 3 ends the comparison:
//   0 by patient:                 name, birth date, exam date and time, eye
//   1 by exam date, oldest first: exam date and time, eye, name, birth date
//   2 by exam date, newest first: exam date and time descending, eye, name, birth date
//   5 by birth date:              birth date, name, exam date and time, eye
//   6 by instrument and program:  instrument key word, program text, stimulus colour, stimulus
//                                 size, name, eye, exam date and time
//   3, 4 and any other value:     no order (all entries compare equal)
//
// Names compare phonetically: upper case with umlauts spelled out, only letters and digits,
// both cut to the shorter one (so SMITH and SMITHSON are equal on the name and ordered by the
// following keys). The eye puts both eyes first, then right, left, none. Instruments compare by
// their key words ("HFA1" < "Octo123" < "Octopus"), not by their codes.
#include <cstdint>

#include "core/StringClass.h"

namespace phdsort {

// Key codes.
enum : int {
    kName = 0,
    kDatumAuf = 1,
    kDatumAb = 2,
    kEnde = 3,
    kAuge = 4,
    kGeburt = 5,
    kGeraet = 6,
    kProgramm = 7,
    kFarbe = 8,
    kGroesse = 9,
};

// The mode and the six further key codes of a sort mode (3 and 4 and unknown modes: kEnde).
void SchluesselSetzen(int sortModus, int& modus, int schluessel[6]);

}  // namespace phdsort

// One exam of a whole-directory sort, filled from its exam record by the exam file
// (PHF_File_klasse::SortierEintragFuellen).
struct SortierEintrag {
    int Nummer = -1;    // exam record number
    String_class Name;  // at most 23 characters, code page 1252
    int16_t GeburtTag = 0;
    int16_t GeburtMonat = 0;
    int16_t GeburtJahr = 0;
    int16_t Auge = 0;
    int16_t Tag = 0;
    int16_t Monat = 0;
    int16_t Jahr = 0;
    int16_t Stunde = 0;
    int16_t Minute = 0;
    int16_t Sekunde = 0;
    int16_t Geraetetyp = 0;
    int16_t PunktAnzahl = 0;
    int ProgrammCode = 0;
    String_class Programm;  // the test-area name; the directory keeps its first 18 characters
    uint8_t StimulusGroesse = 0;
    uint8_t StimulusFarbe = 0;
    int SortModus = 3;
    int Schluessel[6] = {3, 3, 3, 3, 3, 3};
    // Filled by the exam file, not used by the sort.
    int BereichsArt = 0;
    int UntersuchungsTyp = 0;
    float StimulusDauer = 0.0f;
};

// The comparison of the sort: <0 when the first item comes first. The key codes are taken from
// the second item.
int SortierEintragVergleichen(const SortierEintrag* const* a, const SortierEintrag* const* b);
