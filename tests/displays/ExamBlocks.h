/*
 * Turns short exam descriptions into raw blocks and lines their addresses up behind a count.
 * BlockAus zero-fills a block and writes each described value at its rohblock offset; Auswahl
 * calls it once per description and keeps the results. The address array only borrows the blocks,
 * so whatever Daten() hands out is valid only as long as the Auswahl lives.
 */
#pragma once
// Raw exam blocks made in the test, and a selection of them as the database hands it over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "visualfield/RawBlock.h"

struct Untersuchung {
    char auge = 'S';
    int tag = 1, monat = 3, jahr = 2020;
    int stunde = 10, minute = 0;
    std::string name = "Muster, Anna";
    int typ = 1;  // Octopus
    int programm = 32;
    int strategie = 3;
    int reiz = 3;
    int fixation = 15;
    int punkte = 59;
};

inline std::unique_ptr<GFRohBlock> BlockAus(const Untersuchung& u)
{
    auto b = std::make_unique<GFRohBlock>();
    // Whatever is not written below reads as zero, for example the parts of the exam time other
    // than hour and minute.
    b->fill(0);
    uint8_t* d = b->data();
    rohblock::SchreibI32(d, rohblock::kBlockSize, rohblock::kGroesse);
    rohblock::SchreibI32(d, rohblock::kHeadValue, rohblock::kKopfWert);
    rohblock::SchreibI32(d, rohblock::kRecordNumber, 777);
    rohblock::SchreibText(d, rohblock::kPatientName, rohblock::kPatientNameWidth, u.name);
    rohblock::SchreibDatum(d, rohblock::kBirthDate, {7, 3, 1950, 0});
    // The eye is stored as its character code in a 16-bit field, so the default 'S' goes in as 83.
    rohblock::SchreibI16(d, rohblock::kEye, static_cast<int16_t>(u.auge));
    rohblock::SchreibDatum(
        d, rohblock::kExamDate,
        {static_cast<int16_t>(u.tag), static_cast<int16_t>(u.monat), static_cast<int16_t>(u.jahr), 0});
    rohblock::SchreibI16(d, rohblock::kExamTime + rohblock::kTimeHour, static_cast<int16_t>(u.stunde));
    rohblock::SchreibI16(d, rohblock::kExamTime + rohblock::kTimeMinute, static_cast<int16_t>(u.minute));
    rohblock::SchreibI16(d, rohblock::kInstrumentType, static_cast<int16_t>(u.typ));
    rohblock::SchreibI32(d, rohblock::kProgramCode, u.programm);
    rohblock::SchreibText(d, rohblock::kProgramName, rohblock::kProgramNameWidth, "G1");
    rohblock::SchreibI16(d, rohblock::kStrategyKind, static_cast<int16_t>(u.strategie));
    rohblock::SchreibI16(d, rohblock::kStimulusSize, static_cast<int16_t>(u.reiz));
    rohblock::SchreibI16(d, rohblock::kStimulusColour, static_cast<int16_t>(u.fixation));
    // Only the count is written; no point data follow, so they stay zero.
    rohblock::SchreibI16(d, rohblock::kPointCount, static_cast<int16_t>(u.punkte));
    return b;
}

// The exams and the count-prefixed address array of a selection.
struct Auswahl {
    explicit Auswahl(const std::vector<Untersuchung>& liste)
    {
        // The count comes first, which puts exam i at feld[i + 1]: two exams give three entries,
        // an empty list the single entry 0.
        feld.push_back(static_cast<intptr_t>(liste.size()));
        for (const Untersuchung& u : liste) {
            bloecke.push_back(BlockAus(u));
            // The address stays valid while `bloecke` grows, because growing moves the owning
            // pointers and not the blocks.
            feld.push_back(reinterpret_cast<intptr_t>(bloecke.back().get()));
        }
    }
    const intptr_t* Daten() const { return feld.data(); }
    // The index is not checked and counts exams, without the leading count of `feld`.
    GFRohBlock* operator[](std::size_t i) const { return bloecke[i].get(); }
    std::vector<std::unique_ptr<GFRohBlock>> bloecke;
    std::vector<intptr_t> feld;
};
