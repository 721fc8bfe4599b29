/*
 * Moves the special options between the stored record and the page's controls. Laden reads the
 * record and fills the controls, and Speichern tests the backup folder, writes the fields back and
 * announces a changed series orientation. The folder takes the most care: it can be edited only
 * while a receiver port is bound, and it is checked when the field is left, when the sheet checks
 * its input and when it is saved. While Laden runs, laedt_ keeps the handlers that test it from
 * treating filled-in values as the user's changes.
 */
#include "shell/SpecialPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "core/Options.h"
#include "core/System.h"
#include "shell/ReceiverAccess.h"
#include "shell/ShellHooks.h"
#include "ui/Application.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui_SpecialPage.h"

OptionenSpezialDialog_klasse::OptionenSpezialDialog_klasse(OptionenDialog_class* blatt)
    : OptionenSeite_class(blatt, kHilfeKontext, kTitelText)
{
    // The form object may go at the end of the constructor: the widgets belong to the page, and
    // later code finds them by id through Element.
    Ui::SpecialPage form;
    form.setupUi(this);
    // The texts before the sheet opens: the sheet takes the size the longest of them needs.
    ApplyFormTexts(this);
}

void OptionenSpezialDialog_klasse::Initialisieren()
{
    for (int id : {4421, 4422, 4423, 4424, 50150, 50151, 4217, 4218})  // text ids
        TippSetzen(id, id);
    for (int id : {50150, 50151})
        connect(Element<QRadioButton>(id), &QRadioButton::clicked, this, [this, id] {
            SerienausrichtungSetzen(id);
            if (!laedt_)
                SetModified();
        });
    connect(Element<QCheckBox>(4401), &QCheckBox::clicked, this, [this] {
        // 4402 refines 4401, so it can be changed only while 4401 is marked.
        Freigeben(4402, Markiert(4401));
        SetModified();
    });
    for (int id : {4402, 4403, 4217, 4218, 4222})
        connect(Element<QCheckBox>(id), &QCheckBox::clicked, this, [this] { SetModified(); });
    auto* ordner = Element<QLineEdit>(4219);
    connect(ordner, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(ordner, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus, which must not start a
        // folder test while the page is being filled.
        if (laedt_)
            return;
        SicherungsverzeichnisPruefen();
        SetModified();
    });
    Laden();
}

bool OptionenSpezialDialog_klasse::PortGebunden() const
{
    ShellHooks_class* hooks = ShellHooks();
    EmpfaengerZugang_class* empfaenger = hooks ? hooks->EmpfaengerDienste() : nullptr;
    // Counts ports 1 to 6 only; without hooks or a receiver manager the answer is no.
    return empfaenger && empfaenger->EmpfaengerKonfiguriert();
}

void OptionenSpezialDialog_klasse::SerienausrichtungSetzen(int buttonId)
{
    Markieren(50150, buttonId == 50150);
    Markieren(50151, buttonId == 50151);
}

int OptionenSpezialDialog_klasse::Serienausrichtung() const
{
    // 50151 is asked first and would win if both were marked; 0 means that neither is.
    if (Markiert(50151))
        return 50151;
    return Markiert(50150) ? 50150 : 0;
}

void OptionenSpezialDialog_klasse::LieblingsbilderAnzeigen()
{
    const OptionsRecord& d = Optionen().Daten;
    const int felder[4][2] = {{4421, d.FavouriteSingleDisplay()},
                              {4422, d.FavouriteLeftRightDisplay()},
                              {4423, d.FavouriteSeriesDisplay()},
                              {4424, d.FavouriteTrendDisplay()}};
    for (const auto& [id, bild] : felder)
        if (auto* edit = Element<QLineEdit>(id))
            edit->setText(WindowText(String_class::DisplayTypeName(bild)));
}

void OptionenSpezialDialog_klasse::SicherungsverzeichnisAnzeigen(String_class text)
{
    text.Trim();
    auto* edit = Element<QLineEdit>(4219);
    const bool gebunden = PortGebunden();
    edit->setText(WindowText(text));
    edit->setEnabled(gebunden);
    // The switch needs a folder as well as a bound port, since without a folder it would have
    // nothing to act on.
    Freigeben(4222, !text.empty() && gebunden);
}

String_class OptionenSpezialDialog_klasse::SicherungsverzeichnisLesen()
{
    auto* edit = Element<QLineEdit>(4219);
    String_class text(TextOfWindow(edit->text()));
    text.Trim();
    // The trimmed text goes back into the field, so that what is shown is what is tested and
    // stored. setText does not raise textEdited, so this does not mark the page as modified.
    edit->setText(WindowText(text));
    return text;
}

int OptionenSpezialDialog_klasse::SicherungsverzeichnisPruefen()
{
    const String_class ordner = SicherungsverzeichnisLesen();
    // An empty folder is valid and means none, so Speichern can store it to remove an earlier one.
    if (ordner.IsBlank())
        return 1;
    if (!OrdnerPasst(ordner, kOrdnerFeld, kOrdnerFeldText)) {
        // Remembered so that EingabenPruefen does not warn a second time about the same text.
        zuLangGemeldet_ = ordner;
        return 0;
    }
    const int ok = System_klasse::VerzeichnisBeschreibbar(ordner);
    if (!ok)
        MessageDialog_class::Warning(kOrdnerFehlerText, "\n\n>>     " + ordner + "     <<", 0, "", 0, 0);
    return ok;
}

bool OptionenSpezialDialog_klasse::EingabenPruefen()
{
    const String_class ordner = SicherungsverzeichnisLesen();
    const bool gemeldet = ordner == zuLangGemeldet_;
    // Cleared after one use: a further attempt with the same long folder warns again.
    zuLangGemeldet_.clear();
    // A stored folder that was cut, left as it is, was reported when loaded and is kept.
    if (ordner == String_class(Optionen().Daten.BackupFolder()))
        return true;
    return OrdnerPasst(ordner, kOrdnerFeld, kOrdnerFeldText, gemeldet ? 0 : 1);
}

void OptionenSpezialDialog_klasse::Laden()
{
    laedt_ = true;
    Optionen_klasse& optionen = Optionen();
    // Reads the stored options again, so edits on the page that were not saved are dropped.
    optionen.Einlesen();
    OptionsRecord& d = optionen.Daten;
    LieblingsbilderAnzeigen();
    if (d.SeriesOrientation() == OptionsRecord::kHorizontal) {
        SerienausrichtungSetzen(50150);
    } else {
        // Any value other than the two known ones becomes vertical in the record too, so that page
        // and record agree.
        if (d.SeriesOrientation() != OptionsRecord::kVertical)
            d.SetSeriesOrientation(OptionsRecord::kVertical);
        SerienausrichtungSetzen(50151);
    }
    // The orientation Speichern compares with to decide whether displays must be told.
    ausrichtung_ = d.SeriesOrientation();
    Freigeben(4402, d.SaveExclusionPattern() != 0);
    const bool gebunden = PortGebunden();
    Freigeben(4219, gebunden);
    Freigeben(4222, gebunden);
    Markieren(4401, d.SaveExclusionPattern() != 0);
    Markieren(4402, d.ConfirmExclusionSaving() != 0);
    // The record holds the opposite: a marked box means that the warning is wanted, so the field
    // is 0.
    Markieren(4403, d.NoPerimeterGroupWarning() == 0);
    Markieren(4217, d.DefectValueSign() != 0);
    Markieren(4218, d.OctopusStyleIndices() != 0);
    // Sets the enabled states of 4219 and 4222 once more, this time with the folder taken into
    // account.
    SicherungsverzeichnisAnzeigen(d.BackupFolder());
    if (d.BackupFolderCut())
        OrdnerAbgeschnittenMelden(d.BackupFolder(), kOrdnerFeld, kOrdnerFeldText);
    Markieren(4222, d.BackupSwitch() != 0);
    laedt_ = false;
}

void OptionenSpezialDialog_klasse::Speichern()
{
    if (!Blatt())
        return;
    const int32_t richtung =
        Serienausrichtung() == 50150 ? OptionsRecord::kHorizontal : OptionsRecord::kVertical;
    const bool gebunden = PortGebunden();
    Freigeben(4222, gebunden);
    Freigeben(4219, gebunden);
    // The folder is tested before anything is saved; a failed test keeps the stored one.
    const String_class gespeichert = Optionen().Daten.BackupFolder();
    // A stored folder that was cut and is left as it is stays as it is (it is not used).
    const bool abgeschnitten =
        Optionen().Daten.BackupFolderCut() && SicherungsverzeichnisLesen() == gespeichert;
    // A cut folder left untouched skips the test and its messages; ordnerOk is then false, which
    // also keeps the stored value from being rewritten.
    const bool ordnerOk = !abgeschnitten && SicherungsverzeichnisPruefen() != 0;
    const String_class ordner = ordnerOk ? SicherungsverzeichnisLesen() : gespeichert;
    const bool gewechselt = richtung != ausrichtung_;
    ausrichtung_ = richtung;
    // The other fields are saved even when the folder failed its test; only the folder is held
    // back.
    Optionen().FelderAendern([&](OptionsRecord& d) {
        d.SetSeriesOrientation(richtung);
        d.SetSaveExclusionPattern(Markiert(4401) ? 1 : 0);
        d.SetConfirmExclusionSaving(Markiert(4402) ? 1 : 0);
        d.SetNoPerimeterGroupWarning(Markiert(4403) ? 0 : 1);
        d.SetDefectValueSign(Markiert(4217) ? 1 : 0);
        d.SetOctopusStyleIndices(Markiert(4218) ? 1 : 0);
        d.SetBackupSwitch(Markiert(4222) ? 1 : 0);
        if (ordnerOk)
            d.SetBackupFolder(ordner);
    });
    // Sent after the fields are changed, and only for a real change, so that receivers of the
    // event find the new orientation in the options.
    if (gewechselt)
        if (Application_class* app = Application_class::Instance())
            app->InternesEreignisSenden(-1009, richtung);
    if (ordnerOk) {
        SicherungsverzeichnisAnzeigen(ordner);
    } else if (!abgeschnitten) {
        // After a failed test the stored folder returns to the field and is tested in turn. If
        // that fails too, only the field is emptied; the record keeps its folder.
        SicherungsverzeichnisAnzeigen(gespeichert);
        if (!SicherungsverzeichnisPruefen())
            Element<QLineEdit>(4219)->clear();
    }
    SetModified(false);
}
