/*
 * Receives frames from a perimeter over the serial line and stores each good one as a file in the
 * receive folder. A frame runs ENQ, answered with ACK, then STX, a length word, the data, a
 * checksum word and EOT. EmpfangenUndSpeichern repeats this until a transmission fails, and all
 * steps share the frame buffer and its byte count, which restarts at zero with each transmission.
 */
#include "receivers/framework/OctopusLink.h"

#include <cstdio>
#include <cstring>

#include "core/System.h"
#include "platform/Clock.h"
#include "receivers/framework/ModuleState.h"

namespace {
constexpr unsigned char kStx = 0x02;
constexpr unsigned char kEot = 0x04;
constexpr unsigned char kEnq = 0x05;
constexpr unsigned char kAck = 0x06;
constexpr unsigned char kNak = 0x15;

// Pause after a complete frame, before the next transmission is awaited.
constexpr int kPauseNachRahmenMs = 500;

// Language texts of the reception warning.
constexpr int kTextEmpfangsFehler = 38;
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

std::atomic<uint16_t>& OctoPerimeter_klasse::EmpfangsZaehler()
{
    static std::atomic<uint16_t> zaehler{0};
    return zaehler;
}

OctoPerimeter_klasse::OctoPerimeter_klasse()
    : rahmenPuffer_(std::make_unique<unsigned char[]>(kRahmenPufferGroesse))
{
}

OctoPerimeter_klasse::~OctoPerimeter_klasse() = default;

// Bytes beyond the buffer's size are dropped, so the count never passes kRahmenPufferGroesse.
void OctoPerimeter_klasse::Speichern(unsigned char zeichen)
{
    if (rahmenBytes_ < kRahmenPufferGroesse)
        rahmenPuffer_[static_cast<std::size_t>(rahmenBytes_++)] = zeichen;
}

int OctoPerimeter_klasse::WortLesen(uint16_t& wert)
{
    // Both bytes are read whatever the first gave.
    unsigned char zeichen = 0;
    int gelesen = ZeichenLesen(zeichen);
    const unsigned char niedrig = zeichen;
    if (gelesen)
        Speichern(zeichen);
    gelesen = ZeichenLesen(zeichen);
    const unsigned char hoch = zeichen;
    if (gelesen)
        Speichern(zeichen);
    // The low byte comes first: 0x34 followed by 0x12 gives 0x12 * 256 + 0x34 = 0x1234.
    wert = static_cast<uint16_t>(hoch * 256 + niedrig);
    return gelesen;
}

int OctoPerimeter_klasse::UebertragungEmpfangen()
{
    rahmenBytes_ = 0;
    // The sum starts at 0xFFFF and loses each data byte, modulo 65536; the length word is not
    // counted. Data 0x41 0x42 give 0xFFFF - 0x83 = 0xFF7C.
    uint16_t pruefsumme = 0xFFFF;
    unsigned char zeichen = 0;

    if (!ZeichenLesen(zeichen) || zeichen != kEnq) {
        ZeichenSchreiben(kNak);
        return kProtokollFehler;
    }
    if (!ZeichenSchreiben(kAck))
        return kQuittungFehler;
    if (!ZeichenLesen(zeichen) || zeichen != kStx) {
        ZeichenSchreiben(kNak);
        return kProtokollFehler;
    }

    uint16_t laenge = 0;
    int gelesen = WortLesen(laenge);
    int n = laenge;
    // The buffer also holds the length and checksum words, two bytes each, so the data may fill at
    // most its size less 4.
    if (n + 4 > kRahmenPufferGroesse)
        n = kRahmenPufferGroesse - 4;

    // The length word is already stored, hence n + 2: for a length of 10 the loop ends at 12
    // stored bytes. A failed read ends it early, and the checksum is then not read.
    while (rahmenBytes_ < n + 2 && gelesen) {
        gelesen = ZeichenLesen(zeichen);
        if (gelesen) {
            Speichern(zeichen);
            pruefsumme = static_cast<uint16_t>(pruefsumme - zeichen);
        }
    }

    uint16_t empfangeneSumme = 0;
    if (gelesen)
        gelesen = WortLesen(empfangeneSumme);

    if (gelesen && ZeichenLesen(zeichen) && zeichen == kEot) {
        const int ergebnis = empfangeneSumme == pruefsumme ? kUebertragungGut : kPruefsummeFalsch;
        ZeichenSchreiben(kAck);
        Pause(kPauseNachRahmenMs);
        return ergebnis;
    }
    ZeichenSchreiben(kNak);
    return kProtokollFehler;
}

int OctoPerimeter_klasse::EmpfangenUndSpeichern()
{
    for (;;) {
        std::memset(rahmenPuffer_.get(), 0, kRahmenPufferGroesse);
        DateiName().clear();

        const int ergebnis = UebertragungEmpfangen();
        String_class fehlerText;
        if (ergebnis == kProtokollFehler) {
            char anzahl[16];
            std::snprintf(anzahl, sizeof anzahl, "%2d", static_cast<int>(rahmenBytes_));
            fehlerText = String_class("communication error (") + anzahl + " bytes)";
        } else if (ergebnis == kQuittungFehler) {
            fehlerText = "write error";
        } else if (ergebnis != kUebertragungGut) {
            fehlerText = "unknown error";
        }

        if (ergebnis != kUebertragungGut) {
            // A line on which nothing arrived leaves the count at 0 and ends the loop silently;
            // the user is warned only once more than one byte of a frame was stored.
            if (SchnittstelleOffen() && rahmenBytes_ > 1)
                WarnungZeigen(
                    Text(kTextEmpfangsFehler) + "\n\n" + Text(kTextWiederholen) + "\n\n <" + fehlerText + ">",
                    0);
            return 1;
        }

        // The counter is shared by all objects of the class, so receivers on several ports draw
        // different numbers until it wraps from 65535 to 0. fetch_add gives the old value, so the
        // first frame gets 1.
        const uint16_t nummer = static_cast<uint16_t>(EmpfangsZaehler().fetch_add(1) + 1);
        platform::LocalDateTime jetzt;
        platform::LocalNow(jetzt);
        String_class verzeichnis = EmpfangsVerzeichnis();
        if (verzeichnis.empty())
            verzeichnis = System_klasse::ExchangeVerzeichnis();
        verzeichnis.AddBackslash();
        DateiName() = verzeichnis + Nullen(nummer, 3) + Nullen(jetzt.minute, 2) + Nullen(jetzt.second, 2) +
                      PortEndung(Einstellungen().port) + "." + "OC1";
        DateiEndung() = "OC1";
        // The perimeter has had its ACK and does not send the frame again: one that cannot be
        // stored now is kept until the folder takes it.
        DatenSpeichernOderBehalten(rahmenBytes_, rahmenPuffer_.get());
    }
}

// Supplies the base class with the reception warning's text id and the receive folder as currently
// set, which is empty while none has been set.
void OctoPerimeter_klasse::ZumSchlussAblegen()
{
    SerielleSchnittstelle_klasse::ZumSchlussAblegen(kTextEmpfangsFehler, EmpfangsVerzeichnis());
}
