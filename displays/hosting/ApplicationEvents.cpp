/*
 * Turns an event record into a registered window message and queues it for a target object. Post
 * checks the entry count and the event id, finds the target, and packs the entries with
 * EreignisBlock. The resulting EreignisNachricht owns either that word block or, with a host, a
 * handle array made from it.
 */
#include "displays/hosting/ApplicationEvents.h"

#include <QCoreApplication>
#include <QWidget>

#include "core/MemoryManager.h"
#include "core/Velmorin.h"
#include "platform/MemoryMapping.h"
#include "ui/Application.h"

namespace displays {

const char* EreignisName(int ereignisId)
{
    switch (ereignisId) {
        case kSelectSeries:
            return "Velmorin event: Select series";
        case kDisplaySingle:
            return "Velmorin event: Display single";
        case kDisplayOdOs:
            return "Velmorin event: Display OD/OS";
        case kDisplayTrend:
            return "Velmorin event: Display Trend";
        case kDisplaySecondWindow:
            return "Velmorin event: Display zweites Fenster";
        default:
            return nullptr;
    }
}

std::vector<intptr_t> EreignisBlock(const ApplicationEvent& ereignis, bool schluesselFuerLeere)
{
    // The braces make one element holding the count; parentheses would make that many zeros.
    std::vector<intptr_t> block{ereignis.Eintraege.GetCount()};
    Table_class::Pos pos = ereignis.Eintraege.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* value = nullptr;
        ereignis.Eintraege.GetNextAssoc(pos, key, value);
        // Entries 7 with value -1 and 9 with value 500, walked in that order, give [2, 7, 500], or
        // [2, -1, 500] without the key rule.
        const auto wort = reinterpret_cast<intptr_t>(value);
        block.push_back(schluesselFuerLeere && (wort == 0 || wort == -1) ? key : wort);
    }
    return block;
}

EreignisNachricht::EreignisNachricht(int message, std::vector<intptr_t> block)
    : platform::WindowMessageEvent(message, 0, 0), block_(std::move(block))
{
    // Set only after the block has moved into the member, whose storage lParam points at; the
    // pointer is valid only while the message lives.
    lParam = reinterpret_cast<intptr_t>(block_.data());
}

EreignisNachricht::EreignisNachricht(int message, MemoryManager_klasse* speicher, int32_t handleArray)
    : platform::WindowMessageEvent(message, platform::kCurrentProcess, handleArray),
      speicher_(speicher),
      handleArray_(handleArray)
{
}

// Qt deletes a posted event after delivery and also when its receiver is destroyed first, so the
// handle array is given back either way.
EreignisNachricht::~EreignisNachricht()
{
    if (speicher_ && handleArray_)
        speicher_->FreeHandleArray(handleArray_);
}

int EreignisPoster_klasse::Post(const ApplicationEvent& ereignis)
{
    // Kapazitaet starts at 0, so until it is set only an event without entries passes.
    if (ereignis.Eintraege.GetCount() > Kapazitaet)
        return Velmorin_klasse::FehlerMelden(-4, "PostApplicationEvent", quelle_, 0);
    const char* name = EreignisName(ereignis.Ereignisid);
    const int message = name ? platform::RegisterMessageName(name) : 0;
    if (message == 0)
        return Velmorin_klasse::FehlerMelden(-3, "PostApplicationEvent", quelle_, 0);
    // A target that has since been destroyed reads as null and also falls back to the main window.
    QObject* ziel = Ziel;
    if (!ziel)
        if (Application_class* app = Application_class::Instance())
            ziel = app->MainWindow();
    if (Host) {
        // A missing target, a missing memory manager and a failed allocation all give 0 here and
        // share one error result.
        const int32_t handleArray =
            ziel && Speicher ? Speicher->AllocHandleArray(EreignisBlock(ereignis, false).data()) : 0;
        if (!handleArray)
            return Velmorin_klasse::FehlerMelden(-1, "PostApplicationEvent", quelle_, 0);
        // The queue takes ownership of the message; a result of 0 means queued, not yet handled.
        QCoreApplication::postEvent(ziel, new EreignisNachricht(message, Speicher, handleArray));
        return 0;
    }
    if (!ziel)
        return Velmorin_klasse::FehlerMelden(-2, "PostApplicationEvent", quelle_, 0);
    QCoreApplication::postEvent(ziel, new EreignisNachricht(message, EreignisBlock(ereignis)));
    return 0;
}

}  // namespace displays
