#pragma once
// One Octopus 301/311 exam record, as the perimeter sends it behind the kind text "O30", and its
// conversion into a raw exam.
//
// In the device file the record starts at byte 38 (2 length bytes and a 36-byte head) and is
// 4348 bytes long; the object keeps it unchanged as its image. Texts are fields of 16-bit
// characters of which the low byte is taken (a 0 as a blank); numbers are 16-bit; the 101 point
// entries of 36 bytes start at record offset 712.
//
// Use: PufferUebernehmen with the device file's bytes, then UmwandlungNachGfRohdaten.
#include <array>
#include <cstdint>

#include "core/StringClass.h"
#include "core/Velmorin.h"

class GFRohdaten_klasse;

class Octo301Record_klasse : public Kollektion_klasse {
public:
    static constexpr int kKopfLaenge = 38;         // record start in the device file
    static constexpr int kRecordLaenge = 4348;     // record and image
    static constexpr int kDateiLeseLaenge = 4384;  // bytes of the device file the pick-up reads
    static constexpr int kPunktEintraege = 101;    // point entries the record holds
    // The header fields the conversion reads end here.
    static constexpr int kKopfFelderEnde = 510;

    Octo301Record_klasse();
    ~Octo301Record_klasse() override;

    // Takes the record from a buffer holding the device file from its first byte; `laenge` is
    // the number of bytes of `puffer` that came from the file. Record bytes beyond them stay
    // zero in the image. Returns 0.
    int16_t PufferUebernehmen(const uint8_t* puffer, int32_t laenge);

    // Fills `ziel` afresh (nothing of what it held before stays) with the exam in its
    // structured form. 0 on success; -1 when the record is refused (its header or the entries
    // it converts reach beyond the bytes received; OctoUmwandlungsFehlerText says so) or the
    // conversion failed. A count beyond the 101 entries converts these 101 and notes the cut
    // (octopus::KuerzungNotieren).
    int16_t UmwandlungNachGfRohdaten(GFRohdaten_klasse& ziel);

    // Code page member of the record (850); nothing uses it.
    int32_t& Codepage() { return codepage_; }

private:
    void HeaderUebernehmen(GFRohdaten_klasse& ziel);
    String_class FeldText(int offset, int zeichen) const;

    std::array<uint8_t, kRecordLaenge> bild_{};
    int32_t codepage_ = 850;
    int32_t vorhanden_ = 0;  // record bytes that came from the device file
};
