#pragma once
// The target database of an import: the open product databases that can take exams are the
// candidates; with one the import takes it, with several it asks the user in a modal dialog that
// names the incoming exam and lists the candidates by their base paths. The user takes one for
// this import (button 6 or a double click), takes it and keeps it as the standing target of
// later imports (button 1045), or cancels (button 2). After a cancel or a standing-target answer
// the dialog stays silent for 10 seconds (every run meanwhile answers 2 at once), so that the
// import's next poll does not ask again at once.
//
// ZielDateiDialog_class is the dialog shell (icon, two text lines, the list and three buttons);
// ZielDateiDialog_klasse the target logic. The candidates and the silence timer are shared by
// the whole program. While a DialogScript is installed (tests) a run records the dialog (kind
// Choice, text id 109: the two lines and the list lines joined by line feeds) and takes the
// button from the script; a take answer then takes the list line from the next answer (-1 for
// none, which beeps and asks again). GUI thread only.
#include <QDialog>

#include "core/StringClass.h"
#include "core/Table.h"
#include "core/Velmorin.h"

class QLabel;
class QListWidget;
class QPushButton;
class Timer_class;
class VelmorinDatenbank_klasse;
class Datenbank_klasse;

class ZielDateiDialog_class : public QDialog {
public:
    enum : int { kUebernehmen = 6, kStandard = 1045, kAbbrechen = 2 };

    explicit ZielDateiDialog_class(QWidget* eltern = nullptr);
    ~ZielDateiDialog_class() override;

    // Runs the dialog modally unless AnzeigeUnterdruecken says no (then 2 at once); the
    // program's modal-message flag is set meanwhile; AnzeigeBeendet follows.
    virtual int DoModal();
    // Accepts the system icons 32513..32516; 1 taken, 0 refused (nothing changes).
    int SymbolSetzen(int id);
    int SymbolId() const { return symbolId_; }

    // Controls 1005 and 1006 (the third and fourth text).
    String_class Texte[4];

protected:
    virtual void InhaltAufbauen() = 0;
    virtual int AnzeigeUnterdruecken() = 0;
    virtual void AnzeigeBeendet() = 0;
    // A take answer of a button or the list: the dialog ends only when the logic says so.
    virtual void Auswaehlen(int knopf) = 0;
    // The text of the list's current line; empty when none.
    String_class AktuelleZeile() const;
    void ZeileHinzufuegen(const String_class& zeile);
    void reject() override;
    // True when the last run ended because a database it was about closed from outside.
    bool Verlassen() const { return verlassen_; }

    QListWidget* liste_ = nullptr;

private:
    // The script's run (tests).
    int SkriptLauf();

    int symbolId_ = 0;
    QLabel* symbol_ = nullptr;
    QLabel* zeilen_[2] = {};
    int skriptZeile_ = -1;
    bool imSkript_ = false;
    bool verlassen_ = false;
};

class ZielDateiDialog_klasse : public ZielDateiDialog_class, public VelmorinLink_klasse {
public:
    explicit ZielDateiDialog_klasse(QWidget* eltern = nullptr);
    ~ZielDateiDialog_klasse() override;

    // Builds the candidates from the open databases: every open, writable product database whose
    // files are open, numbered from 0; the last one is the chosen database afterwards. Their number.
    int ZieldatenbankenSammeln(const std::vector<Datenbank_klasse*>& offene);
    // Fills the two lines from the incoming exams (a table of raw exam blocks); the summary
    // line 1 + "  --  " + line 2 of the first exam.
    String_class Initialisieren(const Table_class& exams);
    VelmorinDatenbank_klasse* GewaehlteDatenbank() const { return gewaehlt_; }

    // The candidates of the last collection (key: number from 0).
    static Table_class& Zieldatenbanken();
    // The 10-second silence after a cancel or a standing-target answer.
    static Timer_class& AbfrageTimer();

    int SperreNachSchliessen = 1;

protected:
    void InhaltAufbauen() override;
    int AnzeigeUnterdruecken() override;
    void AnzeigeBeendet() override;
    void Auswaehlen(int knopf) override;

private:
    VelmorinDatenbank_klasse* gewaehlt_ = nullptr;
};
