#pragma once
// The HFA device object and its serial link.
//
// An HFA perimeter sends each exam as one transmission of hexadecimal text (formats/HfaRecord.h)
// ended by EOT (0x04); the receiver listens only and never sends a byte. A reception
// (EmpfangenUndSpeichern, run by the worker when characters arrive) takes transmissions one after
// the other and stores each complete one, without its EOT, as a device file
// "<counter><minute><second>.COM<port>.hfa" in the receive folder:
//
//   - EOT after more than 400 characters: complete; EOT after 400 or fewer: "read error";
//   - silence after more than 600 characters: complete (the perimeter left out the EOT);
//     silence after 21 to 600: "read error"; silence after 20 or fewer: line noise, dropped,
//     and the reception goes on listening;
//   - 6000 characters without EOT: "buffer overflow error".
//
// A complete transmission whose device file cannot be written (the receive folder refuses it for
// a while) is kept in memory and stored at a later poll (DatenSpeichernOderBehalten); only one
// still kept when the device goes is told as not stored: the perimeter sends an exam once.
// A failed transmission ends the reception with a warning (queued to the GUI thread when this
// runs on the worker). The reception also ends, at once and without a warning, when the port
// is closed or the reception is no longer active (the receiver control stops).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/SerialPort.h"

class HfaPerimeter_klasse : public SerielleSchnittstelle_klasse {
public:
    static constexpr int kPufferGroesse = 6000;
    static constexpr const char* kEndung = "hfa";

    // Results of UebertragungEmpfangen.
    enum : int {
        kUebertragungGut = 0,
        kPufferVoll = 1,  // 6000 characters without EOT
        kLesefehler = 5,  // too short, or broken off
    };

    HfaPerimeter_klasse();
    ~HfaPerimeter_klasse() override;

    // One reception: transmissions until one fails or the link stops. Always 1.
    int EmpfangenUndSpeichern() override;
    // One transmission into the receive buffer; see the results above.
    virtual int UebertragungEmpfangen();

    // The characters stored during the current transmission and the buffer holding them.
    int16_t ZeichenAnzahl() const { return anzahl_; }
    const char* Puffer() const { return puffer_.get(); }

    // The last try when the device goes, its reception ended: each transmission still kept is
    // lost, and told as not stored.
    void ZumSchlussAblegen();

    // A stop of the reception while the perimeter sent: the bytes the line received and nobody
    // read, after those of the transmission under way at the stop. Each transmission they
    // complete with its EOT (more than 400 characters, fewer than 6000) is stored or kept as a
    // reception stores it; what is too short, and a rest without EOT (the perimeter was still
    // sending), is dropped.
    void UngelesenesUebernehmen(const std::string& ungelesen) override;

    // Numbers the stored files; one counter for all HFA devices of the library, 0 at load,
    // wrapping after 65535.
    static std::atomic<uint16_t>& EmpfangsZaehler();

private:
    // 1 when the link has been stopped (port closed or reception no longer active).
    bool Gestoppt();
    // Stores or keeps a complete transmission under the next name of the counter.
    void UebertragungAblegen(int laenge, const char* daten);

    int16_t anzahl_ = 0;
    // The characters of the transmission under way when the reception stopped (in the buffer).
    int16_t unterwegs_ = 0;
    bool eotGelesen_ = false;  // the last transmission ended with its EOT
    std::unique_ptr<char[]> puffer_;
};
