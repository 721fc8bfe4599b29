// Exam databases: the input holds a directory (".phd") and an exam file (".phf"): byte 0 picks
// the sort mode and the search texts, bytes 1 and 2 (low first) give the directory's length, the
// directory follows and the exam file is the rest. The pair is opened as the database document
// opens it (checked, and rebuilt when the directory cannot be trusted); then the entries are
// listed page by page, searched, selected, read with their exam records, some deleted, and the
// directory rebuilt as Repair does, written under a writer claim that always confirms.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/List.h"
#include "core/StringClass.h"
#include "formats/PairJournal.h"
#include "formats/PhdFile.h"
#include "formats/PhdList.h"
#include "formats/PhfFile.h"
#include "formats/PhfRecord.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/RawExam.h"

namespace {

// A list box that keeps its line buffer and selection in memory.
class List : public TestlisteListbox_klasse {
public:
    List() { info.ZeilenProSeite = 8; }
    ~List() override
    {
        while (void* value = lines.GetAnyEntry()) {
            lines.Remove(lines.CurrentKey);
            delete static_cast<String_class*>(value);
        }
    }
    Table_class& ZeilenPuffer() override { return lines; }
    ::ZeilenInfo& ZeilenInfo() override { return info; }
    int& PufferSeite() override { return page; }
    Table_class& Auswahl() override { return selection; }
    String_class AktuellerEintrag(int& line) override
    {
        line = current;
        auto* text = static_cast<String_class*>(lines.GetAt(current));
        return text ? *text : String_class();
    }
    int Selektieren(int line, int removeCurrent, int add) override
    {
        if (line < 0 || line >= info.Anzahl)
            return 0;
        if (removeCurrent)
            selection.Remove(current);
        if (add) {
            void* value = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
            selection.Add(line, value);
        }
        current = line;
        return 1;
    }

    Table_class lines;
    Table_class selection;
    ::ZeilenInfo info;
    int page = 0;
    int current = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    if (size < 3)
        return 0;
    const int mode = data[0] % 8;
    const std::size_t phdLength = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string phfPath = fuzzenv::WorkFolder() + "db.phf";
    const std::string phdPath = fuzzenv::WorkFolder() + "db.phd";
    fuzzenv::WriteFile(phdPath, data + 3, phdLength);
    fuzzenv::WriteFile(phfPath, data + 3 + phdLength, size - 3 - phdLength);
    paarjournal::SchreiberSetzen({phfPath, phdPath}, {"fuzz-claim", [] { return true; }});

    PHF_File_klasse phf(nullptr);
    PHD_File_klasse phd(nullptr);
    phf.DatenbankSetzen(&phd);
    phd.DatenbankSetzen(&phf);
    phf.Codepage() = 850;
    phd.Codepage() = 850;
    phf.NameSetzen(phfPath);
    phd.NameSetzen(phdPath);
    if (phf.Oeffnen(phfPath) != 0)
        return 0;
    const int opened = phd.Oeffnen(String_class());
    bool rebuild = opened == phd::kOeffnenFehlt || opened == phd::kOeffnenBeschaedigt;
    if (opened == 0) {
        const int check = phd.AnzahlPruefen();
        rebuild = check == -1 || check == -2;
    } else if (!rebuild) {
        return 0;
    }
    if (rebuild) {
        phd.Loeschen(0);
        if (phd.DirectorySortieren(mode, 0) != 0)
            return 0;
    }

    const int entries = std::min(phd.EintragAnzahl(), 48);
    for (int i = 0; i < entries; ++i) {
        String_class text;
        if (phd.EintragLesen(i) == 0)
            phd.EintragAlsText(text);
        if (phf.RecordLesen(i) == 0 && i < 4) {
            GFRohdaten_klasse exam;
            phf.Record().UmwandlungNachGfRohdaten(exam);
        }
    }

    List list;
    for (int page = 0; page < 3; ++page) {
        list.page = page;
        phd.ZeilenPufferLaden(list);
    }
    const char* searches[] = {"M", "SCHMIDT", "0", ">>>>"};
    phd.ZeileSuchenBinaer(searches[data[0] % 4]);
    phd.ZeileSuchenLinear(searches[(data[0] / 4) % 4], 0);
    phd.ZeilenSelektierenAlle(list);
    Table_class duplicates;
    phd.RecordsFiltern(duplicates);

    // A deletion of every third entry (their records emptied in the same change), then the
    // directory rebuilt as Repair rebuilds it, knowing which records the directory listed.
    Table_class deleted;
    for (int i = 0; i < entries; i += 3) {
        void* value = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
        deleted.Add(i, value);
    }
    phd.ExamsLoeschen(deleted);
    std::vector<bool> listed(static_cast<std::size_t>(std::max(phf.RecordAnzahl(), 0)), false);
    for (int i = 0; i < phd.EintragAnzahl(); ++i) {
        const int number = phd.NummerLesen(i);
        if (number >= 0 && number < static_cast<int>(listed.size()))
            listed[static_cast<std::size_t>(number)] = true;
    }
    phd.Loeschen(0);
    phd.VorherGelistetSetzen(listed);
    phd.DirectorySortieren((mode + 1) % 8, 0);
    return 0;
}
