/*
 * Lets the user choose which open, writable database takes the exams being imported.
 * ZieldatenbankenSammeln fills a candidate table shared by all dialog objects, and Initialisieren
 * prepares the two lines about the exams; both belong before DoModal. DoModal, in the dialog
 * shell, has the derived class fill the list, then runs the window or the script. Auswaehlen turns
 * the marked line back into a database and leaves it in gewaehlt_. Once the dialog has ended, a
 * shared timer may keep the next question away for ten seconds.
 */
#include "database/TargetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/ReceivingScope.h"
#include "core/Timer.h"
#include "database/ProductDatabase.h"
#include "platform/Beep.h"
#include "platform/SystemLanguage.h"
#include "ui/DialogHelp.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "visualfield/RawExam.h"

namespace {

constexpr int kVorlage = 109;  // dialog template (the id the script sees)
constexpr int kHilfe = 131181;
constexpr int kMehrereZeile1 = 32841;  // text ids
constexpr int kMehrereZeile2 = 32840;
constexpr int kTitel = 32842;
constexpr int kKnopfUebernehmen = 32844;
constexpr int kKnopfStandard = 32845;
constexpr int kKnopfAbbrechen = 32846;
constexpr int kStilleMs = 10000;

// Id 32516 is the one that reaches the default branch through SymbolSetzen, which lets nothing
// outside 32513 to 32516 pass.
QStyle::StandardPixmap Pixmap(int id)
{
    switch (id) {
        case 32513:
            return QStyle::SP_MessageBoxCritical;
        case 32514:
            return QStyle::SP_MessageBoxQuestion;
        case 32515:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

// The silence timer's handler: it fires once.
class Stille {
public:
    int Abgelaufen(void* timer)
    {
        // Once stopped, the timer no longer holds back the question: AnzeigeUnterdruecken asks
        // whether it is active.
        static_cast<Timer_class*>(timer)->Stop("AbfrageTimer");
        return 0;
    }
};

}  // namespace

// --- The dialog shell ------------------------------------------------------------------------

ZielDateiDialog_class::ZielDateiDialog_class(QWidget* eltern) : QDialog(eltern)
{
    setObjectName("ZielDateiDialog");
    setWindowTitle(WindowText(String_class().LoadText(kTitel)));
    setProperty(DialogHelp_class::kContextHelpProperty, kHilfe);
    auto* haupt = new QHBoxLayout(this);
    symbol_ = new QLabel(this);
    symbol_->setObjectName("1007");
    haupt->addWidget(symbol_, 0, Qt::AlignTop);
    auto* rechts = new QVBoxLayout;
    haupt->addLayout(rechts);
    for (int i = 0; i < 2; ++i) {
        zeilen_[i] = new QLabel(this);
        zeilen_[i]->setObjectName(QString::number(1005 + i));
        rechts->addWidget(zeilen_[i]);
    }
    liste_ = new QListWidget(this);
    liste_->setObjectName("1002");
    rechts->addWidget(liste_);
    auto* knoepfe = new QHBoxLayout;
    rechts->addLayout(knoepfe);
    const struct {
        int id;
        int text;
    } kKnoepfe[] = {
        {kUebernehmen, kKnopfUebernehmen}, {kStandard, kKnopfStandard}, {kAbbrechen, kKnopfAbbrechen}};
    for (const auto& k : kKnoepfe) {
        auto* knopf = new QPushButton(WindowText(String_class().LoadText(k.text)), this);
        knopf->setObjectName(QString::number(k.id));
        // Push buttons in a QDialog are auto-default, so without this Enter in the list would
        // press one of them.
        knopf->setAutoDefault(false);
        const int id = k.id;
        if (id == kAbbrechen)
            connect(knopf, &QPushButton::clicked, this, [this] { reject(); });
        else
            connect(knopf, &QPushButton::clicked, this, [this, id] { Auswaehlen(id); });
        knoepfe->addWidget(knopf);
    }
    connect(liste_, &QListWidget::itemDoubleClicked, this, [this] { Auswaehlen(kUebernehmen); });
}

ZielDateiDialog_class::~ZielDateiDialog_class() = default;

// Returns 0 for an id out of range and keeps the icon set before.
int ZielDateiDialog_class::SymbolSetzen(int id)
{
    if (id < 32513 || id > 32516)
        return 0;
    symbolId_ = id;
    return 1;
}

String_class ZielDateiDialog_class::AktuelleZeile() const
{
    if (imSkript_)
        return skriptZeile_ >= 0 && skriptZeile_ < liste_->count()
                   ? String_class(TextOfWindow(liste_->item(skriptZeile_)->text()))
                   : String_class();
    // The current item can be one that is not selected, so both are checked. An empty result makes
    // Auswaehlen refuse the choice.
    const QListWidgetItem* zeile = liste_->currentItem();
    return zeile && zeile->isSelected() ? String_class(TextOfWindow(zeile->text())) : String_class();
}

void ZielDateiDialog_class::ZeileHinzufuegen(const String_class& zeile)
{
    liste_->addItem(WindowText(zeile));
}

void ZielDateiDialog_class::reject()
{
    done(kAbbrechen);
}

int ZielDateiDialog_class::DoModal()
{
    // The import does not file into a database while it is changed here (core/ReceivingScope.h).
    const ReceivingScope_klasse::DatenbankArbeit arbeit;
    // Leaves before AnzeigeBeendet, so a suppressed question does not restart the silence that is
    // running; the caller sees it as a cancel.
    if (AnzeigeUnterdruecken())
        return kAbbrechen;
    zeilen_[0]->setText(WindowText(Texte[2]));
    zeilen_[1]->setText(WindowText(Texte[3]));
    liste_->clear();
    InhaltAufbauen();
    if (symbolId_)
        symbol_->setPixmap(style()->standardIcon(Pixmap(symbolId_)).pixmap(32, 32));
    ModalMessageEnter();
    // Cleared for each run, since DialogAusfuehren gets the flag's address and an earlier run's
    // value would otherwise carry over.
    verlassen_ = false;
    const int ergebnis =
        DialogScript::Installed() ? SkriptLauf() : DialogAusfuehren(*this, kAbbrechen, true, &verlassen_);
    ModalMessageLeave();
    AnzeigeBeendet();
    return ergebnis;
}

// Each round takes two answers from the script, the button and then the row counted from 0:
// kUebernehmen followed by 1 takes the second line. The result stays -1 until done() sets it, so a
// row that names no open database leads to another round while answers are queued.
int ZielDateiDialog_class::SkriptLauf()
{
    DialogScript* script = DialogScript::Installed();
    DialogRequest anfrage;
    anfrage.kind = DialogRequest::Kind::Choice;
    anfrage.textId = kVorlage;
    anfrage.text = Texte[2] + "\n" + Texte[3];
    for (int i = 0; i < liste_->count(); ++i)
        anfrage.text += "\n" + TextOfWindow(liste_->item(i)->text());
    imSkript_ = true;
    setResult(-1);
    while (result() == -1) {
        const int knopf = script->Take(anfrage, kAbbrechen, true);
        if (knopf != kUebernehmen && knopf != kStandard) {
            setResult(kAbbrechen);
            break;
        }
        DialogRequest zeile;
        zeile.kind = DialogRequest::Kind::Choice;
        zeile.textId = 1002;
        skriptZeile_ = script->Take(zeile, -1, true);
        Auswaehlen(knopf);
        if (script->Pending() == 0 && result() == -1) {
            setResult(kAbbrechen);  // nothing more queued: as closed
            break;
        }
    }
    imSkript_ = false;
    return result();
}

// --- The target logic ------------------------------------------------------------------------

namespace {
// A candidate still open: a database closed since the candidates were collected is neither listed
// nor read.
bool Offen(const void* kandidat)
{
    // Only addresses are compared until one matches, because a closed database's pointer must not
    // be followed.
    for (const Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken())
        if (offen == kandidat)
            return static_cast<const VelmorinDatenbank_klasse*>(kandidat)->Geoeffnet != 0;
    return false;
}
}  // namespace

Table_class& ZielDateiDialog_klasse::Zieldatenbanken()
{
    static Table_class kandidaten;
    return kandidaten;
}

// Static, so that the silence outlasts the dialog object that started it.
Timer_class& ZielDateiDialog_klasse::AbfrageTimer()
{
    static Timer_class timer;
    return timer;
}

ZielDateiDialog_klasse::ZielDateiDialog_klasse(QWidget* eltern) : ZielDateiDialog_class(eltern)
{
    // The handler object is static because the timer can fire after this dialog is gone.
    static Stille stille;
    AbfrageTimer().SetHandler(HandlerLink_class(&stille, &Stille::Abgelaufen));
}

ZielDateiDialog_klasse::~ZielDateiDialog_klasse() = default;

// Returns the number of candidates, stored under the keys 0, 1 and so on. gewaehlt_ ends as the
// last one, so a count of 1 already gives the target without a question. With three databases open
// and the second write-protected, the result is 2 and gewaehlt_ is the third. At 0 gewaehlt_ is
// left as it was, so the count decides.
int ZielDateiDialog_klasse::ZieldatenbankenSammeln(const std::vector<Datenbank_klasse*>& offene)
{
    Table_class& kandidaten = Zieldatenbanken();
    kandidaten.RemoveAll();
    int n = 0;
    for (Datenbank_klasse* datenbank : offene) {
        auto* produkt = dynamic_cast<VelmorinDatenbank_klasse*>(datenbank);
        // A database whose files went with their folder takes nothing until they are back.
        if (!produkt || !produkt->Geoeffnet || produkt->IstSchreibgeschuetzt() ||
            !produkt->PhfDatei.Datei() || !produkt->PhdDatei.Datei())
            continue;
        void* wert = produkt;
        kandidaten.Add(n++, wert);
        gewaehlt_ = produkt;
    }
    return n;
}

// Only the first exam in the table is read. The returned text is joined before the lines are
// replaced for several exams, so it still describes that first exam while the dialog shows the
// general wording.
String_class ZielDateiDialog_klasse::Initialisieren(const Table_class& exams)
{
    Texte[2].clear();
    Texte[3].clear();
    Table_class::Pos pos = exams.GetStartPosition();
    if (!pos)
        return "  --  ";
    int32_t schluessel = 0;
    void* block = nullptr;
    exams.GetNextAssoc(pos, schluessel, block);
    if (block) {
        GFRohdaten_klasse exam(*static_cast<const GFRohBlock*>(block));
        exam.FormatSetzen(2);
        const GFUntersuchungsTeil_klasse& u = *exam.UntersuchungDaten();
        // Any system language other than 1031 has its date and time written with 9.
        const int sprache = platform::SystemLanguageId() == 1031 ? 1031 : 9;
        String_class auge;
        auge.SetEyeText(u.eye, 2, 0, 1);
        String_class geraet;
        geraet.SetDeviceKey(u.instrumentType);
        Datum_klasse datum(u.examDate);
        Texte[2] = exam.PatientDaten()->patientName;
        Texte[3] = auge + "  " + datum.AlsText(sprache, 4, 0, 0, 1) + "  " + u.examTime.AlsTextKurz(sprache) +
                   "  " + geraet + "  ";
    }
    const String_class zusammen = Texte[2] + "  --  " + Texte[3];
    if (exams.GetCount() > 1) {
        Texte[2] = String_class().LoadText(kMehrereZeile1);
        Texte[3] = String_class().LoadText(kMehrereZeile2);
    }
    return zusammen;
}

// The lines must stay the plain Basispfad, since Auswaehlen finds the database again by comparing
// that text.
void ZielDateiDialog_klasse::InhaltAufbauen()
{
    SymbolSetzen(32515);
    Table_class::Pos pos = Zieldatenbanken().GetStartPosition();
    while (pos) {
        int32_t nummer = 0;
        void* wert = nullptr;
        Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
        if (Offen(wert))
            ZeileHinzufuegen(static_cast<VelmorinDatenbank_klasse*>(wert)->Basispfad);
    }
}

int ZielDateiDialog_klasse::AnzeigeUnterdruecken()
{
    return AbfrageTimer().Active();
}

// The silence of kStilleMs starts only if SperreNachSchliessen is still set. Auswaehlen clears it
// for kUebernehmen, so a cancel or kStandard can bring the silence and a plain take does not.
void ZielDateiDialog_klasse::AnzeigeBeendet()
{
    AbfrageTimer().Stop("AbfrageTimer");
    // A choice ended by the close of a database it listed was nobody's cancel: the next pass asks
    // again at once.
    if (SperreNachSchliessen && !Verlassen())
        AbfrageTimer().Start(kStilleMs, "AbfrageTimer");
}

// Both paths are raised to ASCII upper case, so the match ignores the case of those letters. Offen
// is asked before the pointer is used, as a listed database may have closed while the dialog
// stood.
void ZielDateiDialog_klasse::Auswaehlen(int knopf)
{
    gewaehlt_ = nullptr;
    String_class zeile = AktuelleZeile();
    zeile.ToUpperAscii();
    Table_class::Pos pos = Zieldatenbanken().GetStartPosition();
    while (pos && !zeile.empty()) {
        int32_t nummer = 0;
        void* wert = nullptr;
        Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
        if (!Offen(wert))
            continue;
        auto* datenbank = static_cast<VelmorinDatenbank_klasse*>(wert);
        String_class basis = datenbank->Basispfad;
        basis.ToUpperAscii();
        if (basis == zeile) {
            gewaehlt_ = datenbank;
            break;
        }
    }
    // No done() here: the dialog stays open for another choice, with gewaehlt_ null until one
    // succeeds.
    if (!gewaehlt_) {
        platform::MessageBeep(platform::kBeepExclamation);
        return;
    }
    if (knopf == kStandard) {
        gewaehlt_->StandardImportZiel = 1;
    } else {
        SperreNachSchliessen = 0;
    }
    done(knopf);
}
