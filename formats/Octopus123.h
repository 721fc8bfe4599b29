#pragma once
// One Octopus 1-2-3 exam record, as an Octopus 1-2-3 perimeter sends it behind the kind text
// "O123", and its conversion into a raw exam.
//
// In the device file the record starts at byte 38 (2 length bytes and a 36-byte head). The
// object keeps an image of the record at record offsets (file offset - 38), 1764 bytes, with
// its texts turned from code page 850 into 1252 within their widths (all but the second
// diagnosis part at 134 and the text at 167, which stay as they came).
//
// Use: PufferUebernehmen with the device file's bytes, then UmwandlungNachGfRohdaten; after a
// failed conversion PatientenName and Auge name the exam in the import error report.
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class GFRohdaten_klasse;

class Octo123Record_klasse : public Kollektion_klasse {
public:
    static constexpr int kKopfLaenge = 38;         // record start in the device file
    static constexpr int kBildGroesse = 1764;      // record image
    static constexpr int kDateiLeseLaenge = 1768;  // bytes of the device file the pick-up reads
    static constexpr int kPunktEintraege = 101;    // point entries the record holds
    // The last record byte the conversion reads (the strategy code) ends here; a record with
    // fewer bytes is refused.
    static constexpr int kBenoetigteLaenge = 1727;

    Octo123Record_klasse();
    ~Octo123Record_klasse() override;

    // Takes the record from a buffer holding the device file from its first byte; `laenge` is
    // the number of bytes of `puffer` that came from the file. Record bytes beyond them stay
    // zero in the image (and a conversion then refuses the record). Returns 0.
    int16_t PufferUebernehmen(const uint8_t* puffer, int32_t laenge);

    // Fills `ziel` afresh (nothing of what it held before stays) with the exam in its
    // structured form. 0 on success; -1 when the record is refused (shorter than it must be;
    // OctoUmwandlungsFehlerText says so) or the conversion failed. A count beyond the 101
    // entries converts these 101 and notes the cut (octopus::KuerzungNotieren).
    int16_t UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel);

    // Last name, ", ", first name (each trimmed; the comma also with a blank first name), at
    // most 31 characters.
    String_class PatientenName() const;
    // The short eye text (SetEyeText, width 0) of the right eye for eye byte 0, the left eye
    // for 1; "?" otherwise.
    String_class Auge() const;

    // Code page of the record's texts: 850.
    int32_t& Codepage() { return codepage_; }

private:
    void HeaderUebernehmen(GFRohdaten_klasse& ziel);
    String_class FeldText(int offset, int breite) const;

    std::array<uint8_t, kBildGroesse> bild_{};
    int32_t codepage_ = 850;
    int32_t vorhanden_ = 0;  // record bytes that came from the device file
};
