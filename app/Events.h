#pragma once
// External events: the 21 registered names with their fixed codes, the event record that a
// handler receives, and the lookup that turns an arriving registered message back into that
// record. Events of other processes arrive by name over the per-user socket with plain
// numbers: no address or handle is ever taken from another process; the cells of a display
// event come as numbers in the message's text. An event posted within the process may hand over a pointer
// array in lParam (wParam 0): element 0 the count n, elements 1..n the data.
#include <cstdint>
#include <map>
#include <string>

#include "core/StringClass.h"
#include "core/Table.h"

struct ExternesEreignisName {
    const char* name;
    int code;
};
extern const ExternesEreignisName kExterneEreignisse[21];

struct ApplicationEvent {
    String_class Text;
    String_class Ereignisname;
    int32_t Flag = 1;
    int32_t Nachricht = -1;
    int32_t Ereigniscode = -1;
    std::map<int, intptr_t> Daten;  // key 1..n
    int32_t Anzahl = 0;
    void* Zielfenster = nullptr;
    int32_t Zielthread = 0;
};

// Registers the 21 names and enters code -> message id; 1 when all codes were new (a code in
// the table already keeps its message id), 1 for a null table (nothing registered).
int ExterneEreignisseRegistrieren(Table_class* table);
// The event name of a code; "?" for a code without a name.
const char* EreignisNameZuCode(int code);
// The code whose message id is `message` (first match in the table's walk); 0 when none.
int EreignisCodeSuchen(const Table_class& table, int message);
// Builds the record of an arriving message; false when the message is no event. A display or
// selection event of another process names its raster cells in `text`, as decimal numbers
// separated by blanks (at most kMaxPeerCells; anything that is no such list gives no entries).
bool EreignisAufbauen(const Table_class& table, int message, intptr_t wParam, intptr_t lParam,
                      bool fromOtherProcess, ApplicationEvent& event,
                      const std::string& text = std::string());
constexpr int kMaxPeerCells = 256;
