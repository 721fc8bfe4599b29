#pragma once
// The application events of the displays: what the user did in a display (show this exam in
// another display, select exams of a series) travels as a registered message to the
// application's own event dispatch, which rebuilds the event record from the message's word
// block and acts on it.
//
// The record (displays::ApplicationEvent) carries the event id and a table of entries; the
// poster (EreignisPoster_klasse, one per display control) turns it into the block: word 0 the
// count n, words 1..n the entries in the table's walk order, each the entry's value, or its key
// when the value is 0 or -1 (a display that sends record numbers enters them with -1). The
// words are pointer-sized, as the application's dispatch reads them. Each posted message owns
// its block, so a second event posted before the first was handled leaves the first intact.
//
// A poster with a host (a caller that handed the exams over as a handle array of the memory
// manager) posts the event's values instead: each value must be a shared block of the memory
// manager; the message carries the current-process pseudo-handle as wParam and the handle of a
// handle array of those blocks as lParam, and owns that handle array (given back when the
// message is gone). No key stands in for a value there.
//
// Results of Post: 0 posted; -4 more entries than the capacity of the last exam hand-over;
// -3 an event id without a registered message; -2 no window to post to; -1 the same on the
// host road (or no handle array). Failures are reported through the common error report with
// the poster's source name. GUI thread only.
#include <QPointer>
#include <cstdint>
#include <vector>

#include "core/StringClass.h"
#include "core/Table.h"
#include "platform/LocalMessages.h"

class MemoryManager_klasse;
class QObject;

namespace displays {

// Event ids the displays post.
enum : int {
    kSelectSeries = 32769,
    kDisplaySingle = 32835,
    kDisplayOdOs = 32836,
    kDisplayTrend = 32837,
    kDisplaySecondWindow = 32845,
};

struct ApplicationEvent {
    String_class Text;
    String_class Ereignisname;
    int32_t Flag = 1;
    int32_t Reserve = -1;
    int32_t Ereignisid = -1;
    Table_class Eintraege;
    int32_t Wert1 = 0;
    int32_t Wert2 = 0;
    int32_t Wert3 = 0;
};

// The registered name of a display event id; null for any other id.
const char* EreignisName(int ereignisId);
// The block of an event: [n, entry 1, ..., entry n] in the table's walk order. An entry is its
// value; with `schluesselFuerLeere` an entry whose value is 0 or -1 gives its key instead (the
// host road hands values only).
std::vector<intptr_t> EreignisBlock(const ApplicationEvent& ereignis, bool schluesselFuerLeere = true);

// A posted display event: a window message whose lParam points at the block it owns, or, on
// the host road, holds the handle array it owns.
class EreignisNachricht : public platform::WindowMessageEvent {
public:
    EreignisNachricht(int message, std::vector<intptr_t> block);
    EreignisNachricht(int message, MemoryManager_klasse* speicher, int32_t handleArray);
    ~EreignisNachricht() override;
    const std::vector<intptr_t>& Block() const { return block_; }
    int32_t HandleArray() const { return handleArray_; }

private:
    std::vector<intptr_t> block_;
    MemoryManager_klasse* speicher_ = nullptr;
    int32_t handleArray_ = 0;
};

class EreignisPoster_klasse {
public:
    explicit EreignisPoster_klasse(const char* quelle) : quelle_(quelle) {}

    // The number of exams of the last hand-over: events with more entries are refused.
    int Kapazitaet = 0;
    // Where events go; null: the application's main window.
    QPointer<QObject> Ziel;
    // Non-zero: the events go the host road (see above), with the handle arrays of `Speicher`.
    int Host = 0;
    MemoryManager_klasse* Speicher = nullptr;

    int Post(const ApplicationEvent& ereignis);

private:
    const char* quelle_;
};

}  // namespace displays
