#pragma once
// The display manager of one database: the exams selected in the test list, the series raster
// they are sorted into, and the block of exams each display kind shows.
//
// The series raster has one row per position in time and two columns: cell 2r is the left eye
// of row r, cell 2r + 1 the right eye; a left and a right exam of the same day share a row. An
// exam's raster cell index is also its position in the series display block and is written
// into the exam id word of its raw block, so the displays name exams by cell index.
//
// The selection builders cut from the raster the display block of one display kind: the whole
// raster (series), one cell (single), a left/right pair (OD/OS) or the comparable exams of one
// column (trend). Each builder finishes by writing the four container titles. Every cell read
// is bounded by the raster; cells beyond the cells in use are empty.
//
// The raw blocks belong to the database's selection; the manager reads them and writes the exam
// id word. GUI thread only.
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"
#include "database/Database.h"
#include "displays/manager/DisplayContainer.h"
#include "visualfield/RawBlock.h"

class OptionsRecord;

class DisplayManager_klasse : public Manager_klasse, public AnzeigeVerwaltung {
public:
    // Display ids.
    static constexpr int kSerie = 32832;
    static constexpr int kEinzel = 32835;
    static constexpr int kRechtsLinks = 32836;
    static constexpr int kTrend = 32837;
    // Container title index.
    enum Container { kSerieTitel = 0, kEinzelTitel = 1, kRechtsLinksTitel = 2, kTrendTitel = 3 };
    // The marker of the poor-trend-selection notice in the data folder.
    static constexpr const char* kTrendWarnungDatei = "TorvaleTrendselectWarning.dat";

    // `optionen` (not owned, may be null) gives the output direction and the date format.
    explicit DisplayManager_klasse(const OptionsRecord* optionen = nullptr);
    // The manager of a database: also creates the four containers (series, single, right/left,
    // trend), hidden. Deleting the manager destroys their windows.
    DisplayManager_klasse(Datenbank_klasse* datenbank, const OptionsRecord* optionen);
    ~DisplayManager_klasse() override;
    DisplayManager_klasse(const DisplayManager_klasse&) = delete;
    DisplayManager_klasse& operator=(const DisplayManager_klasse&) = delete;

    // Takes a selection: `auswahl` holds the count n, then n raw-block addresses. Null shows
    // message 55002 and returns 0, the previous selection untouched. Otherwise the raster is
    // built, *ersetzen cleared, the trend notice marker deleted; 1.
    int Initialisieren(const intptr_t* auswahl, int32_t* ersetzen);

    // --- Containers (DisplayShowing.cpp) ---------------------------------------------------
    DisplayContainer_klasse* SerieContainer() const { return container_[0].data(); }
    DisplayContainer_klasse* EinzelContainer() const { return container_[1].data(); }
    DisplayContainer_klasse* RechtsLinksContainer() const { return container_[2].data(); }
    DisplayContainer_klasse* TrendContainer() const { return container_[3].data(); }
    // 0 series, 1 single, 2 trend, 3 right/left.
    QWidget* Container(int art) override;
    // Shows the display of an id with the last display block; single, right/left and trend
    // exclude each other, the series stays. Nothing happens without a selection.
    void DisplayAktivieren(int displayId, int nachVorne);
    // Hides one container, or all four for null.
    void DisplayVerstecken(DisplayContainer_klasse* container);
    void DisplayVersteckenNachId(int displayId);
    void AlleDisplaysSchliessen();
    // Rebuilds and shows again the visible single, right/left and trend displays.
    void SichtbareDisplaysAktualisieren(Table_class& zellen);
    void DisplayContainerPressButton(QWidget* fenster, int knopfId);
    int IstDisplaySichtbar(DisplayContainer_klasse* container) const;
    // The container when the main window has it as its active child, else null; for null the
    // manager's container that is the active child (series, right/left, single, trend), null
    // when none is. Null without a main window.
    DisplayContainer_klasse* AktivenContainerFinden(DisplayContainer_klasse* container) const;
    int SerieCursorSetzen(int zelle);
    void AusgabeRichtungSetzen();
    // Writes the changed exam marks back; 0 only when the database is write-protected, which
    // keeps the changed flags for a later save.
    int MarkierungenSpeichern();
    // Before the database frees the exams of the selection: changed marks are saved, the displays
    // hidden and the selection, the raster and the display block given up.
    void AuswahlLoslassen() override;
    // Places the containers anew for the output direction (series, trend, single, right/left).
    void ContainerPlatzieren();

    // --- Raster and display blocks ---------------------------------------------------------
    // Fills the raster from the selection table; the raster cell count.
    int GFRohdatenInSerieRasterSortieren();
    int SerieSelektionAufbauen();
    int EinzelSelektionAufbauenAusListe();
    int EinzelSelektionAufbauen(Table_class& zellen);
    int RechtsLinksSelektionAufbauen(Table_class& zellen);
    int TrendSelektionAufbauen(Table_class& zellen);
    void ContainerTitelErstellen(const std::vector<GFRohBlock*>& block);

    // Program classes of the trend: equal non-zero classes are comparable.
    static int16_t ProgrammKlasse(int programm, int instrumentTyp);
    static int ProgrammeVergleichbar(int p1, int p2, int t1, int t2);

    // The raster cell (null when empty or outside the raster).
    GFRohBlock* Zelle(int index) const;
    int ZellenAnzahl() const { return zellenAnzahl_; }
    int AuswahlAnzahl() const { return anzahl_; }
    int LinksAnzahl() const { return linksAnzahl_; }
    int RechtsAnzahl() const { return rechtsAnzahl_; }
    // The display block of the last builder (empty when none was built).
    const std::vector<GFRohBlock*>& DisplayBlock() const { return block_; }
    bool HatDisplayBlock() const { return blockGebaut_; }
    const String_class& Titel(int container) const { return titel_[container]; }
    int32_t* AusgabeRichtung() { return &richtung_; }
    // Hides the container of a display id; the failed trend selection hides the trend display
    // through it. Installed by the owner of the containers.
    void VersteckenNachIdSetzen(std::function<void(int)> verstecken)
    {
        versteckenNachId_ = std::move(verstecken);
    }

private:
    void BlockFreigeben();
    void AuswahlLeeren();
    // The cell named by a cell table: the value of its first entry in iteration order.
    static bool ZelleAusTabelle(Table_class& zellen, int& zelle);
    void TrendFehlschlag(const GFRohBlock* anker);
    int DatumsFormat() const;

    Table_class auswahl_;
    int anzahl_ = 0;
    int zellenAnzahl_ = 0;
    std::vector<GFRohBlock*> raster_;
    std::vector<GFRohBlock*> block_;
    bool blockGebaut_ = false;
    int linksAnzahl_ = -1;
    int rechtsAnzahl_ = -1;
    int32_t rechtsLinksHinweis_ = 0;
    int32_t richtung_ = 2;
    const OptionsRecord* optionen_ = nullptr;
    std::array<String_class, 4> titel_;
    std::function<void(int)> versteckenNachId_;
    Datenbank_klasse* datenbank_ = nullptr;
    // Watched: the client area may destroy a container's window before the manager goes.
    std::array<QPointer<DisplayContainer_klasse>, 4> container_{};
    // The blocks handed to the containers (count, then cells); alive while they show them.
    std::array<std::vector<intptr_t>, 4> feldGezeigt_;
};
