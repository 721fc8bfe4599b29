/*
 * Runs the agent's status window and keeps it current from two timer handlers. DialogAusfuehren
 * opens the window again after each modal run that does not end the agent, and each run first
 * reads placement, options and port list afresh. What is shown is gathered in members, which
 * DatenZeigen copies into the controls. The waiting handler sets DatenWarten, which the blinking
 * status line and the automatic minimising both follow. TimerStarten has to come before
 * DialogAusfuehren, because it supplies the title and starts the handlers.
 */
#include "agent/LumdrakeDialog.h"

#include <QEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/ReceiverManager.h"
#include "core/Options.h"
#include "core/ReceivingScope.h"
#include "core/Registry.h"
#include "core/System.h"
#include "core/Timer.h"
#include "platform/ByteOrder.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/DialogRun.h"
#include "ui/FormTexts.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/WindowSupport.h"
#include "ui_LumdrakeDialog.h"
#include "visualfield/RawExam.h"
#include "visualfield/RawExamFile.h"

namespace {
constexpr int kEndeFrageText = 32863;
constexpr int kDatenWartenText = 32864;
constexpr int kWartendeText = 32865;
// The answer to the closing question that ends the agent; any other answer opens the window again.
constexpr int kJa = 6;
constexpr int kBlinkMs = 100;
// How long a handler waits for the look into the exchange folder: a share that hangs costs the
// window no more than this once (later looks find the worker busy).
constexpr int kAntwortMs = 250;
constexpr int kSymbol = 998;
constexpr int kProgrammSymbol = 294;
constexpr const char* kMinimierenText = "MINIMIZING";

// The platform's window placement record: length, flags, show command, the minimised and the
// maximised position, the normal rectangle (left, top, right, bottom); 44 bytes.
constexpr int kPlatzierungGroesse = 44;
// PlatzierungSpeichern writes these into the record; PlatzierungLesen does not look at them.
constexpr int32_t kShowNormal = 1;
constexpr int32_t kShowMinimized = 2;
constexpr int32_t kShowMaximized = 3;

// Calendar seconds (with fractions) of the file's last write; false when it cannot be told.
bool Geschrieben(const std::string& pfad, double& sekunden)
{
    return platform::LastWriteTime(pfad, sekunden);
}

double JetztSekunden()
{
    // The calendar clock, not a steady one, because the value is compared with the write times of
    // files.
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Makes the timer (or stops the one there is) and starts it with the handler.
void TimerAnlegen(std::unique_ptr<Timer_class>& timer, const HandlerLink_class& handler, int periodeMs,
                  const char* name)
{
    // An existing timer object is used again, so a repeated TimerStarten does not leave two timers
    // of one name running.
    if (timer)
        timer->Stop(name);
    else
        timer = std::make_unique<Timer_class>();
    timer->SetHandler(handler);
    timer->Start(periodeMs, name);
}

// The waiting exam files of the exchange folder, in the order the folder lists them.
std::vector<std::string> WartendeDateien(const String_class& austausch)
{
    System_klasse system;
    // The pattern is appended as it stands, so the folder name has to end in its separator.
    List_class& liste = system.DateiListeErstellen((austausch + "*.gftemp").c_str());
    std::vector<std::string> dateien;
    for (List_class::Pos pos = liste.GetHeadPosition(); pos;) {
        const auto* name = static_cast<const String_class*>(liste.GetNext(pos));
        if (name)
            dateien.push_back(*name);
    }
    return dateien;
}
}  // namespace

// Neither the options nor the receiver manager is owned here; both have to outlive the dialog.
LumdrakeDialog_klasse::LumdrakeDialog_klasse(Optionen_klasse& optionen, ReceiverManager_klasse* empfaenger)
    : QDialog(nullptr),
      optionen_(optionen),
      empfaenger_(empfaenger),
      ui_(std::make_unique<Ui::LumdrakeDialog>())
{
    ui_->setupUi(this);
    ApplyFormTexts(this);
    setWindowIcon(BundleIcon(kSymbol, BundleIcon(kProgrammSymbol, QIcon())));
    // Bound to clicked rather than toggled: DatenZeigen sets the box by program, which would emit
    // toggled and switch the option back and forth.
    connect(ui_->autoMinimize, &QCheckBox::clicked, this, [this] { MinimierenUmschalten(); });
    // Help ends the modal run with a result of its own; DialogAusfuehren shows the help and then
    // opens the window again.
    connect(ui_->helpButton, &QPushButton::clicked, this, [this] { done(kHilfeErgebnis); });
}

LumdrakeDialog_klasse::~LumdrakeDialog_klasse()
{
    TimerLoeschen();
}

int16_t& LumdrakeDialog_klasse::PopUpZaehler()
{
    static int16_t zaehler = 1;
    return zaehler;
}

String_class LumdrakeDialog_klasse::Austausch() const
{
    return optionen_.AustauschVerzeichnis();
}

int LumdrakeDialog_klasse::AutoMinimierenOption() const
{
    return optionen_.Daten.AgentWindowOption();
}

int LumdrakeDialog_klasse::TimerStarten(const String_class& titel)
{
    Titel = titel;
    // With the waiting state forgotten, the next tick that finds exams counts as the first one and
    // brings the window forward.
    DatenWarten = 0;
    MinimiertGesehen = 0;
    TimerAnlegen(aktualisierung_, HandlerLink_class(this, &LumdrakeDialog_klasse::RefreshTimerAbgelaufen),
                 kAktualisierungMs, kAktualisierungsName);
    TimerAnlegen(warten_, HandlerLink_class(this, &LumdrakeDialog_klasse::WaitingDataTimerAbgelaufen),
                 kWarteMs, kWarteName);
    return 1;
}

int LumdrakeDialog_klasse::TimerLoeschen()
{
    // A second call finds null pointers and does nothing, so the destructor may follow
    // DialogAusfuehren.
    if (aktualisierung_)
        aktualisierung_->Stop(kAktualisierungsName);
    if (warten_)
        warten_->Stop(kWarteName);
    aktualisierung_.reset();
    warten_.reset();
    return 1;
}

int LumdrakeDialog_klasse::DialogAusfuehren()
{
    while (!sitzungEnde_) {
        const int ergebnis = DoModal();
        // The session can end while the window is open; the test keeps the closing question from
        // appearing then.
        if (sitzungEnde_)
            break;
        if (ergebnis == kHilfeErgebnis) {
            if (Application_class* app = Application_class::Instance())
                if (HilfeSystem_klasse* hilfe = app->HelpSystem())
                    hilfe->HilfeAnzeigen("IDD_", kHilfeVorlage, 0);
            continue;
        }
        // A result that is neither help nor this one, such as the 1 from accept, simply opens the
        // window again. If the session ends while the question is open, the loop condition stops
        // the next run.
        if (ergebnis == kAbbrechen) {
            if (MessageKleinerDialog_class::Question(kEndeFrageText, "", 0, 0, 0, "") == kJa)
                break;
        }
    }
    TimerLoeschen();
    return 2;
}

void LumdrakeDialog_klasse::SitzungBeenden()
{
    // Set before done, since DialogAusfuehren reads the flag as soon as the modal run returns. The
    // refresh handler uses this way out too when the receiving is handed over.
    sitzungEnde_ = true;
    done(kAbbrechen);
}

int LumdrakeDialog_klasse::DoModal()
{
    OnInitDialog();
    // The leading colons are needed: without them the name would find this class's own
    // DialogAusfuehren, which calls DoModal.
    return ::DialogAusfuehren(*this, kAbbrechen);
}

void LumdrakeDialog_klasse::done(int result)
{
    QDialog::done(result);
}

void LumdrakeDialog_klasse::reject()
{
    // QDialog comes here for Escape and for the close box, so both lead to the closing question.
    done(kAbbrechen);
}

void LumdrakeDialog_klasse::accept()
{
    done(1);
}

void LumdrakeDialog_klasse::OnInitDialog()
{
    setWindowTitle(WindowText(Titel));
    PlatzierungLesen();
    optionen_.Einlesen();
    // The port list is read only here; the timer handlers show it as it was when the window last
    // opened.
    if (empfaenger_)
        PortListe = empfaenger_->PortListeText();
    // When the folder does not answer, the count and list of the previous reading stay, which are
    // empty at the first opening.
    if (AustauschAntwortet())
        WartendeDatenLesen();
    AutoMinimierenKnopf = AutoMinimierenOption() ? 1 : 0;
    DatenZeigen();
    Minimieren();
}

void LumdrakeDialog_klasse::DatenZeigen()
{
    // The texts carry CR LF line ends, and the last one would add an empty line to the label:
    // "A\r\nB\r\n" becomes "A\nB".
    auto zeilen = [](const String_class& text) {
        QString sichtbar = WindowText(text);
        sichtbar.remove(QLatin1Char('\r'));
        while (sichtbar.endsWith(QLatin1Char('\n')))
            sichtbar.chop(1);
        return sichtbar;
    };
    ui_->portList->setText(zeilen(PortListe));
    ui_->waitingCount->setText(WindowText(WarteAnzahlText));
    ui_->waitingList->setText(zeilen(WarteListe));
    ui_->statusLine->setText(WindowText(Statuszeile));
    ui_->autoMinimize->setChecked(AutoMinimierenKnopf != 0);
}

int LumdrakeDialog_klasse::RefreshTimerAbgelaufen(void*)
{
    if (ModalMessageFlag())
        return 1;  // the timer runs on; nothing jumps in front of the message
    ReceivingScope_klasse empfang("agent refresh");
    // The timer stands still while the handler works, so that slow work does not pile up ticks.
    // The ways out below start it again, except the one that ends the dialog.
    if (aktualisierung_)
        aktualisierung_->Stop(kAktualisierungsName);
    Minimieren();
    if (!AustauschAntwortet()) {
        if (aktualisierung_)
            aktualisierung_->Start(kAktualisierungMs, kAktualisierungsName);
        return 1;
    }
    if (empfaenger_)
        empfaenger_->AustauschOrdnerPruefen();
    if (empfaenger_ && empfaenger_->EmpfangAbgeben()) {
        // Another program took the receiving over: the agent ends, as a start that finds one does.
        EmpfangAbgegeben = 1;
        // EmpfangAbgegeben is already set, so InitInstance leaves out its closing notice. The
        // stopped timer is deleted once the modal run has returned to DialogAusfuehren.
        SitzungBeenden();
        return 1;
    }
    WartendeDatenLesen();
    DatenZeigen();
    if (aktualisierung_)
        aktualisierung_->Start(kAktualisierungMs, kAktualisierungsName);
    return 1;
}

int LumdrakeDialog_klasse::WaitingDataTimerAbgelaufen(void*)
{
    if (ModalMessageFlag())
        return 1;
    ReceivingScope_klasse empfang("agent waiting exams");
    if (warten_)
        warten_->Stop(kWarteName);
    if (!AustauschAntwortet()) {
        // What waits there is looked at again at the next tick.
    } else if (WartendeDatenPruefen()) {
        if (DatenWarten == 0) {
            DatenWarten = 1;
            PopUpZaehler() = 1;
        }
        // The counter runs 1, 2, 3, 4 and back to 1: the first tick with waiting exams raises the
        // window, the next three do not, the fifth does again, about 20 seconds after the first.
        if (PopUpZaehler() == 1)
            NachVorne();
        if (++PopUpZaehler() >= 5)
            PopUpZaehler() = 1;
    } else if (DatenWarten == 1) {
        // Reached when the folder is empty and also when its files are still too young. The list
        // shown is the one the refresh handler last read.
        DatenWarten = 0;
        DatenZeigen();
    }
    // Runs even when the folder did not answer; DatenWarten then keeps its last value and still
    // decides.
    AutomatischMinimieren();
    // Saved at each tick rather than on closing, so the stored placement is only a few seconds old
    // however the agent ends.
    PlatzierungSpeichern();
    if (warten_)
        warten_->Start(kWarteMs, kWarteName);
    return 1;
}

bool LumdrakeDialog_klasse::AustauschAntwortet()
{
    const std::string ordner(Austausch());
    TickWorker_klasse& worker = TickWorker_klasse::Programm();
    // The folder name is captured by value because the look may go on in the worker after the wait
    // has run out and this method has returned. What the look finds is not used; only its coming
    // back in time counts.
    const TickWorker_klasse::Ergebnis ergebnis = worker.Ausfuehren(
        [ordner, &worker] {
            worker.Stelle(ordner);
            platform::FindEntries(ordner, "*.gftemp");
        },
        kAntwortMs);
    if (ergebnis != TickWorker_klasse::Ergebnis::Fertig) {
        haengtMeldung_.Melden();
        return false;
    }
    haengtMeldung_.Zuruecknehmen();
    return true;
}

void LumdrakeDialog_klasse::NachVorne()
{
    // In front of the other windows once, without staying on top.
    showNormal();
    raise();
    activateWindow();
    ++NachVorneGeholt;
}

int LumdrakeDialog_klasse::WartendeDatenPruefen()
{
    const std::vector<std::string> dateien = WartendeDateien(Austausch());
    if (dateien.empty())
        return 0;
    // Below zero means that no write time has been read yet. Files whose time cannot be told are
    // passed over, and if that is so for all of them, nothing counts as waiting.
    double aeltester = -1;
    for (const std::string& datei : dateien) {
        double geschrieben = 0;
        if (Geschrieben(datei, geschrieben) && (aeltester < 0 || geschrieben < aeltester))
            aeltester = geschrieben;
    }
    if (aeltester < 0)
        return 0;
    // With the oldest file written at second 100, second 104 gives age 4 and result 0, second 106
    // gives age 6 and result 1, and second 95 gives age -5 and result 1.
    const double alter = JetztSekunden() - aeltester;
    // A file dated in the future (a clock set back) waits as well.
    return alter > kWarteSekunden || alter < 0 ? 1 : 0;
}

void LumdrakeDialog_klasse::WartendeDatenLesen()
{
    const std::vector<std::string> dateien = WartendeDateien(Austausch());
    String_class anzahl;
    anzahl.LoadText(kWartendeText);
    // The count covers all files found, the list only those among the first seven that can be
    // read: with nine files, the second unreadable, the text says 9 and the list has six lines.
    WarteAnzahlText = std::to_string(dateien.size()) + " " + anzahl;
    String_class liste;
    for (std::size_t i = 0; i < dateien.size() && i < static_cast<std::size_t>(kListenZeilen); ++i) {
        GFRohdaten_klasse exam;
        GfRohdatFile_klasse datei;
        if (datei.Lesen(exam, dateien[i]) == 0)
            liste = liste + exam.ReportZeile() + "\r\n";
    }
    WarteListe = liste;
}

void LumdrakeDialog_klasse::AutomatischMinimieren()
{
    if (isMinimized() || !AutoMinimierenOption() || DatenWarten != 0)
        return;
    // A window restored by hand gets one tick of grace: MinimiertGesehen is still 1, so this tick
    // leaves it open and sets the field to 0, and the next tick minimises it.
    if (MinimiertGesehen == 0)
        showMinimized();
    MinimiertGesehen = isMinimized() ? 1 : 0;
}

void LumdrakeDialog_klasse::MinimierenUmschalten()
{
    // The member, not the check box, holds the state; DatenZeigen below brings the box into line
    // with it.
    AutoMinimierenKnopf = AutoMinimierenKnopf ? 0 : 1;
    // Only this field changes: read the stores afresh so nothing of the others is undone.
    optionen_.Einlesen();
    optionen_.Daten.SetAgentWindowOption(AutoMinimierenKnopf);
    optionen_.Setzen();
    DatenZeigen();
    if (AutoMinimierenKnopf) {
        // Drops the tick of grace, so the window is minimised at once unless exams are waiting.
        MinimiertGesehen = 0;
        AutomatischMinimieren();
    }
}

void LumdrakeDialog_klasse::StatusSetzen(const String_class& text)
{
    Statuszeile = text;
    ui_->statusLine->setText(WindowText(Statuszeile));
}

// Changes only the status line, never the window itself. Waiting exams take precedence over the
// minimising text.
void LumdrakeDialog_klasse::Minimieren()
{
    String_class text;
    if (DatenWarten)
        text.LoadText(kDatenWartenText);
    else if (AutoMinimierenOption())
        text = kMinimierenText;
    // Each call makes the pending steps of earlier ones void: steps started under number 7 do
    // nothing once the number is 8. Counting up before the empty case keeps an old step from
    // writing over the cleared line.
    const int folge = ++blinkFolge_;
    if (text.empty()) {
        StatusSetzen(String_class());
        return;
    }
    // Blinks: off, on, off, on, 100 ms apart, without holding up the event loop.
    StatusSetzen(String_class());
    // The text appears after 100 ms, goes after 200 and returns after 300, then stays until the
    // next call. With this as context, Qt drops steps still pending when the dialog is deleted.
    for (int schritt = 1; schritt <= 3; ++schritt) {
        const String_class zeigen = schritt % 2 ? text : String_class();
        QTimer::singleShot(schritt * kBlinkMs, this, [this, folge, zeigen] {
            if (folge == blinkFolge_)
                StatusSetzen(zeigen);
        });
    }
}

void LumdrakeDialog_klasse::PlatzierungLesen()
{
    uint8_t satz[kPlatzierungGroesse] = {};
    String_class text;
    if (!RegistryValueRead(HKEY_CURRENT_USER, kPlatzierungSchluessel, kPlatzierungWert, text, satz,
                           kPlatzierungGroesse))
        return;
    // The record's first field has to hold its own length; otherwise the window keeps the geometry
    // it has.
    if (platform::LiesI32(satz) != kPlatzierungGroesse)
        return;
    // The rectangle starts at byte 28: three fields of 4 bytes and two positions of 8 bytes come
    // before it.
    const int32_t links = platform::LiesI32(satz, 28);
    const int32_t oben = platform::LiesI32(satz, 32);
    const int32_t rechts = platform::LiesI32(satz, 36);
    const int32_t unten = platform::LiesI32(satz, 40);
    // Shown normally; a rectangle above the screen's top edge is not applied.
    if (oben < 0 || rechts <= links || unten <= oben)
        return;
    setGeometry(links, oben, rechts - links, unten - oben);
}

void LumdrakeDialog_klasse::PlatzierungSpeichern()
{
    uint8_t satz[kPlatzierungGroesse] = {};
    // For a minimised or maximised window the restored rectangle is kept, so that the next start
    // opens it in its ordinary size.
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    const int32_t show = isMinimized() ? kShowMinimized : (isMaximized() ? kShowMaximized : kShowNormal);
    platform::SchreibI32(satz, 0, kPlatzierungGroesse);
    platform::SchreibI32(satz, 4, 0);
    platform::SchreibI32(satz, 8, show);
    for (int feld = 12; feld < 28; feld += 4)
        platform::SchreibI32(satz, feld, -1);  // no minimised or maximised position of our own
    platform::SchreibI32(satz, 28, normal.left());
    platform::SchreibI32(satz, 32, normal.top());
    // Right and bottom lie one past the last pixel, as PlatzierungLesen expects: left 100 and
    // width 400 give 500, where QRect::right() would give 499.
    platform::SchreibI32(satz, 36, normal.left() + normal.width());
    platform::SchreibI32(satz, 40, normal.top() + normal.height());
    RegistryValueWrite(HKEY_CURRENT_USER, kPlatzierungSchluessel, kPlatzierungWert, String_class(), satz,
                       kPlatzierungGroesse);
}
