// External events of another process: byte 0 picks one of the registered event names, the rest is
// the message's text (the cells a display event names), through the event record's lookup.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Events.h"
#include "core/Table.h"
#include "platform/LocalMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Table_class* table = [] {
        auto* t = new Table_class();
        ExterneEreignisseRegistrieren(t);
        return t;
    }();
    if (size == 0)
        return 0;
    const ExternesEreignisName& name = kExterneEreignisse[data[0] % 21];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ApplicationEvent event;
    EreignisAufbauen(*table, platform::RegisteredMessageId(name.name), 1, 2, true, event, text);
    return static_cast<int>(event.Daten.size()) > kMaxPeerCells ? 1 : 0;
}
