/*
 * Keeps one pointer to the program's options record and answers the option queries through it.
 * While the pointer is null, a fallback record with no configured device stands in, so callers get
 * a usable reference in either case and need no check of their own.
 */
#include "formats/ExchangeOptions.h"

#include "core/StringClass.h"
#include "platform/CommandLine.h"

namespace {

const OptionsRecord* registriert = nullptr;

// The perimeter software is the last of the configured devices.
constexpr int kPerimeterSoftwarePlatz = OptionsRecord::Width::ConfiguredDevices - 2;

const OptionsRecord& OhneOptionen()
{
    static const OptionsRecord leer = [] {
        OptionsRecord r;
        for (int i = 0; i < OptionsRecord::Width::ConfiguredDevices; ++i)
            r.SetConfiguredDevice(i, OptionsRecord::kNoDevice);
        return r;
    }();
    return leer;
}

}  // namespace

void AustauschOptionenSetzen(const OptionsRecord* optionen)
{
    registriert = optionen;
}

const OptionsRecord& AustauschOptionen()
{
    return registriert ? *registriert : OhneOptionen();
}

int AustauschCodepage()
{
    if (AustauschOptionen().ChangeUmlauts())
        return 850;
    String_class zeile(platform::ProcessCommandLine());
    // The copy is upper-cased before the search, so "/changepage" is found as well.
    zeile.ToUpper(1);
    return zeile.find("/CHANGEPAGE") != std::string::npos ? 850 : 1252;
}

int PerimeterSoftwareGeraet()
{
    return AustauschOptionen().ConfiguredDevice(kPerimeterSoftwarePlatz);
}
