#pragma once
// The agent's only window: the status dialog that runs modally as the agent's main window until
// the user ends the agent. It lists the ports the agent has bound, counts the received exams
// that wait in the exchange folder for the main program and lists the first seven, and blinks
// a status line; a check box lets the window minimise itself while nothing waits.
//
// Two named timers drive it: "_RefreshTimer" (2000 ms) refreshes what it shows,
// "_WaitingDataTimer" (5000 ms) brings the window to the front while exams wait (on the first
// tick that finds them, then on every fourth), minimises it while nothing waits (when wanted)
// and saves its placement. Both do nothing while one of the program's message dialogs is open.
// Closing the window asks whether the agent is to end; only "yes" ends it. Another program that
// took the receiving over ends it too (ReceiverManager_klasse::EmpfangAbgeben). GUI thread only;
// the handlers work in the exchange folder only once it answered a look on the program's worker.
#include <QDialog>
#include <cstdint>
#include <memory>

#include "app/TickWorker.h"
#include "core/StringClass.h"
#include "core/Velmorin.h"

class Optionen_klasse;
class ReceiverManager_klasse;
class Timer_class;

namespace Ui {
class LumdrakeDialog;
}

class LumdrakeDialog_klasse : public QDialog, public VelmorinLink_klasse {
public:
    static constexpr int kHilfeErgebnis = 14;
    static constexpr int kAbbrechen = 2;  // the close box or Escape
    static constexpr int kHilfeVorlage = 999;
    static constexpr const char* kAktualisierungsName = "_RefreshTimer";
    static constexpr const char* kWarteName = "_WaitingDataTimer";
    static constexpr int kAktualisierungMs = 2000;
    static constexpr int kWarteMs = 5000;
    // At most this many waiting exams are listed.
    static constexpr int kListenZeilen = 7;
    // A waiting exam file younger than this is still being written or about to be imported.
    static constexpr double kWarteSekunden = 5.0;

    // `optionen`: the agent's options (read afresh where the dialog needs them); `empfaenger`:
    // the agent's receiver manager for the port list, may be null.
    LumdrakeDialog_klasse(Optionen_klasse& optionen, ReceiverManager_klasse* empfaenger);
    ~LumdrakeDialog_klasse() override;  // stops and deletes the timers that still exist

    // Keeps the title (the window text), clears the waiting state and (re)starts both timers; 1.
    int TimerStarten(const String_class& titel);
    // Runs the dialog until the user confirms the end or the session ends (help in between, a
    // "no" to the closing question or any other end runs it again); deletes the timers; 2.
    int DialogAusfuehren();
    // The end of the session: the dialog ends without asking.
    void SitzungBeenden();
    int TimerLoeschen();
    // One modal run: OnInitDialog, then the dialog's own loop; its result.
    int DoModal();
    void OnInitDialog();

    // The timer handlers (1 each).
    int RefreshTimerAbgelaufen(void* sender);
    int WaitingDataTimerAbgelaufen(void* sender);
    // 1 when an exam file in the exchange folder is older than 5 s (or dated in the future).
    int WartendeDatenPruefen();
    // The count text and the list of the waiting exams.
    void WartendeDatenLesen();
    // Minimises the window while nothing waits, when the options want it.
    void AutomatischMinimieren();
    // The check box: switches automatic minimising, saved in the options.
    void MinimierenUmschalten();
    // The status line, blinked.
    void Minimieren();
    // The members into the controls.
    void DatenZeigen();
    // Brings the window to the front (restored when minimised).
    void NachVorne();

    // The window's state as the handlers see it.
    String_class Titel;
    // 1 once another program took the receiving over and the window ended for it.
    int EmpfangAbgegeben = 0;
    int MinimiertGesehen = 0;
    int DatenWarten = 0;
    String_class PortListe;
    String_class WarteAnzahlText;
    String_class WarteListe;
    String_class Statuszeile;
    int AutoMinimierenKnopf = 0;
    // How often the window was brought to the front (the pop-up signal).
    int NachVorneGeholt = 0;

    // The counter of the pop-up signal: 1 when the next waiting tick brings the window forward.
    static int16_t& PopUpZaehler();
    // Where the window placement is kept: key and value of the user's registry store.
    static constexpr const char* kPlatzierungSchluessel = "Software\\Velmorin\\Lumdrake\\LumdrakeDialog";
    static constexpr const char* kPlatzierungWert = "WP";

    void done(int result) override;
    void reject() override;
    void accept() override;

private:
    bool sitzungEnde_ = false;
    String_class Austausch() const;
    int AutoMinimierenOption() const;
    void PlatzierungLesen();
    void PlatzierungSpeichern();
    void StatusSetzen(const String_class& text);
    // Whether the exchange folder answered a look on the program's worker within a moment: only
    // then do the handlers work there, so that a share that hangs holds up the worker, never the
    // window. A folder that does not answer is told while it lasts.
    bool AustauschAntwortet();

    Optionen_klasse& optionen_;
    ReceiverManager_klasse* empfaenger_;
    std::unique_ptr<Ui::LumdrakeDialog> ui_;
    std::unique_ptr<Timer_class> aktualisierung_;
    std::unique_ptr<Timer_class> warten_;
    int blinkFolge_ = 0;
    OrdnerHaengtMeldung_klasse haengtMeldung_;
};
