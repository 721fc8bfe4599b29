#pragma once
// The patient-data dialog (template 120): shows the patient and exam data of one exam, or the
// patient data of several, lets the user correct them, checks the entries and writes them back.
//
// Two modes:
// - database mode: the exams are the selection of the test list of the active database; on
//   apply the selected exams are deleted and the corrected blocks inserted again;
// - raw-block mode: the caller hands one raw exam block over with RohdatenSetzen before the
//   modal run; the corrections go into that block (the import asks this way for the patient of
//   an exam that arrived without a name).
//
// The modal run (DoModal) ends with 1 after a successful apply, 3 when the dialog could not be
// initialised and 2 when the user cancelled. The Enter key only beeps; the dialog is applied
// through the apply button only.
//
// While a DialogScript is installed (tests) DoModal records the dialog (kind Choice, text id
// 120), calls SkriptEingaben (the test's typing) and takes its answers from the script: 4100
// presses the apply button (a failed apply takes the next answer), anything else cancels.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/StringClass.h"
#include "core/Table.h"
#include "ui/CommonWindow.h"
#include "visualfield/RawExam.h"

class Button_class;
class Datenbank_klasse;
class QLineEdit;
class TestlisteListbox_klasse;
class VelmorinDatenbank_klasse;
namespace Ui {
class PatientDataDialog;
}

class PatientenDatenDialog_class : public QDialog {
public:
    enum : int { kVorlage = 120, kAnwenden = 4100, kHinweis = 4101, kAbgebrochen = 2, kNichtBereit = 3 };

    explicit PatientenDatenDialog_class(QWidget* parent);
    ~PatientenDatenDialog_class() override;

    // The dialog's own preparation inside the modal run: 0 when it may be shown.
    virtual int16_t Initialisieren() { return 0; }
    // The apply button's work: non-zero ends the dialog with 1.
    virtual int32_t DatenAendern() { return 1; }

    int DoModal();

    // The control of that id, or null.
    QWidget* Element(int id) const;
    // The text of an edit field; empty for any other id.
    String_class FeldText(int id) const;
    void FeldSetzen(int id, const String_class& text);

    // The index of the checked button of the eye group (0, 1, 2), -1 for none.
    int32_t Auge = -1;

    // Scripted runs only: called before every answer is taken.
    static std::function<void(PatientenDatenDialog_class&)> SkriptEingaben;

protected:
    // Transfers `Auge` to the radio buttons (`zuDenElementen`) or back.
    void DatenAustausch(bool zuDenElementen);
    void keyPressEvent(QKeyEvent* ereignis) override;
    void reject() override;
    Button_class* AnwendenKnopf() const;

private:
    // The opening steps; false when the dialog is not to be shown.
    bool OnInitDialog();
    // The click of the apply button: true when the dialog ended.
    bool Anwenden();

    std::unique_ptr<Ui::PatientDataDialog> ui_;
};

class PatientenDatenDialog_klasse : public PatientenDatenDialog_class, public CommonWindow_class {
public:
    PatientenDatenDialog_klasse(int32_t anzahl, QWidget* parent);
    ~PatientenDatenDialog_klasse() override;

    // 0 when the change is refused (link mode and more than one exam), else 1.
    int32_t AenderungPruefen(Datenbank_klasse* datenbank, int32_t anzahl);
    // Takes a 15328-byte block (kept by the caller while the dialog lives); always 0.
    int32_t RohdatenSetzen(uint8_t* block);

    int16_t Initialisieren() override;
    int32_t DatenAendern() override;

    TestlisteListbox_klasse* Listbox = nullptr;
    std::vector<uint8_t> Puffer;  // Anzahl blocks read from the database
    uint8_t* FremderBlock = nullptr;
    GFRohdaten_klasse Rohdaten;
    Table_class* Auswahl = nullptr;
    Datenbank_klasse* Datenbank = nullptr;
    int32_t Anzahl = 0;
    int32_t PatientGesperrt = 0;
    int32_t Initialisiert = 0;

private:
    VelmorinDatenbank_klasse* Produktdatenbank() const;
    void DatenAnzeigen(GFRohdaten_klasse& exam);
    int DatenPruefen(GFRohdaten_klasse& exam);
    int EingabenLesen(GFRohdaten_klasse& eingaben);
    void EingabefehlerMelden(int textId, const String_class& wert);
    int32_t DatenbankAendern();
    // True while the database of the dialog is open and its window is not closing.
    bool NochOffen() const;
    int32_t RohdatenObjektAendern();
    void UntersuchungFelderFreigeben(int frei);
    void PatientFelderFreigeben(int frei);
    void AugeSetzen(int32_t code);
    int32_t AugeLesen();
    // The exam fields of the entries into an exam (both structured); `programmcode` also takes
    // the program code (asking first).
    void UntersuchungUebernehmen(GFRohdaten_klasse& eingaben, GFRohdaten_klasse& exam, bool programmcode);
    void PatientUebernehmen(GFRohdaten_klasse& eingaben, GFRohdaten_klasse& exam);
};
