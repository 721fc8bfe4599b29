#include "receivers/hfa/HfaLink.h"

#include <cstring>

#include "core/Options.h"
#include "core/System.h"
#include "platform/Clock.h"
#include "receivers/framework/ModuleState.h"

namespace {
constexpr char kEot = 0x04;

// Transmission limits.
constexpr int kKuerzesteMitEot = 400;  // EOT after this many or fewer: too short
constexpr int kLaengsteOhneEot = 600;  // silence after more than this many: complete
constexpr int kLeitungsRauschen = 20;  // silence after this many or fewer: noise, dropped

// Language texts of the reception warning.
constexpr int kTextEmpfangsFehler = 35;
constexpr int kTextWiederholen = 31;

String_class Text(int id)
{
    return String_class().LoadText(id);
}

String_class Nullen(int wert, int16_t breite)
{
    return String_class().FormatZeroPadded(wert, breite, 0);
}
}  // namespace

std::atomic<uint16_t>& HfaPerimeter_klasse::EmpfangsZaehler()
{
    static std::atomic<uint16_t> zaehler{0};
    return zaehler;
}

HfaPerimeter_klasse::HfaPerimeter_klasse() : puffer_(std::make_unique<char[]>(kPufferGroesse))
{
    Einstellungen().datumsFormat = ProgrammDatumsformat == 1033 ? 1033 : 1031;
}

HfaPerimeter_klasse::~HfaPerimeter_klasse() = default;

bool HfaPerimeter_klasse::Gestoppt()
{
    return !SchnittstelleOffen() || !EmpfangAktiv();
}

int HfaPerimeter_klasse::UebertragungEmpfangen()
{
    anzahl_ = 0;
    eotGelesen_ = false;
    for (;;) {
        unsigned char zeichen = 0;
        if (!ZeichenLesen(zeichen)) {
            if (anzahl_ > kLaengsteOhneEot)
                return kUebertragungGut;
            if (anzahl_ <= kLeitungsRauschen) {
                anzahl_ = 0;
                return kUebertragungGut;
            }
            return kLesefehler;
        }
        if (zeichen == kEot) {
            eotGelesen_ = true;
            return anzahl_ <= kKuerzesteMitEot ? kLesefehler : kUebertragungGut;
        }
        puffer_[static_cast<std::size_t>(anzahl_++)] = static_cast<char>(zeichen);
        if (anzahl_ >= kPufferGroesse)
            return kPufferVoll;
    }
}

int HfaPerimeter_klasse::EmpfangenUndSpeichern()
{
    for (;;) {
        std::memset(puffer_.get(), 0, kPufferGroesse);
        DateiName().clear();
        unterwegs_ = 0;

        int ergebnis = UebertragungEmpfangen();
        if (ergebnis == kLesefehler && anzahl_ == 0 && !Gestoppt())
            ergebnis = UebertragungEmpfangen();
        // A stop ends the reception at once; a port closed under it is no line fault. A
        // transmission its EOT completed is the perimeter's exam and is kept; one cut off waits
        // for the rest the line received (UngelesenesUebernehmen).
        if (Gestoppt()) {
            if (ergebnis == kUebertragungGut && eotGelesen_ && anzahl_ > 0)
                UebertragungAblegen(anzahl_, puffer_.get());
            else
                unterwegs_ = anzahl_;
            return 1;
        }

        if (ergebnis != kUebertragungGut) {
            const char* fehlerText = ergebnis == kLesefehler   ? "read error"
                                     : ergebnis == kPufferVoll ? "buffer overflow error"
                                                               : "unknown error";
            WarnungZeigen(
                Text(kTextEmpfangsFehler) + "\n\n" + Text(kTextWiederholen) + "\n\n <" + fehlerText + ">", 0);
            return 1;
        }

        if (anzahl_ == 0) {
            EmpfangsZaehler().fetch_add(1);
            continue;  // nothing but line noise came
        }
        UebertragungAblegen(anzahl_, puffer_.get());
    }
}

void HfaPerimeter_klasse::UebertragungAblegen(int laenge, const char* daten)
{
    const uint16_t nummer = static_cast<uint16_t>(EmpfangsZaehler().fetch_add(1) + 1);
    platform::LocalDateTime jetzt;
    platform::LocalNow(jetzt);
    String_class verzeichnis = EmpfangsVerzeichnis();
    if (verzeichnis.empty())
        verzeichnis = System_klasse::ExchangeVerzeichnis();
    verzeichnis.AddBackslash();
    DateiName() = verzeichnis + Nullen(nummer, 3) + Nullen(jetzt.minute, 2) + Nullen(jetzt.second, 2) +
                  PortEndung(Einstellungen().port) + "." + kEndung;
    DateiEndung() = kEndung;
    // Kept until the folder takes it again: the perimeter does not send it twice.
    DatenSpeichernOderBehalten(laenge, daten);
}

void HfaPerimeter_klasse::UngelesenesUebernehmen(const std::string& ungelesen)
{
    std::string text(puffer_.get(), static_cast<std::size_t>(unterwegs_));
    unterwegs_ = 0;
    text += ungelesen;
    std::size_t anfang = 0;
    for (std::size_t eot; (eot = text.find(kEot, anfang)) != std::string::npos; anfang = eot + 1) {
        const std::size_t laenge = eot - anfang;
        if (laenge > static_cast<std::size_t>(kKuerzesteMitEot) &&
            laenge < static_cast<std::size_t>(kPufferGroesse))
            UebertragungAblegen(static_cast<int>(laenge), text.data() + anfang);
    }
}

void HfaPerimeter_klasse::ZumSchlussAblegen()
{
    SerielleSchnittstelle_klasse::ZumSchlussAblegen(kTextEmpfangsFehler, EmpfangsVerzeichnis());
}
