#pragma once
// The options sheet: one tabbed dialog with the general page (tab 0), the perimeter page (tab 1)
// and the special page (tab 2). The sheet holds no values: each page reads the options record
// the first time its tab is shown and writes its own fields back (and saves the record) on OK
// and Apply; a page never shown writes nothing. Cancel lets every shown page undo what it did
// at once (the perimeter page binds its ports again). Apply is enabled while a page is marked
// modified. GUI thread only.
//
// Under a scripted test run (ui/DialogScript.h) DoModal runs SkriptEingaben, which drives the
// sheet as a user would; when that leaves the sheet open, the script's answer ends it (1 OK,
// anything else Cancel).
#include <QDialog>
#include <QString>
#include <functional>

#include "core/StringClass.h"
#include "ui/CommonWindow.h"

class QPushButton;
class QTabWidget;
class OptionenDialog_class;
class OptionenAllgemeinDialog_klasse;
class OptionenPerimeterDialog_klasse;
class OptionenSpezialDialog_klasse;
class Optionen_klasse;

// What the three pages share: their place in the sheet, the first initialisation, the
// modified mark and the apply and cancel steps.
class OptionenSeite_class : public QWidget {
public:
    // `titelId` is the language text of the page's tab.
    OptionenSeite_class(OptionenDialog_class* blatt, int hilfeId, int titelId);

    // The platform's initialisation, once, when the tab is first shown: the form, the tool tips
    // and Laden.
    virtual void Initialisieren() = 0;
    virtual void Laden() {}
    virtual void Speichern() {}
    virtual void Abbrechen() {}

    // Before any page saves: false when an entry must be mended first (the page has said why);
    // then nothing is saved and the sheet stays open on the page.
    virtual bool EingabenPruefen() { return true; }

    // Apply: Speichern, then the page is unmodified. Cancel: Abbrechen.
    void OnApply();
    void OnCancel();
    void ErstesZeigen();
    bool Initialisiert() const { return initialisiert_; }
    void SetModified(bool modified = true);
    bool Modified() const { return modified_; }
    int HilfeId() const { return hilfeId_; }
    int TitelId() const { return titelId_; }
    OptionenDialog_class* Blatt() const { return blatt_; }

    // The control of the page's form with the id (dynamic property controlId); null when none.
    QWidget* Element(int controlId) const;
    template <class T>
    T* Element(int controlId) const
    {
        return qobject_cast<T*>(Element(controlId));
    }
    // The tool tip of a control: the language text of `textId`.
    void TippSetzen(int controlId, int textId);
    // Enables or greys a control.
    void Freigeben(int controlId, bool an);
    // Check boxes and radio buttons by id.
    bool Markiert(int controlId) const;
    void Markieren(int controlId, bool an);

    // The options the pages edit: the program's, or for a sheet run without them a record of
    // its own (read afresh).
    Optionen_klasse& Optionen() const;

    // A folder is never cut to fit its record field of `breite` bytes: one that does not fit is
    // refused with a warning naming the field (the label text `feldTextId`) and its limit.
    // `melden` 0 refuses without the warning.
    bool OrdnerPasst(const String_class& ordner, int breite, int feldTextId, int melden = 1);
    // A stored folder that fills its whole field was cut when it was saved: says so (it is not
    // used).
    void OrdnerAbgeschnittenMelden(const String_class& ordner, int breite, int feldTextId);

private:
    OptionenDialog_class* blatt_;
    int hilfeId_;
    int titelId_;
    bool initialisiert_ = false;
    bool modified_ = false;
};

class OptionenDialog_class : public QDialog {
public:
    // Buttons of the sheet.
    static constexpr int kOk = 1;
    static constexpr int kAbbrechen = 2;
    static constexpr int kHilfe = 9;
    static constexpr int kUebernehmen = 12321;
    static constexpr int kHilfeKontext = 131182;

    OptionenDialog_class(int captionId, QWidget* parent, int firstPage);
    ~OptionenDialog_class() override;

    // The modal run; the result is of no interest (the pages have saved what they changed).
    int DoModal();
    static std::function<void(OptionenDialog_class&)> SkriptEingaben;

    OptionenAllgemeinDialog_klasse& Allgemein() const { return *allgemein_; }
    OptionenPerimeterDialog_klasse& Perimeter() const { return *perimeter_; }
    OptionenSpezialDialog_klasse& Spezial() const { return *spezial_; }
    OptionenSeite_class* Seite(int index) const;
    // The tab in front; choosing one shows its page (first initialising it).
    int AktiveSeite() const;
    void SeiteWaehlen(int index);
    QPushButton* Knopf(int id) const;

    // The buttons: OK (apply, close), Apply, Cancel (and Esc, the close box), Help. Apply and
    // OK save nothing while a shown page refuses an entry (that page comes to the front).
    void Ok();
    bool Uebernehmen();
    void Abbrechen();
    void HilfeAnzeigen();
    // A page changed its modified mark: Apply follows.
    void ModifiedGeaendert();

    // Help context id of the sheet or, with a page in front, of that page.
    int HilfeKontext() const;

protected:
    void reject() override;

private:
    QTabWidget* tabs_ = nullptr;
    OptionenAllgemeinDialog_klasse* allgemein_ = nullptr;
    OptionenPerimeterDialog_klasse* perimeter_ = nullptr;
    OptionenSpezialDialog_klasse* spezial_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    QPushButton* uebernehmen_ = nullptr;
    QPushButton* hilfe_ = nullptr;
    bool beendet_ = false;
};

class OptionenDialog_klasse : public OptionenDialog_class, public CommonWindow_class {
public:
    static constexpr int kTitelText = 4412;
    OptionenDialog_klasse();
};
