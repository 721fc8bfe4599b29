/*
 * Shows the options in a sheet of three tabbed pages with OK, Cancel, Apply and Help buttons. A
 * page is filled when it first comes to the front, and checking, saving and cancelling leave out
 * pages that were not filled. A page reports a change to the sheet, which asks its pages for their
 * state and enables or greys Apply. OK and Apply take the same path, checking the filled pages
 * before the first one is saved. The sheet ends once, by OK or Cancel, and an installed dialog
 * script can drive it without the modal loop.
 */
#include "shell/OptionsSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/OptionsRecord.h"
#include "core/StringClass.h"
#include "database/RunModes.h"
#include "shell/GeneralPage.h"
#include "shell/PerimeterPage.h"
#include "shell/SpecialPage.h"
#include "ui/Application.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/TooltipDelay.h"

namespace {
constexpr int kOkText = 64990;
constexpr int kAbbrechenText = 64991;
constexpr int kUebernehmenText = 64992;
constexpr int kHilfeText = 64993;
constexpr int kOrdnerZuLangText = 55240;
constexpr int kOrdnerAbgeschnittenText = 55241;

QString Text(int id)
{
    String_class text;
    text.LoadText(id);
    return WindowText(text);
}

// The language text with %1, %2 and %3 replaced.
String_class Einsetzen(int id, const std::vector<String_class>& werte)
{
    // The markers count from 1 while the values count from 0, so werte[0] replaces %1. With the
    // values "Export" and "80", a text "%1: at most %2" becomes "Export: at most 80".
    String_class text;
    text.LoadText(id);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        const std::string marke = "%" + std::to_string(i + 1);
        // The search goes on behind the inserted value. A value that contains its own marker, such
        // as a folder named "%1", would otherwise be replaced again without end.
        for (std::size_t at = text.find(marke); at != std::string::npos;
             at = text.find(marke, at + werte[i].size()))
            text.replace(at, marke.size(), werte[i]);
    }
    return text;
}

// The name of a field: its label without the closing colon.
String_class FeldName(int feldTextId)
{
    String_class name;
    name.LoadText(feldTextId);
    // Colons and blanks are taken off the end in any mix, so "Folder : " becomes "Folder". The
    // empty check comes first because back() needs at least one character.
    while (!name.empty() && (name.back() == ':' || name.back() == ' '))
        name.pop_back();
    return name;
}
}  // namespace

// --- Pages ------------------------------------------------------------------------------------

OptionenSeite_class::OptionenSeite_class(OptionenDialog_class* blatt, int hilfeId, int titelId)
    : blatt_(blatt), hilfeId_(hilfeId), titelId_(titelId)
{
}

void OptionenSeite_class::ErstesZeigen()
{
    if (initialisiert_)
        return;
    // Set before the page is filled, so that a further call made while Initialisieren runs returns
    // at once. The sheet also reads this flag to decide whether the page takes part in check, save
    // and cancel.
    initialisiert_ = true;
    setProperty(DialogHelp_class::kContextHelpProperty, hilfeId_);
    Initialisieren();
}

void OptionenSeite_class::OnApply()
{
    Speichern();
    // Comes after the saving and makes the sheet work out its Apply button anew, which greys once
    // no other page is modified.
    SetModified(false);
}

void OptionenSeite_class::OnCancel()
{
    Abbrechen();
}

void OptionenSeite_class::SetModified(bool modified)
{
    // Stored before the sheet is told, because ModifiedGeaendert reads the state back through
    // Modified().
    modified_ = modified;
    if (blatt_)
        blatt_->ModifiedGeaendert();
}

QWidget* OptionenSeite_class::Element(int controlId) const
{
    // Controls are found by their dynamic property "controlId", at any depth below the page. A
    // widget without that property reads as 0, so 0 does not serve as a control id. The callers
    // here accept a null result and then do nothing.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property("controlId").toInt() == controlId)
            return w;
    return nullptr;
}

void OptionenSeite_class::TippSetzen(int controlId, int textId)
{
    if (QWidget* w = Element(controlId)) {
        w->setToolTip(Text(textId));
        // Qt does not take ownership of a style set on a widget, so the style must live at least
        // as long as the control.
        w->setStyle(KurzerTippStil());
    }
}

void OptionenSeite_class::Freigeben(int controlId, bool an)
{
    if (QWidget* w = Element(controlId))
        w->setEnabled(an);
}

bool OptionenSeite_class::Markiert(int controlId) const
{
    // A control that is missing counts as not checked.
    auto* knopf = Element<QAbstractButton>(controlId);
    return knopf && knopf->isChecked();
}

void OptionenSeite_class::Markieren(int controlId, bool an)
{
    if (auto* knopf = Element<QAbstractButton>(controlId))
        knopf->setChecked(an);
}

Optionen_klasse& OptionenSeite_class::Optionen() const
{
    // The program's own options come first on each call, so the substitute below is no longer used
    // once they exist.
    if (Optionen_klasse* programm = Laufmodi::Programm().Optionen)
        return *programm;
    // One substitute serves all pages. It is created and read at the first need and then kept, so
    // changes made through one page are seen by the others.
    static std::unique_ptr<Optionen_klasse> eigene;
    if (!eigene) {
        eigene = std::make_unique<Optionen_klasse>();
        eigene->Einlesen();
    }
    return *eigene;
}

bool OptionenSeite_class::OrdnerPasst(const String_class& ordner, int breite, int feldTextId, int melden)
{
    if (OptionsRecord::FolderFits(breite, ordner))
        return true;
    // With melden 0 the check is silent. The result is false either way, and the caller has to
    // refuse the folder itself.
    if (melden)
        MessageDialog_class::Warning(
            0,
            Einsetzen(kOrdnerZuLangText,
                      {FeldName(feldTextId), String_class(OptionsRecord::FolderLimit(breite)),
                       String_class(static_cast<int>(ordner.size()))}) +
                "\n\n>>     " + ordner + "     <<",
            0, "", 0, 0);
    return false;
}

void OptionenSeite_class::OrdnerAbgeschnittenMelden(const String_class& ordner, int breite, int feldTextId)
{
    MessageDialog_class::Warning(
        0,
        Einsetzen(kOrdnerAbgeschnittenText, {FeldName(feldTextId), String_class(breite)}) + "\n\n>>     " +
            ordner + "     <<",
        0, "", 0, 0);
}

// --- Sheet ------------------------------------------------------------------------------------

std::function<void(OptionenDialog_class&)> OptionenDialog_class::SkriptEingaben;

OptionenDialog_class::OptionenDialog_class(int captionId, QWidget* parent, int firstPage) : QDialog(parent)
{
    setWindowTitle(Text(captionId));
    setProperty(DialogHelp_class::kContextHelpProperty, kHilfeKontext);
    tabs_ = new QTabWidget(this);
    allgemein_ = new OptionenAllgemeinDialog_klasse(this);
    perimeter_ = new OptionenPerimeterDialog_klasse(this);
    spezial_ = new OptionenSpezialDialog_klasse(this);
    // The casts give the three different page types one common type, which the braced list needs.
    // The order here is the tab order and so the page index.
    for (OptionenSeite_class* seite :
         {static_cast<OptionenSeite_class*>(allgemein_), static_cast<OptionenSeite_class*>(perimeter_),
          static_cast<OptionenSeite_class*>(spezial_)})
        tabs_->addTab(seite, Text(seite->TitelId()));
    ok_ = new QPushButton(Text(kOkText), this);
    abbrechen_ = new QPushButton(Text(kAbbrechenText), this);
    uebernehmen_ = new QPushButton(Text(kUebernehmenText), this);
    hilfe_ = new QPushButton(Text(kHilfeText), this);
    ok_->setDefault(true);
    uebernehmen_->setEnabled(false);
    auto* knoepfe = new QHBoxLayout();
    knoepfe->addStretch(1);
    for (QPushButton* k : {ok_, abbrechen_, uebernehmen_, hilfe_})
        knoepfe->addWidget(k);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(knoepfe);
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    connect(abbrechen_, &QPushButton::clicked, this, [this] { Abbrechen(); });
    connect(uebernehmen_, &QPushButton::clicked, this, [this] { Uebernehmen(); });
    connect(hilfe_, &QPushButton::clicked, this, [this] { HilfeAnzeigen(); });
    // Connected after the tabs were added, so the change to page 0 that the first addTab causes
    // does not reach this handler.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (OptionenSeite_class* seite = Seite(index))
            seite->ErstesZeigen();
    });
    SeiteWaehlen(firstPage);
    // Needed for page 0: it is already the current tab, so selecting it sends no signal and it
    // would stay unfilled. For another first page the signal has already filled it, and this
    // second call returns at once.
    if (OptionenSeite_class* erste = Seite(firstPage))
        erste->ErstesZeigen();
}

OptionenDialog_class::~OptionenDialog_class() = default;

OptionenSeite_class* OptionenDialog_class::Seite(int index) const
{
    // Null for an index outside the tabs, such as the -1 that Qt gives for no current tab. The
    // callers therefore test the result.
    return dynamic_cast<OptionenSeite_class*>(tabs_->widget(index));
}

int OptionenDialog_class::AktiveSeite() const
{
    return tabs_->currentIndex();
}

void OptionenDialog_class::SeiteWaehlen(int index)
{
    tabs_->setCurrentIndex(index);
}

QPushButton* OptionenDialog_class::Knopf(int id) const
{
    switch (id) {
        case kOk:
            return ok_;
        case kAbbrechen:
            return abbrechen_;
        case kUebernehmen:
            return uebernehmen_;
        case kHilfe:
            return hilfe_;
        default:
            return nullptr;
    }
}

void OptionenDialog_class::ModifiedGeaendert()
{
    // Worked out from all pages rather than taken from the one that reported, so that saving one
    // page does not grey Apply while another still has changes.
    bool modified = false;
    for (int i = 0; i < tabs_->count(); ++i)
        if (OptionenSeite_class* seite = Seite(i))
            modified |= seite->Modified();
    uebernehmen_->setEnabled(modified);
}

bool OptionenDialog_class::Uebernehmen()
{
    // All checks run before anything is saved. If page 0 passes and page 2 refuses, nothing of
    // page 0 is stored either, and page 2 comes to the front for the correction.
    for (int i = 0; i < tabs_->count(); ++i)
        if (OptionenSeite_class* seite = Seite(i);
            seite && seite->Initialisiert() && !seite->EingabenPruefen()) {
            SeiteWaehlen(i);
            return false;
        }
    for (int i = 0; i < tabs_->count(); ++i)
        if (OptionenSeite_class* seite = Seite(i); seite && seite->Initialisiert())
            seite->OnApply();
    return true;
}

void OptionenDialog_class::Ok()
{
    // The flag is tested first, so a sheet that has already ended does not save a second time. A
    // refused entry leaves the sheet open.
    if (beendet_ || !Uebernehmen())
        return;
    beendet_ = true;
    done(kOk);
}

void OptionenDialog_class::Abbrechen()
{
    if (beendet_)
        return;
    // Pages never filled are left out, as Initialisieren has not run on them and they have nothing
    // to take back.
    for (int i = 0; i < tabs_->count(); ++i)
        if (OptionenSeite_class* seite = Seite(i); seite && seite->Initialisiert())
            seite->OnCancel();
    beendet_ = true;
    done(kAbbrechen);
}

// Qt calls this for the Escape key and for the window's close button. Going through Abbrechen lets
// the pages cancel too and ends the sheet with kAbbrechen instead of Qt's own code.
void OptionenDialog_class::reject()
{
    Abbrechen();
}

int OptionenDialog_class::HilfeKontext() const
{
    // Help follows the page in front, and the sheet's own topic serves when there is none.
    const OptionenSeite_class* seite = Seite(AktiveSeite());
    return seite ? seite->HilfeId() : kHilfeKontext;
}

void OptionenDialog_class::HilfeAnzeigen()
{
    if (Application_class* app = Application_class::Instance())
        app->HilfeAufrufen(nullptr, 1, HilfeKontext());
}

int OptionenDialog_class::DoModal()
{
    if (DialogScript* script = DialogScript::Installed()) {
        // The scripted inputs run before the answer is taken and may press OK or Cancel
        // themselves. The sheet has then ended, its result stands and no answer is taken from the
        // script.
        if (SkriptEingaben)
            SkriptEingaben(*this);
        if (beendet_)
            return result();
        DialogRequest anfrage;
        anfrage.kind = DialogRequest::Kind::Choice;
        anfrage.caption = TextOfWindow(windowTitle());
        if (AntwortPruefen(script->Take(anfrage, kAbbrechen, true), kAbbrechen) == kOk)
            Ok();
        // An entry refused on OK leaves the sheet open; the script has no more to give it.
        if (!beendet_)
            Abbrechen();
        return result();
    }
    return DialogAusfuehren(*this, kAbbrechen);
}

OptionenDialog_klasse::OptionenDialog_klasse()
    : OptionenDialog_class(kTitelText, nullptr, 0), CommonWindow_class(this)
{
}
