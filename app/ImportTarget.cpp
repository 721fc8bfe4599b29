// Where the exams of an import pass go: the one open database that can take them; among several
// writable databases the standing target, else the one the user chooses in the target-database
// dialog (database/TargetDialog.h). Without a target the exams wait.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <ctime>
#include <memory>
#include <vector>

#include "app/ImportNotices.h"
#include "app/ScriptHandler.h"
#include "app/TorvaleApplication.h"
#include "core/ReceivingScope.h"
#include "database/ProductDatabase.h"
#include "database/TargetDialog.h"
#include "shell/ProgramWindow.h"
#include "ui/Application.h"
#include "ui/Bars.h"
#include "ui/HelpSystem.h"
#include "ui/MessageDialog.h"
#include "ui/ModalRun.h"
#include "ui/WindowCall.h"

namespace {
constexpr int kWartendeTaste = 40123;
constexpr int kWartendText = 40124;
constexpr int kNurLesenText = 4247;
constexpr const char* kWartendZusatz = "\n\n    ";
constexpr int kAn = 4;
constexpr int kGrau = 16;

ProgrammFenster_klasse* Fenster()
{
    return ProgrammFenster_klasse::Hauptfenster();
}

void Taste(int zustand)
{
    ProgrammFenster_klasse::TasteSetzen(kWartendeTaste, zustand);
}

void Pause(int ms)
{
    MitEreignissenWarten(ms, true);
}

bool SitzungVorbei()
{
    TorvaleApplikation_klasse* app = TorvaleApplikation_klasse::Instance();
    return app && app->SitzungBeendet();
}

// An open database the exams wait for, which a notice of its own names: one that another program
// writes (the import's notice names the computer of that program; or whose writer claim cannot be
// had for another cause: its notice says which), or one whose folder went (the notice that it
// cannot be reached says that the exams wait for it). Nobody is sent to open a database then.
bool OffeneDatenbankWartet()
{
    for (Datenbank_klasse* offen : Datenbank_klasse::OffeneDatenbanken()) {
        auto* datenbank = dynamic_cast<VelmorinDatenbank_klasse*>(offen);
        if (!datenbank || !datenbank->Geoeffnet)
            continue;
        if (!datenbank->FremderSchreiber().empty() || datenbank->SchreiberFehlt())
            return true;
        if (datenbank->JetztUnlesbar() && !datenbank->IstSchreibgeschuetzt())
            return true;
    }
    return false;
}
}  // namespace

int TorvaleApplikation_klasse::ZieldatenbankVorhanden()
{
    // The practice-software link files every exam: into its patient's or its reserve database.
    TorvaleApplikation_klasse* app = Instance();
    if (app && app->SkriptHandler() && app->SkriptHandler()->InterfaceManager())
        return 1;
    ZielDateiDialog_klasse dialog(nullptr);
    if (!Datenbank_klasse::OffeneDatenbanken().empty() &&
        dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken()) > 0) {
        Taste(kGrau);
        WartendeDatenErledigt();
        return 1;
    }
    WartendeDatenMelden();
    return 0;
}

VelmorinDatenbank_klasse* TorvaleApplikation_klasse::ZieldatenbankWaehlen(Table_class& gesammelt)
{
    QWidget* haupt = Application_class::Instance() ? Application_class::Instance()->MainWindow() : nullptr;
    ZielDateiDialog_klasse dialog(haupt);
    const int n = dialog.ZieldatenbankenSammeln(Datenbank_klasse::OffeneDatenbanken());
    VelmorinDatenbank_klasse* ziel = n == 1 ? dialog.GewaehlteDatenbank() : nullptr;
    if (n > 1) {
        Table_class::Pos pos = ZielDateiDialog_klasse::Zieldatenbanken().GetStartPosition();
        while (pos) {
            int32_t nummer = 0;
            void* wert = nullptr;
            ZielDateiDialog_klasse::Zieldatenbanken().GetNextAssoc(pos, nummer, wert);
            if (static_cast<VelmorinDatenbank_klasse*>(wert)->StandardImportZiel)
                ziel = static_cast<VelmorinDatenbank_klasse*>(wert);
        }
        if (!ziel) {
            dialog.Initialisieren(gesammelt);
            // The choice is about every database it lists: it runs as a call of each one's window,
            // so that the close of any of them from outside ends it, cancelled, and the databases
            // it lists stay until it has returned.
            std::vector<std::unique_ptr<WindowCall_class>> aufrufe;
            ZielDateiDialog_klasse::Zieldatenbanken().ForEach([&aufrufe](int32_t, void* wert) {
                aufrufe.push_back(
                    std::make_unique<WindowCall_class>(static_cast<VelmorinDatenbank_klasse*>(wert)->Rahmen));
            });
            // The choice among several databases is the user's to make, as the options ask.
            ReceivingScope_klasse::Benutzerdialog benutzer;
            const int antwort = dialog.DoModal();
            if (antwort != 2 && antwort != 3)
                ziel = dialog.GewaehlteDatenbank();
        }
    }
    // The dialog's run may have closed the database or made it write-protected.
    bool offen = false;
    for (Datenbank_klasse* datenbank : Datenbank_klasse::OffeneDatenbanken())
        offen = offen || datenbank == ziel;
    if (ziel && (!offen || !ziel->Geoeffnet || ziel->IstSchreibgeschuetzt()))
        ziel = nullptr;
    if (ziel) {
        Taste(kGrau);
        WartendeDatenErledigt();
    } else {
        WartendeDatenMelden();
    }
    return ziel;
}

void TorvaleApplikation_klasse::WartendeDatenMelden()
{
    ImportMeldungen& s = ImportMeldungen::Programm();
    const std::time_t jetzt = std::time(nullptr);
    const bool blinken = s.ersterBlink || jetzt - s.letzterBlink > 3;
    // The notice is told once while the exams wait, and taken back when they no longer do
    // (WartendeDatenErledigt): closed by the user, it stays closed. Where the exams wait for an
    // open database (the program that writes it, its folder that went), its own notice says so.
    const bool offenWartet = OffeneDatenbankWartet();
    if (offenWartet)
        WartendeDatenErledigt();
    const bool melden = !s.wartendGemeldet && !offenWartet;
    // The blink's pauses run the event loop: the session may end and the window go meanwhile.
    QPointer<ProgrammFenster_klasse> fenster = Fenster();
    if (!fenster || !fenster->Toolbar() || SitzungVorbei())
        return;
    if (blinken) {
        for (int zustand : {kAn, kGrau, kAn, kGrau}) {
            Taste(zustand);
            fenster->update();
            Pause(150);
            if (!fenster || SitzungVorbei())
                return;
        }
        Taste(kAn);
        s.geblinkt = true;
        s.ersterBlink = false;
        s.letzterBlink = jetzt;
    }
    if (melden) {
        if (Application_class* app = Application_class::Instance())
            if (HilfeSystem_klasse* hilfe = app->HelpSystem())
                hilfe->HilfeAnzeigen("ID_", kWartendeTaste, 1);
        s.wartendGemeldet = true;
        s.nurLesenGemeldet = Zustand().NurLesenModus != 0;
        MessageDialog_class::InformationTimed(kWartendText, kWartendZusatz, 5, 1, kWartendeTaste, "ID_");
        if (s.nurLesenGemeldet)
            MessageDialog_class::Warning(kNurLesenText, "", 0, "", 0, 0);
    }
}

void TorvaleApplikation_klasse::WartendeDatenErledigt()
{
    ImportMeldungen& s = ImportMeldungen::Programm();
    if (!s.wartendGemeldet)
        return;
    s.wartendGemeldet = false;
    // Told while the import ran, the notices stand (core/ReceivingScope.h): they go now.
    MessageDialog_class::TakeBackStanding(kWartendText, kWartendZusatz);
    if (s.nurLesenGemeldet)
        MessageDialog_class::TakeBackStanding(kNurLesenText, "");
    s.nurLesenGemeldet = false;
}

ImportMeldungen& ImportMeldungen::Programm()
{
    static ImportMeldungen meldungen;
    return meldungen;
}
