// The update check: a newer setup of the program found beside the file opened last, or left in
// the exchange folder by the downloader (a separate installed program that alone reaches the
// network; the program talks to it through marker files). The program only tells the user of a
// newer setup and where it lies; it never runs what was downloaded.
#include <QThread>
#include <array>
#include <string>

#include "core/Datum.h"
#include "core/MessageService.h"
#include "core/NoticeName.h"
#include "core/NoticeService.h"
#include "core/NoticeText.h"
#include "core/System.h"
#include "core/Utilities.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#include "platform/StartProgram.h"
#include "platform/TrustedProgram.h"

namespace {

constexpr int kNeuerText = 604;  // text ids
constexpr int kNeuerFrage = 597;
constexpr int kDownloaderFehlt = 608;
constexpr int kDownloadFehler = 612;
constexpr int kDownloadFrage = 613;
constexpr int kNichtGestartetText = 55471;  // the downloader is not trusted, and why
constexpr const char* kStempel = "LastLocalSetupSearch.dat";
constexpr const char* kDownloader = "Velmorin-Downloader";
constexpr const char* kInstalliert = "VelmorinInstalledVersion.dat";
constexpr const char* kWarten = "WaitForDownload.dat";
constexpr const char* kAktiv = "DownloadActive.dat";
constexpr const char* kNichtNoetig = "DownloadNotNeeded.dat";
constexpr const char* kAktuell = "VelmorinCurrentVersion.dat";
constexpr int kUebernahmeSekunden = 10;
constexpr int kDownloadSekunden = 120;

using Version = std::array<int16_t, 4>;

// The numbers of a version text "a.b.c.d" (or with commas); missing numbers are 0.
Version Zahlen(const std::string& text)
{
    Version v{};
    const char trenner = text.find('.') != std::string::npos ? '.' : ',';
    std::size_t anfang = 0;
    for (std::size_t i = 0; i < v.size() && anfang <= text.size(); ++i) {
        const std::size_t ende = text.find(trenner, anfang);
        v[i] = static_cast<int16_t>(std::atoi(text.substr(anfang, ende - anfang).c_str()));
        if (ende == std::string::npos)
            break;
        anfang = ende + 1;
    }
    return v;
}

// The program's own version: its numbers and text (3.6.9.9 in debug mode).
std::string EigeneVersion()
{
    return System_klasse::DebugModus() ? std::string("3.6.9.9") : std::string(platform::OwnFileVersion());
}

bool Ja(MessageService_class::Build build, int textId, const std::string& text)
{
    MessageService_class* dienst = MessageService_class::Installed();
    return dienst && dienst->Question(build, textId, text) == MessageService_class::kYes;
}

void Warnung(int textId, const std::string& text)
{
    if (MessageService_class* dienst = MessageService_class::Installed())
        dienst->Warning(MessageService_class::Build::Small, textId, text);
}

bool Da(const String_class& pfad)
{
    return platform::Exists(pfad);
}

void Loeschen(const String_class& pfad)
{
    platform::RemoveTempFile(pfad);
}

// Waits while the file exists, at most the seconds given (the events of the program go on).
void WartenSolange(const String_class& pfad, int sekunden)
{
    int64_t start = 0;
    ZeitAbgelaufen(-1, &start);
    while (Da(pfad) && !ZeitAbgelaufen(sekunden, &start))
        NoticeService_class::Wait(50);
}

bool Starten(const String_class& pfad)
{
    std::string grund;
    platform::TrustRefusal warum = platform::TrustRefusal::None;
    if (!platform::ProgramTrusted(pfad, grund, warum)) {
        Warnung(0, Hinweistext(kNichtGestartetText,
                               {NichtVertrauenswuerdigText(warum), NameImHinweis(std::string(pfad))}));
        return false;
    }
    return platform::StartProgram(pfad.c_str(), {});
}

}  // namespace

String_class System_klasse::WartendesSetup;
bool (*System_klasse::DownloaderAusfuehren)(const String_class& pfad) = Starten;

int System_klasse::VersionVergleichen(int16_t n, const String_class& pfad)
{
    if (n < 1 || n > 4)
        return 1;
    std::string version;
    if (!platform::ReadFileVersion(pfad, version))
        return 1;
    const Version datei = Zahlen(version);
    const Version eigene = Zahlen(platform::OwnFileVersion());
    for (int i = 0; i < n; ++i)
        if (datei[static_cast<std::size_t>(i)] != eigene[static_cast<std::size_t>(i)])
            return 1;
    return 0;
}

int System_klasse::LokalesSetupSuchen(const String_class& ordner, int einmalTaeglich)
{
    if (DebugModus())
        einmalTaeglich = 0;
    if (einmalTaeglich && !ErstesMalHeute(LogVerzeichnis() + kStempel))
        return 0;
    const String_class setup = DateiSuchen((ordner + "Velmorin-Setup-*.exe").c_str());
    if (setup.empty())
        return 0;
    uint16_t a = 0, b = 0, c = 0, d = 0;
    String_class setupText;
    if (!DateiVersionLesen(setup, a, b, c, d, setupText))
        return 0;
    const std::string eigene = EigeneVersion();
    const Version neu{static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c),
                      static_cast<int16_t>(d)};
    if (!(neu > Zahlen(eigene)))
        return 0;
    const std::string frage = String_class().LoadText(kNeuerText) + "\n\nCurrent Version:  " + eigene +
                              "\n\nNew Version:      " + setupText + "\n\n" +
                              String_class().LoadText(kNeuerFrage);
    if (Ja(MessageService_class::Build::Normal, 0, frage))
        WartendesSetup = setup;
    return 1;
}

int System_klasse::DownloaderStarten()
{
    const String_class austausch = ExchangeVerzeichnis();
    const String_class downloader = ApplikationVerzeichnis() + kDownloader;
    auto aufraeumen = [&] {
        for (const char* datei : {kWarten, kAktiv, kNichtNoetig, kAktuell})
            Loeschen(austausch + datei);
    };
    auto fehlschlag = [&] {
        Warnung(0, "UPDATE\n\n" + String_class().LoadText(kDownloadFehler));
        aufraeumen();
        return 0;
    };

    // A setup beside the file opened last comes first.
    const String_class zuletzt = ErsteZeileLesen(LogVerzeichnis() + "TorvaleLastFile.dat");
    if (LokalesSetupSuchen(zuletzt.FolderOfPath(), 0)) {
        aufraeumen();
        return WartendesSetup.empty() ? 0 : 1;
    }
    if (DateiSuchen(downloader.c_str()).empty()) {
        Warnung(0, "UPDATE\n\n" + String_class().LoadText(kDownloaderFehlt) + "\n\n" + downloader);
        return fehlschlag();
    }
    Loeschen(austausch + kAktuell);
    const String_class alt = DateiSuchen((austausch + "Velmorin-Setup*.exe").c_str());
    if (!alt.empty())
        Loeschen(alt);
    TextDateiSchreiben(austausch + kInstalliert, EigeneVersion());
    TextDateiSchreiben(austausch + kWarten, "Waitfile");
    QThread::msleep(500);
    if (!DownloaderAusfuehren || !DownloaderAusfuehren(downloader))
        return fehlschlag();
    WartenSolange(austausch + kWarten, kUebernahmeSekunden);
    WartenSolange(austausch + kAktiv, kDownloadSekunden);
    QThread::msleep(1000);
    if (Da(austausch + kNichtNoetig)) {
        aufraeumen();
        return 0;
    }
    String_class version = ErsteZeileLesen(austausch + kAktuell);
    version.Trim();
    // The version names a file of the exchange folder: nothing in it may lead elsewhere.
    if (version.size() < 2 || version.find_first_of("/\\") != std::string::npos ||
        version.find("..") != std::string::npos)
        return fehlschlag();
    const String_class setup = austausch + "Velmorin-Setup-" + version + ".exe";
    if (DateiSuchen(setup.c_str()).empty())
        return fehlschlag();
    const bool ja = Ja(MessageService_class::Build::Small, kDownloadFrage, "");
    aufraeumen();
    if (!ja)
        return 0;
    WartendesSetup = setup;
    return 1;
}
