// The polling stamp: how the main program, the agent and the receiver plug-ins learn whether
// some process is receiving right now.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/System.h"
#include "core/Zeit.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LiveMark.h"

namespace {
const char* const kStempelName = "RxDLL_LastPolling.dat";

// A stamp this many seconds old, by its content or by the file's last write, is stale.
constexpr int64_t kVeraltetNachSekunden = 30;
constexpr int kSekundenProTag = 24 * 60 * 60;

// The minute or second whose hundredth part of the time number is `teil`; -1 when none is.
int AusHundertstelTeil(int teil)
{
    for (int wert = 0; wert < 60; ++wert) {
        if (wert * 100 / 60 == teil)
            return wert;
    }
    return -1;
}

// Seconds of the day that a time number with seconds stands for; -1 when no time of day gives
// that number.
int SekundenDesTages(int32_t zeitnummer)
{
    if (zeitnummer < 0)
        return -1;
    const int stunde = zeitnummer / 10000;
    const int minute = AusHundertstelTeil(zeitnummer / 100 % 100);
    const int sekunde = AusHundertstelTeil(zeitnummer % 100);
    if (stunde > 23 || minute < 0 || sekunde < 0)
        return -1;
    return stunde * 3600 + minute * 60 + sekunde;
}

int SekundenDesTages(Zeit_klasse zeit)
{
    return zeit.Stunde(-1) * 3600 + zeit.Minute(-1) * 60 + zeit.Sekunde(-1);
}

// Calendar seconds of the file's last write; false when the file cannot be looked at.
bool LetzterSchreibzeitpunkt(const String_class& pfad, int64_t& sekunden)
{
    std::error_code fehler;
    const auto geschrieben = std::filesystem::last_write_time(
        std::filesystem::path(static_cast<const std::string&>(pfad)), fehler);
    if (fehler)
        return false;
    const auto systemzeit = std::chrono::file_clock::to_sys(geschrieben);
    sekunden = std::chrono::duration_cast<std::chrono::seconds>(systemzeit.time_since_epoch()).count();
    return true;
}
}  // namespace

int System_klasse::PollingStempelSchreiben(const String_class& verzeichnis)
{
    // The writer marks the folder while it lives, so that its stamp dies with it.
    platform::HoldLiveMark(verzeichnis);
    Zeit_klasse jetzt;
    jetzt.Jetzt();
    TextDateiSchreiben(verzeichnis + kStempelName, String_class(static_cast<int>(jetzt.Zeitnummer(1))));
    return 1;
}

int System_klasse::PollingStempelLoeschen(const String_class& verzeichnis)
{
    int fehler = 0;
    platform::RemoveFile(verzeichnis + kStempelName, fehler);  // a missing stamp is no error
    platform::DropLiveMark(verzeichnis);
    return 1;
}

int System_klasse::PollingAktiv(const String_class& verzeichnis)
{
    const String_class pfad = verzeichnis + kStempelName;
    const String_class zeile = ErsteZeileLesen(pfad);
    // Missing, or met while a receiver recreates it: nobody is known to receive.
    if (zeile.IsBlank())
        return 0;

    int64_t geschrieben = 0;
    if (!LetzterSchreibzeitpunkt(pfad, geschrieben))
        return 0;  // gone since the line was read

    Zeit_klasse jetzt;
    jetzt.Jetzt();
    const int stempel = SekundenDesTages(zeile.ToInt());
    bool veraltet = stempel < 0;  // no time of day writes such a number
    if (!veraltet) {
        int alter = SekundenDesTages(jetzt) - stempel;
        if (alter < 0)
            alter += kSekundenProTag;  // written before midnight
        veraltet = alter >= kVeraltetNachSekunden;
    }
    // The stamp holds no date: a stamp left from another day at the same time of day is told
    // by the file's write time.
    if (platform::CalendarSeconds() - geschrieben >= kVeraltetNachSekunden)
        veraltet = true;
    // Every writer marks the folder while it runs: a stamp that nobody living marks was left by
    // a process that ended (a crash, a kill) and is stale at once.
    if (!veraltet && platform::LiveMarkHeld(verzeichnis) == 0)
        veraltet = true;

    if (veraltet) {
        PollingStempelLoeschen(verzeichnis);
        return 0;
    }
    return 1;
}
