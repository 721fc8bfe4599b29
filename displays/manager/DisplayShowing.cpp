// The window side of the display manager: the four containers, showing, hiding, placing and
// closing them, and writing changed exam marks back to the database.
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QPointer>
#include <QWidget>

#include "core/OptionsRecord.h"
#include "displays/manager/DisplayContainer.h"
#include "displays/manager/DisplayManager.h"
#include "ui/MessageDialog.h"
#include "ui/WindowCall.h"
#include "ui/WindowSupport.h"

namespace {
constexpr const char* kQuelle = "DispMgr";
constexpr int kMarkeGeaendert = 178;  // int16, non-zero when a display changed the exam's mark
constexpr int kTextSchreibgeschuetzt = 607;
constexpr int kTextMarkenSpeichern = 594;
constexpr int kArten[4] = {151, 152, 153, 154};

// Runs a container operation; whatever it throws is swallowed.
template <class F>
void Geschuetzt(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}
}  // namespace

DisplayManager_klasse::DisplayManager_klasse(Datenbank_klasse* datenbank, const OptionsRecord* optionen)
    : DisplayManager_klasse(optionen)
{
    datenbank_ = datenbank;
    for (int i = 0; i < 4; ++i)
        container_[i] = new DisplayContainer_klasse(kArten[i]);
    versteckenNachId_ = [this](int id) { DisplayVersteckenNachId(id); };
}

QWidget* DisplayManager_klasse::Container(int art)
{
    switch (art) {
        case 0:
            return container_[0].data();
        case 1:
            return container_[1].data();
        case 2:
            return container_[3].data();
        case 3:
            return container_[2].data();
        default:
            return nullptr;
    }
}

void DisplayManager_klasse::DisplayAktivieren(int displayId, int nachVorne)
{
    if (anzahl_ <= 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DisplayContainer_klasse* container = nullptr;
    switch (displayId) {
        case kSerie:
            container = container_[0].data();
            break;
        case kEinzel:
        case kRechtsLinks:
        case kTrend: {
            const int eigener = displayId == kEinzel ? 1 : (displayId == kRechtsLinks ? 2 : 3);
            for (int i = 1; i < 4; ++i)
                if (i != eigener && container_[i])
                    Geschuetzt([&] { container_[i]->Hide(); });
            container = container_[eigener].data();
            break;
        }
        default:
            MessageDialog_class::Warning(0, "The IDD got lost", 0, "", 0, 0);
            break;
    }
    if (container && blockGebaut_) {
        const int index =
            displayId == kSerie ? 0 : (displayId == kEinzel ? 1 : (displayId == kRechtsLinks ? 2 : 3));
        container->TitelText()->assign(titel_[index]);
        // The display is held by the window of its database: a call of the display is a call of
        // that window too, which therefore never goes while the display waits in a dialog.
        if (datenbank_)
            WindowCall_class::BesitzerSetzen(container, datenbank_->Rahmen);
        // Building the display may bring up a notice (a missing module, perimeters mixed in a
        // trend): a call of the display, which a close meanwhile waits for; the display is then
        // not shown.
        const WindowCall_class aufruf(container);
        if (container->Initialisieren(datenbank_) == 0 && aufruf.Besteht()) {
            // The block handed over: count n, then the n cells.
            std::vector<intptr_t> feld;
            feld.reserve(block_.size() + 1);
            feld.push_back(static_cast<intptr_t>(block_.size()));
            for (GFRohBlock* b : block_)
                feld.push_back(reinterpret_cast<intptr_t>(b));
            feldGezeigt_[index] = std::move(feld);
            container->SetData(0, feldGezeigt_[index].data());
            if (aufruf.Besteht())
                container->Show();
            else
                container = nullptr;
        } else if (!aufruf.Besteht()) {
            container = nullptr;
        } else {
            MessageDialog_class::Warning(0, "Der DisplayContainer wurde nicht initialisiert.", 0, "", 0, 0);
            container = nullptr;
        }
    }
    if (container && displayId == kSerie && richtung_ != 2)
        container->AusgabeRichtungSetzen(richtung_);
    if (container && nachVorne) {
        container->showNormal();
        container->raise();
        if (container->mdiArea())
            container->mdiArea()->setActiveSubWindow(container);
        else
            container->activateWindow();
    }
    QApplication::restoreOverrideCursor();
}

void DisplayManager_klasse::DisplayVerstecken(DisplayContainer_klasse* container)
{
    if (!container) {
        for (int i : {0, 1, 3, 2})
            if (container_[i])
                Geschuetzt([&] { container_[i]->Hide(); });
        return;
    }
    for (auto& c : container_)
        if (c && c == container)
            Geschuetzt([&] { c->Hide(); });
}

void DisplayManager_klasse::AuswahlLoslassen()
{
    if (auswahl_.GetCount() == 0 && zellenAnzahl_ == 0)
        return;
    MarkierungenSpeichern();
    DisplayVerstecken(nullptr);
    AuswahlLeeren();
    raster_.clear();
    zellenAnzahl_ = 0;
    anzahl_ = 0;
    linksAnzahl_ = -1;
    rechtsAnzahl_ = -1;
    BlockFreigeben();
}

void DisplayManager_klasse::DisplayVersteckenNachId(int displayId)
{
    switch (displayId) {
        case kSerie:
            DisplayVerstecken(container_[0]);
            break;
        case kEinzel:
            DisplayVerstecken(container_[1]);
            break;
        case kRechtsLinks:
            DisplayVerstecken(container_[2]);
            break;
        case kTrend:
            DisplayVerstecken(container_[3]);
            break;
        default:
            break;
    }
}

void DisplayManager_klasse::AlleDisplaysSchliessen()
{
    for (int i : {0, 3, 1, 2}) {
        if (!container_[i])
            continue;
        QPointer<DisplayContainer_klasse> c = container_[i];
        // A container whose display still runs a call (a print dialog, the zoom) goes once that
        // call has returned; it leaves the screen and the client area now.
        Geschuetzt([&] {
            c->hide();
            if (QMdiArea* bereich = c->mdiArea())
                bereich->removeSubWindow(c);
            WindowCall_class::Zerstoeren(c.data());
        });
    }
    for (auto& c : container_)
        c = nullptr;
}

void DisplayManager_klasse::SichtbareDisplaysAktualisieren(Table_class& zellen)
{
    int ergebnis = 1;
    if (container_[1] && container_[1]->isVisible()) {
        ergebnis = EinzelSelektionAufbauen(zellen);
        if (ergebnis == 1)
            DisplayAktivieren(kEinzel, 0);
    }
    if (container_[2] && container_[2]->isVisible()) {
        ergebnis = RechtsLinksSelektionAufbauen(zellen);
        if (ergebnis == 1)
            DisplayAktivieren(kRechtsLinks, 0);
    }
    if (container_[3] && container_[3]->isVisible()) {
        ergebnis = TrendSelektionAufbauen(zellen);
        if (ergebnis == 1)
            DisplayAktivieren(kTrend, 0);
    }
    if (ergebnis == 0)
        QApplication::beep();
}

void DisplayManager_klasse::DisplayContainerPressButton(QWidget* fenster, int knopfId)
{
    auto* container = dynamic_cast<DisplayContainer_klasse*>(fenster);
    if (!container)
        return;
    try {
        if (container->CheckToolBarButton(knopfId))
            container->SetToolBarButton(knopfId);
        else
            Velmorin_klasse::FehlerMelden(-1, "DisplayContainerPressButton", kQuelle, 1092);
    } catch (...) {
        Velmorin_klasse::FehlerMelden(-2, "DisplayContainerPressButton", kQuelle, 1095);
    }
}

int DisplayManager_klasse::IstDisplaySichtbar(DisplayContainer_klasse* container) const
{
    for (const auto& c : container_)
        if (c && c == container)
            return c->isVisible() ? 1 : 0;
    return 0;
}

DisplayContainer_klasse* DisplayManager_klasse::AktivenContainerFinden(
    DisplayContainer_klasse* container) const
{
    ContainerUmgebung* umgebung = ContainerUmgebung::Programm();
    if (!umgebung)
        return nullptr;
    if (container)
        return umgebung->IstAktivesKind(container) ? container : nullptr;
    DisplayContainer_klasse* aktiv = nullptr;
    for (int i : {0, 2, 1, 3})
        if (container_[i] && umgebung->IstAktivesKind(container_[i]))
            aktiv = container_[i];
    return aktiv;
}

int DisplayManager_klasse::SerieCursorSetzen(int zelle)
{
    if (!container_[0])
        return -1;
    return container_[0]->SetCursor(zelle) ? 0 : -1;
}

void DisplayManager_klasse::AusgabeRichtungSetzen()
{
    for (int i : {1, 2, 3, 0})
        if (container_[i])
            container_[i]->PositionEinstellen(richtung_, 0);
    for (int i : {1, 2, 3})
        if (container_[i] && container_[i]->isVisible())
            container_[i]->Show();
    if (container_[0] && container_[0]->isVisible())
        container_[0]->AusgabeRichtungSetzen(richtung_);
}

void DisplayManager_klasse::ContainerPlatzieren()
{
    for (int i : {0, 3, 1, 2})
        if (container_[i])
            container_[i]->PositionEinstellen(richtung_, 0);
}

int DisplayManager_klasse::MarkierungenSpeichern()
{
    if (!optionen_ || !optionen_->SaveExclusionPattern())
        return 1;
    const GFRohBlock* gemerkt = nullptr;
    for (int i = 0; i < zellenAnzahl_; ++i)
        if (const GFRohBlock* b = Zelle(i); b && rohblock::LiesI16(b->data(), kMarkeGeaendert) != 0)
            gemerkt = b;
    if (!gemerkt)
        return 1;
    const bool fragen = optionen_->ConfirmExclusionSaving() != 0;
    if (!datenbank_ || datenbank_->IstSchreibgeschuetzt()) {
        // The changed flags stay: a later save of a writable database still writes them.
        if (fragen)
            MessageDialog_class::Warning(kTextSchreibgeschuetzt, "", 0, "", 0, 0);
        return 0;
    }
    if (fragen) {
        String_class text;
        text.LoadText(kTextMarkenSpeichern);
        String_class name =
            rohblock::LiesText(gemerkt->data(), rohblock::kPatientName, rohblock::kPatientNameWidth);
        name.Trim();
        if (optionen_->NamesInCapitals())
            name.ToUpper(0);
        if (const std::size_t stelle = text.find("%1"); stelle != std::string::npos)
            text.replace(stelle, 2, name);
        if (MessageKleinerDialog_class::Question(0, text, 0, 0, 0, "") != 6) {
            // Declined: the changes are given up.
            for (int i = 0; i < zellenAnzahl_; ++i)
                if (GFRohBlock* b = Zelle(i))
                    rohblock::SchreibI16(b->data(), kMarkeGeaendert, 0);
            return 1;
        }
    }
    // The unchanged exams first: the database finds a record by patient, date and time, so a
    // second copy of an exam in the series must not write its old mark over the change.
    for (const bool geaendert : {false, true}) {
        for (int i = 0; i < zellenAnzahl_; ++i) {
            GFRohBlock* b = Zelle(i);
            if (!b || (rohblock::LiesI16(b->data(), kMarkeGeaendert) != 0) != geaendert)
                continue;
            const int16_t marke = rohblock::LiesI16(b->data(), rohblock::kExamFlag);
            // A flag goes only once its record was written.
            datenbank_->RecordMarkieren(b, marke);
            rohblock::SchreibI16(b->data(), kMarkeGeaendert, 0);
        }
    }
    return 1;
}
