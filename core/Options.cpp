#include "core/Options.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/Datum.h"
#include "core/File.h"
#include "core/MessageService.h"
#include "core/Registry.h"
#include "core/System.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/WorkFolders.h"

int32_t ProgrammSprache = 9;
int32_t ProgrammDatumsformat = 9;
String_class ProgrammParameter;

namespace {
constexpr int kLetzterGeraetetyp = 46;
constexpr int kInfoPerimeterKonfiguriert = 4248;
constexpr int kDateiUnlesbarText = 55130;

// The record each options file gave at its last good read in this process, and the files whose
// failed reads were told (until they read again). GUI thread only.
std::map<std::string, OptionsRecord>& ZuletztGelesen()
{
    static std::map<std::string, OptionsRecord> gelesen;
    return gelesen;
}
std::set<std::string>& UnlesbarGemeldet()
{
    static std::set<std::string> gemeldet;
    return gemeldet;
}

// The options file as it lies on disk: the canonical name, or an existing file of that name
// in another letter case.
String_class PfadAufDisk(const String_class& name)
{
    String_class gefunden;
    if (System_klasse::DateiVorhandenName(name.c_str(), gefunden) && gefunden.HasText())
        return gefunden;
    return name;
}

String_class BackupName(const String_class& ordner, int jahr, int monat, const char* endung)
{
    String_class name = ordner;
    name.AddBackslash();
    char teil[64];
    std::snprintf(teil, sizeof teil, "VelmorinBackup-Import-%04d-%02d%s", jahr, monat, endung);
    return name + teil;
}
}  // namespace

Optionen_klasse::Optionen_klasse()
{
    Standardwerte();
    const String_class ordner = System_klasse::ExchangeVerzeichnis();
    System_klasse::VerzeichnisAnlegen(ordner);
    optionenDatei_ = ordner + kOptionenDateiBasisname + "." + kOptionenDateiEndung;
    markerPfad_ = ordner + kOptionenMarkerDatei;
}

Optionen_klasse::~Optionen_klasse() = default;

// --- Persistence -------------------------------------------------------------------------------

void Optionen_klasse::Standardwerte()
{
    Daten.SetDefaults(System_klasse::SystemSprache());
    PortWerteZuruecksetzen();
    SchriftartSetzen("Arial");
}

void Optionen_klasse::StandardSetzen()
{
    Standardwerte();
    Setzen();
}

void Optionen_klasse::Laden(int leise)
{
    // Defaults are saved only where no options were found, never over a file that failed.
    if (Einlesen() == 0 && !dateiUnlesbar_)
        StandardSetzen();

    const int32_t sprache = Daten.LanguageCode();
    ProgrammSprache = (sprache == 9 || sprache == 1031) ? sprache : 9;
    const int32_t format = Daten.DateFormatCode();
    ProgrammDatumsformat = (format == 9 || format == 255 || format == 1031 || format == 1033) ? format : 9;
    if (leise)
        return;

    // A perimeter is set up on this machine: the program starts in full mode once.
    if (PerimeterKonfiguriert() == 1 && Daten.ViewingMode()) {
        Daten.SetViewingMode(0);
        Setzen();
        MessageService_class::ShowInformation(MessageService_class::Build::Small, kInfoPerimeterKonfiguriert,
                                              "");
    }
}

int Optionen_klasse::Einlesen()
{
    return Einlesen(DateiHolen());
}

int Optionen_klasse::Einlesen(const DateiStand& stand)
{
    const int r = RegistryLesen();
    int f = DateiUebernehmen(stand);
    const std::string datei = optionenDatei_;
    if (dateiUnlesbar_) {
        // The shared options file stands but cannot be read: the record it gave last stands in
        // for it (else the user's own store does), the file is not written back, and the user
        // hears it once, in a notice that holds nobody up.
        const auto zuletzt = ZuletztGelesen().find(datei);
        if (zuletzt != ZuletztGelesen().end()) {
            DateiKopie = zuletzt->second;
            dateiGelesen_ = zuletzt->second;
            f = 1;
        }
        if (UnlesbarGemeldet().insert(datei).second)
            MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, kDateiUnlesbarText,
                                                      "\n\n" + datei);
    } else if (f == 1) {
        ZuletztGelesen()[datei] = DateiKopie;
        UnlesbarGemeldet().erase(datei);
    }
    if (r == 0 && f == 0) {
        Standardwerte();
        return 0;
    }
    if (f == 0)
        DateiKopie = RegistryKopie;
    if (r == 0)
        RegistryKopie = DateiKopie;
    Daten = RegistryKopie;

    // The stored face is never used.
    SchriftartSetzen("Arial");

    // With a readable options file the marker file alone decides whether the options are per
    // user; without one the registry copy's byte decides, and an existing marker forces it.
    const int marker = stand.marker ? 1 : 0;
    uint8_t benutzerspezifisch = DateiKopie.UserSpecific();
    if (marker)
        benutzerspezifisch = 1;
    if (f == 1)
        benutzerspezifisch = marker ? 1 : 0;
    Daten.SetUserSpecific(benutzerspezifisch);

    if (benutzerspezifisch == 1 && r == 0) {
        // A user without settings of his own on a machine with per-user options: the machine's
        // ports, exchange folder and agent settings are not his.
        PortWerteZuruecksetzen();
        Daten.SetByteAt(OptionsRecord::Offset::SpecialFolder, 0);
        Daten.SetUseSpecialFolder(0);
        Daten.SetAgentUsed(0);
        Daten.SetAgentAutostart(0);
    }
    if (benutzerspezifisch == 0) {
        // Shared options: the machine-wide fields come from the options file.
        const auto kopieren = [this](int offset, int laenge) {
            std::memcpy(Daten.RawBytes() + offset, DateiKopie.RawBytes() + offset,
                        static_cast<std::size_t>(laenge));
        };
        kopieren(OptionsRecord::Offset::ConfiguredDevice, 4 * OptionsRecord::Width::ConfiguredDevices);
        kopieren(OptionsRecord::Offset::SpecialFolder, OptionsRecord::Width::SpecialFolder);
        kopieren(OptionsRecord::Offset::UseSpecialFolder, 1);
        kopieren(OptionsRecord::Offset::AgentUsed, 4);
        kopieren(OptionsRecord::Offset::AgentAutostart, 4);
    }
    PortWertePruefen();

    // Each store is written back only when the merge changed it, so that a reader does not put
    // back an older record over what another process saved in the meantime.
    if (!dateiUnlesbar_ && (f == 0 || Daten != dateiGelesen_))
        DateiSchreiben();
    if (r == 0 || Daten != registryGelesen_)
        RegistrySchreiben();
    return 1;
}

int Optionen_klasse::FelderAendern(const std::function<void(OptionsRecord&)>& aendern)
{
    Einlesen();
    const OptionsRecord vorher = Daten;
    aendern(Daten);
    if (Daten == vorher)
        return 1;
    if (!dateiUnlesbar_)
        return Setzen();
    // An options file that could not be read is not written over with what was not read from it:
    // the change goes to the user's own store.
    Datum_klasse heute;
    heute.Heute();
    Daten.SetSaveDate(heute.Gepackt);
    return RegistrySchreiben();
}

void Optionen_klasse::ZuletztGelesenVergessen()
{
    ZuletztGelesen().clear();
    UnlesbarGemeldet().clear();
}

int Optionen_klasse::Setzen()
{
    Datum_klasse heute;
    heute.Heute();
    Daten.SetSaveDate(heute.Gepackt);

    const int r = RegistrySchreiben();
    if (r == 0 && !System_klasse::UnbeschreibbarGemeldet())
        Velmorin_klasse::FehlerMelden(-1, "Setzen", ".\\Source\\OptionKl", 425);
    const int f = DateiSchreiben();
    return (r == 1 || f == 1) ? 1 : 0;
}

int Optionen_klasse::RegistryLesen()
{
    String_class text;
    uint8_t* kopie = RegistryKopie.RawBytes();
    if (RegistryValueRead(HKEY_CURRENT_USER, kOptionenRegistryKey, "Individual settings", text, kopie,
                          OptionsRecord::kSize) == 0)
        return 0;
    if (RegistryValueRead(HKEY_CURRENT_USER, kOptionenRegistryKey, "Log Value", text,
                          kopie + OptionsRecord::Offset::SaveDate, 4) == 0)
        return 0;
    if (RegistryValueRead(HKEY_CURRENT_USER, kOptionenRegistryKey, "Language", text,
                          kopie + OptionsRecord::Offset::LanguageCode, 4) == 0)
        return 0;
    registryGelesen_ = RegistryKopie;
    return 1;
}

int Optionen_klasse::RegistrySchreiben()
{
    const String_class leer;
    const uint8_t* daten = Daten.RawBytes();
    if (RegistryValueWrite(HKEY_CURRENT_USER, kOptionenRegistryKey, "Individual settings", leer, daten,
                           OptionsRecord::kSize) == 0)
        return 0;
    if (RegistryValueWrite(HKEY_CURRENT_USER, kOptionenRegistryKey, "Log Value", leer,
                           daten + OptionsRecord::Offset::SaveDate, 4) == 0)
        return 0;
    if (RegistryValueWrite(HKEY_CURRENT_USER, kOptionenRegistryKey, "Language", leer,
                           daten + OptionsRecord::Offset::LanguageCode, 4) == 0)
        return 0;
    return 1;
}

Optionen_klasse::DateiStand Optionen_klasse::DateiHolen() const
{
    DateiStand stand;
    stand.marker = IstBenutzerspezifisch() != 0;
    File_klasse datei;
    datei.NameSetzen(optionenDatei_);
    datei.RecordLaenge() = OptionsRecord::kSize;
    // Whatever another account or the share does to the file, its read shows nothing.
    datei.FehlerAnzeigen() = 0;
    if (datei.Existiert() == 0)
        return stand;
    if (datei.Oeffnen("rb") != 0) {
        stand.ergebnis = -1;
        return stand;
    }
    const int gelesenCode = datei.RecordLesen(0, stand.record.RawBytes());
    datei.Schliessen();
    // A file shorter than a record is no options file (it is written anew); a read that fails
    // is a file that cannot be read.
    stand.ergebnis = gelesenCode == 0 ? 1 : (gelesenCode == -1 ? 0 : -1);
    return stand;
}

int Optionen_klasse::DateiLesen()
{
    return DateiUebernehmen(DateiHolen());
}

int Optionen_klasse::DateiUebernehmen(const DateiStand& stand)
{
    dateiUnlesbar_ = stand.ergebnis < 0;
    if (stand.ergebnis != 1)
        return 0;
    dateiGelesen_ = stand.record;
    DateiKopie = stand.record;
    if (stand.marker)
        DateiKopie.SetUserSpecific(1);
    return 1;
}

int Optionen_klasse::DateiSchreiben()
{
    // The whole file is the one record: it is written beside and renamed into place, so that
    // another process never reads half a record. A write-protected options file stays as it is.
    const String_class pfad = PfadAufDisk(optionenDatei_);
    if (platform::ReadOnlyState(pfad) == 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(Daten.RawBytes()), OptionsRecord::kSize);
    return platform::ReplaceFileAtomically(pfad, bytes) ? 1 : 0;
}

// --- Field services ----------------------------------------------------------------------------

String_class Optionen_klasse::Zusatzzeile1() const
{
    return Daten.AdditionalLine(1);
}
String_class Optionen_klasse::Zusatzzeile2() const
{
    return Daten.AdditionalLine(2);
}
String_class Optionen_klasse::Zusatzzeile3() const
{
    return Daten.AdditionalLine(3);
}
String_class Optionen_klasse::Zusatzzeile4() const
{
    return Daten.AdditionalLine(4);
}

String_class Optionen_klasse::Schriftart() const
{
    return Daten.FontFace();
}

void Optionen_klasse::SchriftartSetzen(const String_class& schriftart)
{
    Daten.SetFontFace(schriftart);
}

void Optionen_klasse::PortWerteZuruecksetzen()
{
    for (int port = 0; port < OptionsRecord::Width::ConfiguredDevices; ++port)
        Daten.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
}

void Optionen_klasse::PortWertePruefen()
{
    for (int port = 1; port <= 7; ++port) {
        const int32_t geraet = Daten.ConfiguredDevice(port);
        if (geraet < 0 || geraet > kLetzterGeraetetyp)
            Daten.SetConfiguredDevice(port, OptionsRecord::kNoDevice);
    }
}

int Optionen_klasse::PerimeterKonfiguriert() const
{
    for (int port = 0; port < OptionsRecord::Width::ConfiguredDevices; ++port) {
        if (Daten.ConfiguredDevice(port) != OptionsRecord::kNoDevice)
            return 1;
    }
    return 0;
}

String_class Optionen_klasse::AustauschVerzeichnis() const
{
    // A folder cut by whoever stored it is another folder: it is not used.
    if (Daten.UseSpecialFolder() && !Daten.SpecialFolderCut()) {
        String_class sonder = Daten.SpecialFolder();
        sonder.AddBackslash();
        // A shared exchange folder: nothing below it is reached through a link.
        platform::AddWorkFolder(std::string(sonder));
        if (System_klasse::VerzeichnisBeschreibbar(sonder) == 1)
            return sonder;
    }
    return System_klasse::ExchangeVerzeichnis();
}

int Optionen_klasse::IstBenutzerspezifisch() const
{
    return System_klasse::DateiVorhanden(markerPfad_.c_str()) ? 1 : 0;
}

void Optionen_klasse::BenutzerspezifischSetzen()
{
    Daten.SetUserSpecific(1);
    System_klasse::TextDateiSchreiben(markerPfad_, "");
    System_klasse::SchreibschutzSetzen(markerPfad_.c_str());
}

String_class Optionen_klasse::BackupVerzeichnis() const
{
    if (Daten.BackupFolderCut())
        return String_class();
    String_class ordner = Daten.BackupFolder();
    ordner.AddBackslash();
    // A shared backup folder: nothing below it is reached through a link.
    if (ordner.HasText())
        platform::AddWorkFolder(std::string(ordner));
    return ordner;
}

char* Optionen_klasse::BackupVerzeichnisText()
{
    return Daten.FieldAt(OptionsRecord::Offset::BackupFolder);
}

char* Optionen_klasse::SonderVerzeichnisText()
{
    return Daten.FieldAt(OptionsRecord::Offset::SpecialFolder);
}

String_class Optionen_klasse::SonderVerzeichnis() const
{
    return Daten.SpecialFolder();
}

String_class Optionen_klasse::BackupImportDateiname() const
{
    const String_class ordner = Daten.BackupFolderCut() ? String_class() : String_class(Daten.BackupFolder());
    if (!ordner.HasText())
        return String_class();
    platform::AddWorkFolder(std::string(ordner));
    Datum_klasse heute;
    heute.Heute();
    return BackupName(ordner, heute.Jahr(Datum_klasse::kJahrNurLesen), heute.Monat(Datum_klasse::kNurLesen),
                      ".phf");
}

String_class Optionen_klasse::BackupImportDateinameVormonat() const
{
    const String_class ordner = Daten.BackupFolderCut() ? String_class() : String_class(Daten.BackupFolder());
    if (!ordner.HasText())
        return String_class();
    Datum_klasse heute;
    heute.Heute();
    int jahr = heute.Jahr(Datum_klasse::kJahrNurLesen);
    int monat = heute.Monat(Datum_klasse::kNurLesen) - 1;
    if (monat < 1) {
        monat = 12;
        --jahr;
    }
    return BackupName(ordner, jahr, monat, "");
}
