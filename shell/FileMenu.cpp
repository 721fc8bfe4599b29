/*
 * Rebuilds the state-dependent part of a menu in place. Aktualisieren makes one pass over the
 * existing actions to drop the entries it added last time, find Exit and grey Save As, then a
 * second pass to insert fresh recent entries above Exit. The old entries are recognised by command
 * id and their separator by a property, so nothing is remembered between calls.
 */
#include "shell/FileMenu.h"

#include <QAction>
#include <QMenu>

#include "database/RunModes.h"
#include "platform/QtPath.h"
#include "shell/ActiveWindow.h"
#include "shell/CommandIds.h"
#include "shell/Menu.h"
#include "shell/ProgramWindow.h"
#include "shell/ShellHooks.h"

namespace dateimenue {

namespace {
// The platform's length of a shortened recent-file path.
constexpr int kAnzeigeLaenge = 30;
// A separator carries no command id, so this property tells the one added here from the menu's
// other separators.
constexpr const char* kTrennerMarke = "recentFilesSeparator";

bool IstZuletztBefehl(int id)
{
    return id >= cmd::kFileMru1 && id < cmd::kFileMru1 + kEintraege;
}
}  // namespace

// The length counts the chars of the std::string. The limit is not strict: a path without a
// separator, or a file name that is itself too long, comes back longer than `laenge`.
String_class PfadKuerzen(const String_class& pfad, int laenge)
{
    const std::string text = pfad;
    if (static_cast<int>(text.size()) <= laenge)
        return pfad;
    const std::size_t schnitt = text.find_last_of("/\\");
    const std::string name = schnitt == std::string::npos ? text : text.substr(schnitt + 1);
    if (schnitt == std::string::npos)
        return pfad;
    // The root: everything up to the first separator ("/", "C:\").
    const std::size_t wurzelEnde = text.find_first_of("/\\");
    // The root's separator is also the last one, as in "C:\base.mdb": there is no middle part to
    // drop, so the name stands alone.
    if (wurzelEnde == std::string::npos || wurzelEnde >= schnitt)
        return String_class(name);
    const std::string wurzel = text.substr(0, wurzelEnde + 1);
    // The parts after the root are dropped from the front until the rest fits.
    std::size_t rest = wurzelEnde + 1;
    // With "C:\data\clinic\north\base.mdb" (29 characters) and a limit of 21, dropping "data"
    // gives 28, dropping "clinic" as well gives 21, and "C:\...\north\base.mdb" is returned. The
    // first turn only moves on, since nothing has been dropped yet.
    while (rest < schnitt) {
        const std::string versuch = wurzel + "..." + text.substr(rest - 1);
        if (rest > wurzelEnde + 1 && static_cast<int>(versuch.size()) <= laenge)
            return String_class(versuch);
        // The search cannot fail, because the separator at `schnitt` still lies ahead.
        rest = text.find_first_of("/\\", rest) + 1;
    }
    const std::string kurz = wurzel + "..." + text.substr(schnitt);
    return static_cast<int>(kurz.size()) <= laenge ? String_class(kurz) : String_class(name);
}

void Aktualisieren(QMenu* datei)
{
    if (!datei)
        return;
    ShellHooks_class* hooks = ShellHooks();
    const ProgrammZustand& zustand = Zustand();
    // Stays null when the menu has no Exit; insertAction then appends at the end.
    QAction* beenden = nullptr;
    // actions() returns a list of its own, so removing entries does not disturb the loop.
    for (QAction* action : datei->actions()) {
        const int id = Menu_class::ActionId(action);
        if (IstZuletztBefehl(id) || action->property(kTrennerMarke).toBool()) {
            datei->removeAction(action);
            action->deleteLater();
        } else if (id == cmd::kAppExit) {
            beenden = action;
        } else if (id == cmd::kFileSaveAs) {
            const AktivesFenster aktiv = AktivesFenster::Ermitteln();
            if (zustand.NurLesenModus || Laufmodi::Programm().NurLesen ||
                !zustand.Standarddatenbank.empty() || !aktiv.produkt)
                action->setEnabled(false);
        }
    }
    if (!hooks)
        return;
    const bool gesperrt = hooks->LinkAktiv() != 0 || !zustand.Standarddatenbank.empty();
    QAction* letzter = nullptr;
    for (int i = 0; i < kEintraege; ++i) {
        const String_class pfad = hooks->ZuletztGeoeffneteDatei(i, 1);
        if (pfad.IsBlank())
            break;
        QString anzeige = platform::QtPath(PfadKuerzen(pfad, kAnzeigeLaenge));
        // Doubled so that Qt shows the character instead of taking it as a shortcut mark; done
        // after shortening so the extra ones do not count towards the length.
        anzeige.replace(QLatin1Char('&'), QStringLiteral("&&"));
        letzter = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(anzeige), datei);
        letzter->setData(cmd::kFileMru1 + i);
        letzter->setStatusTip(platform::QtPath(pfad));
        letzter->setEnabled(!gesperrt);
        datei->insertAction(beenden, letzter);
    }
    if (letzter) {
        QAction* trenner = new QAction(datei);
        trenner->setSeparator(true);
        trenner->setProperty(kTrennerMarke, true);
        datei->insertAction(beenden, trenner);
    }
}

}  // namespace dateimenue
