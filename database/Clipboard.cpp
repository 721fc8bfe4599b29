/*
 * Moves exams between a database and the system clipboard as raw blocks of rohblock::kGroesse
 * bytes, joined without a header under one MIME type. Kopieren loads each selected entry alone,
 * appends the readable ones and checks that the clipboard took them. Einfuegen cuts the bytes at
 * the same block size and hands pointers to the blocks to the database. A block of all zeros
 * counts as no exam in both directions. The presence test goes by MIME type, not by the registered
 * format id.
 */
#include "database/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <vector>

#include "database/ProductDatabase.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawBlock.h"

ZwischenAblage_klasse* Zwischenablage = nullptr;

namespace {
constexpr int kErstesRegistriertesFormat = 0xC000;
constexpr int kAnzeigeDauer = 5;

QClipboard* Ablage()
{
    // Qt offers a clipboard only with a QGuiApplication; without one callers get null and must
    // test for it.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}

std::vector<std::string>& RegistrierteNamen()
{
    // The list only grows, so an id made from a name's position stays valid for the whole run.
    static std::vector<std::string> namen;
    return namen;
}

bool GanzLeer(const uint8_t* block)
{
    return std::all_of(block, block + rohblock::kGroesse, [](uint8_t b) { return b == 0; });
}

// The exams of these directory entries as lines of their directory (at most kZeilen; the rest
// counted), for a message.
std::string Benennen(Datenbank_klasse* datenbank, const std::vector<int32_t>& eintraege)
{
    constexpr std::size_t kZeilen = 20;
    auto* velmorin = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank);
    std::string text;
    for (std::size_t i = 0; i < eintraege.size() && i < kZeilen; ++i) {
        String_class zeile;
        if (velmorin && velmorin->PhdDatei.EintragLesen(eintraege[i]) == 0)
            velmorin->PhdDatei.EintragAlsText(zeile);
        std::string eine = zeile.empty() ? "Record " + std::to_string(eintraege[i]) : std::string(zeile);
        std::replace(eine.begin(), eine.end(), '\t', ' ');
        text += "\n" + eine;
    }
    // With 23 entries, 20 lines are followed by "... (3)".
    if (eintraege.size() > kZeilen)
        text += "\n... (" + std::to_string(eintraege.size() - kZeilen) + ")";
    return text;
}
}  // namespace

int ZwischenAblage_klasse::FormatRegistrieren(const char* name)
{
    auto& namen = RegistrierteNamen();
    const auto it = std::find(namen.begin(), namen.end(), name);
    if (it != namen.end())
        return kErstesRegistriertesFormat + static_cast<int>(it - namen.begin());
    namen.emplace_back(name);
    return kErstesRegistriertesFormat + static_cast<int>(namen.size()) - 1;
}

ZwischenAblage_klasse::ZwischenAblage_klasse()
{
    FormatEintragen(FormatRegistrieren(kFormatName), kFormatName);
    FormatEintragen(kBitmapFormat, kBitmapFormatName);
}

ZwischenAblage_klasse::~ZwischenAblage_klasse()
{
    // The table holds plain void pointers to strings it owns, so each string is deleted before
    // RemoveAll drops the last pointers to them.
    Table_class::Pos pos = Formatliste.GetStartPosition();
    while (pos) {
        int32_t id = 0;
        void* name = nullptr;
        Formatliste.GetNextAssoc(pos, id, name);
        delete static_cast<String_class*>(name);
    }
    Formatliste.RemoveAll();
    if (Zwischenablage == this)
        Zwischenablage = nullptr;
}

void ZwischenAblage_klasse::FormatEintragen(int id, const char* name)
{
    auto* text = new String_class(name);
    void* wert = text;
    if (!Formatliste.Add(id, wert))
        delete text;  // an id already present is not entered twice
}

int ZwischenAblage_klasse::Leeren()
{
    QClipboard* ablage = Ablage();
    if (!ablage)
        return 0;
    ablage->clear();
    return 1;
}

int ZwischenAblage_klasse::FormatVorhanden()
{
    FormatRegistrieren(kFormatName);
    QClipboard* ablage = Ablage();
    const QMimeData* daten = ablage ? ablage->mimeData() : nullptr;
    return daten && daten->hasFormat(kMimeTyp) ? 1 : 0;
}

int ZwischenAblage_klasse::Kopieren(Table_class* auswahl, Datenbank_klasse* datenbank,
                                    std::vector<int32_t>* ungelesen)
{
    QClipboard* ablage = Ablage();
    // Cleared before the arguments are tested, so a copy that fails early leaves no earlier exams
    // behind to be pasted by mistake.
    if (ablage)
        ablage->clear();
    if (!auswahl || !datenbank || auswahl->GetCount() < 1)
        return 0;
    FormatRegistrieren(kFormatName);
    // Each exam alone: one that cannot be read is known by its entry and stays out.
    QByteArray block;
    std::vector<int32_t> gelesen;
    std::vector<int32_t> nichtGelesen;
    std::vector<uint8_t> exam(rohblock::kGroesse);
    auswahl->ForEach([&](int32_t eintrag, void*) {
        Table_class eins;
        void* wert = reinterpret_cast<void*>(intptr_t{-1});
        eins.Add(eintrag, wert);
        // The buffer is reused; without zeroing, bytes of the previous exam could pass the
        // GanzLeer test for this one.
        std::fill(exam.begin(), exam.end(), uint8_t{0});
        if (datenbank->RohdatenLaden(&eins, exam.data()) == 1 && !GanzLeer(exam.data())) {
            block.append(reinterpret_cast<const char*>(exam.data()), rohblock::kGroesse);
            gelesen.push_back(eintrag);
        } else {
            nichtGelesen.push_back(eintrag);
        }
    });
    // Replaces the caller's list, with an empty one when everything was read; the early return
    // above leaves it untouched.
    if (ungelesen)
        *ungelesen = nichtGelesen;
    if (!nichtGelesen.empty())
        MessageKleinerDialog_class::Warning(kNichtGelesenText, Benennen(datenbank, nichtGelesen), 0, "", 0,
                                            0);
    if (gelesen.empty())
        return 0;
    if (ablage) {
        auto* daten = new QMimeData;
        daten->setData(kMimeTyp, block);
        // The clipboard takes ownership of `daten`, so it is not deleted here.
        ablage->setMimeData(daten);
    }
    // Read back because setMimeData reports no failure; 1 is returned only when the format is
    // found there.
    const QMimeData* genommen = ablage ? ablage->mimeData() : nullptr;
    if (!genommen || !genommen->hasFormat(kMimeTyp)) {
        MessageKleinerDialog_class::Warning(kNichtUebernommenText, "\n" + Benennen(datenbank, gelesen), 0, "",
                                            0, 0);
        return 0;
    }
    return 1;
}

int ZwischenAblage_klasse::Einfuegen(Datenbank_klasse* datenbank)
{
    QClipboard* ablage = Ablage();
    const QMimeData* daten = ablage ? ablage->mimeData() : nullptr;
    if (!daten || !daten->hasFormat(kMimeTyp)) {
        MessageKleinerDialog_class::InformationTimed(0, "No Clipboard handle found", kAnzeigeDauer, 1, 0, "");
        return -1;
    }
    // A copy of our own: the clipboard's data may change while the database works.
    QByteArray inhalt = daten->data(kMimeTyp);
    // Whole blocks only: the division drops leftover bytes at the end.
    const qsizetype anzahl = inhalt.size() / rohblock::kGroesse;
    Table_class bloecke;
    for (qsizetype i = 0; i < anzahl; ++i) {
        // The pointers lead into `inhalt`, which must stay alive and unchanged in size until
        // RohdatenEinfuegen returns.
        auto* block = reinterpret_cast<uint8_t*>(inhalt.data()) + i * rohblock::kGroesse;
        if (GanzLeer(block))
            continue;
        void* wert = block;
        // The key is the block's position in the data, so with block 1 empty the keys are 0 and 2.
        bloecke.Add(static_cast<int32_t>(i), wert);
    }
    int ergebnis = 0;
    // The cast also yields null for a null `datenbank`, so the call below needs no test of its
    // own.
    if (dynamic_cast<VelmorinDatenbank_klasse*>(datenbank) && !bloecke.IsEmpty())
        ergebnis = datenbank->RohdatenEinfuegen(&bloecke, 1, 1, 0);
    // A negative result of the database becomes 0, which keeps -1 for a clipboard without exam
    // data.
    return ergebnis < 1 ? 0 : ergebnis;
}
