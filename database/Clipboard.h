#pragma once
// The program's clipboard object (one, Zwischenablage, made by the application at start-up and
// deleted at its end): exams travel between databases and between two running programs in the
// private format "VELMORIN: VISUALFIELD 2.0".
//
// The private format's data is n x 15328 bytes: n raw exam blocks one after the other, without
// a header, each as the exam file delivers it (its 16-byte head included; the block-handle
// field means nothing outside the writing process). n is the size divided by 15328; a remainder
// is ignored. An all-zero block is skipped when pasting (this program never puts one there: an
// exam it cannot read stays out). On the desktop's clipboard the format travels as the MIME type kMimeTyp.
//
// Pictures of the displays go to the clipboard through the off-screen device, not through this
// class. GUI thread only.
#include <cstdint>
#include <vector>

#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"

class Datenbank_klasse;

class ZwischenAblage_klasse : public VelmorinLink_klasse {
public:
    static constexpr const char* kFormatName = "VELMORIN: VISUALFIELD 2.0";
    static constexpr const char* kBitmapFormatName = "WINDOWS: DEVICE INDEPENDENT BITMAP";
    static constexpr const char* kMimeTyp = "application/x-velmorin-visualfield-2.0";
    static constexpr int kBitmapFormat = 8;
    // Warning: the clipboard did not take the exams.
    static constexpr int kNichtUebernommenText = 55019;
    // Warning: these exams could not be read, were not put on the clipboard and stay.
    static constexpr int kNichtGelesenText = 55093;

    // Registers the private format and fills the format list.
    ZwischenAblage_klasse();
    ~ZwischenAblage_klasse() override;

    // The id of a clipboard format name for this process (the same name, the same id; ids of
    // registered names start at 0xC000).
    static int FormatRegistrieren(const char* name);

    // Empties the clipboard; nonzero when it was emptied.
    int Leeren();
    // Nonzero when the private format is on the clipboard.
    int FormatVorhanden();
    // Puts the exams of the selected directory entries (the keys of `auswahl`) on the clipboard
    // in the order the table enumerates them. The clipboard is emptied first. An exam that
    // cannot be read is not put there: a warning names it, and its key goes to `ungelesen`
    // (when given). 1 when the clipboard took the exams that could be read, else 0 (also for an
    // empty selection, or when none could be read); a clipboard that did not take them is
    // warned about, naming the exams.
    int Kopieren(Table_class* auswahl, Datenbank_klasse* datenbank,
                 std::vector<int32_t>* ungelesen = nullptr);
    // Inserts the exams on the clipboard into a product database: the number the database
    // reports, 0 when that is below 1 or the database takes no pastes, -1 when the clipboard holds
    // no exams of the private format.
    int Einfuegen(Datenbank_klasse* datenbank);

    // Clipboard format id -> owned format name (String_class*).
    Table_class Formatliste;

private:
    void FormatEintragen(int id, const char* name);
};

// The program's clipboard object; null before the start-up made it and after the exit.
extern ZwischenAblage_klasse* Zwischenablage;
