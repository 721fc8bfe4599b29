#pragma once
// The Octopus device object and its serial link.
//
// An Octopus perimeter sends each exam as one framed transmission:
//
//     perimeter ENQ (0x05)          receiver ACK (0x06)
//     perimeter STX (0x02), length n (2 bytes, low first), n data bytes,
//               checksum (2 bytes, low first: 0xFFFF minus the sum of the data bytes, 16-bit),
//               EOT (0x04)
//     receiver  ACK after the EOT, NAK (0x15) for anything else
//
// A reception (EmpfangenUndSpeichern, run by the worker when characters arrive) takes
// transmissions one after the other until one fails and stores each good one as a device file
// "<counter><minute><second>.COM<port>.OC1" in the receive folder: the length bytes, the data
// and the checksum bytes (n + 4 bytes). The receive folder is the module's (ModuleState.h);
// while no control has set it, the default exchange folder. The normal end of a reception is
// the missing ENQ after the perimeter's last frame, answered with one NAK.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/StringClass.h"
#include "formats/SerialPort.h"

class OctoPerimeter_klasse : public SerielleSchnittstelle_klasse {
public:
    // The largest frame kept: 2 length bytes, 9996 data bytes, 2 checksum bytes.
    static constexpr int kRahmenPufferGroesse = 10000;

    // Results of UebertragungEmpfangen.
    enum : int {
        kUebertragungGut = 0,
        kProtokollFehler = 2,   // a byte did not come or was not the control byte; NAK sent
        kQuittungFehler = 6,    // the ACK answering the ENQ could not be written
        kPruefsummeFalsch = 7,  // checksum mismatch; ACK sent all the same, nothing stored
    };

    OctoPerimeter_klasse();
    ~OctoPerimeter_klasse() override;

    // One reception: transmissions until one fails, each good one stored as a device file (kept
    // in memory until a later poll when the folder refuses it, DatenSpeichernOderBehalten). A
    // failed transmission that had stored more than one byte is reported with a warning (queued
    // to the GUI thread when this runs on the worker), unless the port was closed meanwhile.
    // Always 1.
    int EmpfangenUndSpeichern() override;
    // One transmission into the frame buffer; see the results above.
    virtual int UebertragungEmpfangen();
    // The last try when the device goes, its reception ended: each frame still kept (its device
    // file could not be written) is lost, and told as not stored.
    void ZumSchlussAblegen();

    // The bytes stored during the last transmission and the frame buffer holding them.
    int16_t RahmenBytes() const { return rahmenBytes_; }
    const unsigned char* RahmenPuffer() const { return rahmenPuffer_.get(); }

    // Numbers the stored files; one counter for all Octopus devices of the library, 0 at load,
    // wrapping after 65535.
    static std::atomic<uint16_t>& EmpfangsZaehler();

private:
    // Keeps a received byte in the frame buffer.
    void Speichern(unsigned char zeichen);
    // Reads a word sent low byte first and keeps both bytes in the frame; the result is that
    // of the second read.
    int WortLesen(uint16_t& wert);

    int16_t rahmenBytes_ = 0;
    std::unique_ptr<unsigned char[]> rahmenPuffer_;
};
