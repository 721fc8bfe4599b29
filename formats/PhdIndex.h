#pragma once
// The look-up of the duplicate check (PHD_File_klasse::EintragSuchen): which entries of a
// directory could show an exam, found without reading every entry.
//
// An entry can show the exam only when its list line agrees with the exam's in the eye and the
// exam date, and the one exam time is a start of the other (ZeileSuchenFelder compares the
// reduced fields so). The index keeps the entries under their eye and date fields, as the line
// texts reduce them, and each entry's time field, so a look-up names only the entries of that
// eye and day. An entry whose name holds a control character could have its fields shifted in
// its line and is named by every look-up. The index does not rely on the directory's order.
//
// Entries are kept by their exam record numbers, which an insert does not move, with the place
// of each in the directory beside. The field texts depend on the program's date format, which
// the index notes when it is built. The directory file keeps the index up to date for its own
// inserts and drops it on every other change of its own; the index notes the file it was last
// brought up to date with (device, inode, length, change times), so a file replaced or written
// by another open, also while the directory was closed, is indexed anew. The caller still
// compares each entry it names whole, and drops the index when an entry is not where the index
// says.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringClass.h"

class PhdIndex_klasse {
public:
    static constexpr int kStempel = 5;

    // Takes the entries of the directory's bytes (header and whole entries) with the file's code
    // page and the program's date format of now. False, and no index, when two entries number
    // the same exam record (a directory to be repaired, not indexed).
    bool Aufbauen(const std::string& bytes, int codepage);
    void Verwerfen();
    bool Bereit() const { return bereit_; }
    // True when the stored name holds a control character: the entry's line could have its
    // fields shifted, so only the whole comparison can tell.
    static bool NameMitSteuerzeichen(const uint8_t* satz);
    // Built with this code page and the date format the program has now.
    bool Passt(int codepage) const;
    int Anzahl() const { return anzahl_; }

    // The entry with these stored bytes now stands at place i; the entries from i on moved one
    // place on. False (and the index dropped) when its record number is already listed.
    bool Einfuegen(int i, const uint8_t* satz);

    // The (record number, place) of every entry that could show an exam whose reduced fields
    // are these: `augeDatum` the eye and exam date joined by a tab, `zeit` the exam time.
    std::vector<std::pair<int, int>> Kandidaten(const std::string& augeDatum, const std::string& zeit) const;

    // Notes the file the index is now up to date with, and tells whether the file at the path
    // is still that file, unchanged.
    void StempelSetzen(const std::string& pfad);
    bool StempelGleich(const std::string& pfad) const;

private:
    // The entries of an eye and date as the stored bytes give them, and the number of the time
    // text of the stored bytes.
    std::vector<uint16_t>& Eimer(const uint8_t* satz);
    int Zeit(const uint8_t* satz);
    bool Aufnehmen(const uint8_t* satz, int i);

    bool bereit_ = false;
    int codepage_ = 0;
    int datumsformat_ = 0;
    int anzahl_ = 0;
    std::vector<int32_t> stelle_;  // by record number: place in the directory, -1 none
    std::vector<int32_t> zeit_;    // by record number: number of the time text
    std::unordered_map<std::string, std::vector<uint16_t>> eimer_;
    std::vector<uint16_t> immer_;  // entries whose names hold a control character
    std::unordered_map<uint32_t, std::vector<uint16_t>*> eimerVon_;  // stored eye and date bytes
    std::unordered_map<uint32_t, int> zeitVon_;                      // stored hour and minute
    std::vector<std::string> zeitTexte_;
    uint64_t stempel_[kStempel] = {};
};
