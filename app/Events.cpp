/*
 * Turns registered message ids into event records and back. ExterneEreignisseRegistrieren must
 * fill the table first, with the fixed code as key and the message id as value; EreignisAufbauen
 * then looks an arriving id up in it and fills the record's name and data. Where the data comes
 * from depends on the code and on whether the sender is another process.
 */
#include "app/Events.h"

#include "platform/LocalMessages.h"

const ExternesEreignisName kExterneEreignisse[21] = {
    {"Velmorin event: Close displays", 40016},
    {"Velmorin event: Set cursor", 32770},
    {"Velmorin event: Display series", 32832},
    {"Velmorin event: Display single", 32835},
    {"Velmorin event: Display OD/OS", 32836},
    {"Velmorin event: Display Trend", 32837},
    {"Velmorin event: Display zweites Fenster", 32845},
    {"Velmorin event: Select series", 32769},
    {"Velmorin event: Select single", 32765},
    {"Velmorin event: Select OD/OS", 32763},
    {"Velmorin event: Select trend", 32767},
    {"GDT_OpenPatient", 35010},
    {"GDT_ClosePatient", 35011},
    {"GDT_PatientWasClosed", 35012},
    {"GDT_ExitProgram", 35013},
    {"GDT_NewData", 35014},
    {"GDT_SendAllData", 35015},
    {"MSG_CLOSE_APP", 35020},
    {"MSG_POPUP_APP", 35021},
    {"MSG_CLOSE_PAT", 35022},
    {"MSG_CLOSE_WND", 35023},
};

int ExterneEreignisseRegistrieren(Table_class* table)
{
    if (!table)
        return 1;
    int result = 1;
    for (const ExternesEreignisName& entry : kExterneEreignisse) {
        const int message = platform::RegisterMessageName(entry.name);
        // The table stores pointers, so the id is packed into one as a plain number;
        // EreignisCodeSuchen unpacks it the same way. It must not be dereferenced.
        void* value = reinterpret_cast<void*>(static_cast<intptr_t>(message));
        if (!table->Add(entry.code, value))
            result = 0;  // the code keeps its first message id
    }
    return result;
}

const char* EreignisNameZuCode(int code)
{
    for (const ExternesEreignisName& entry : kExterneEreignisse)
        if (entry.code == code)
            return entry.name;
    return "?";
}

int EreignisCodeSuchen(const Table_class& table, int message)
{
    // The table is keyed by code, so finding a message id takes a walk over its entries. The
    // result 0 is free to mean "none" because the codes in use start far above it.
    Table_class::Pos pos = table.GetStartPosition();
    while (pos) {
        int32_t key = 0;
        void* value = nullptr;
        table.GetNextAssoc(pos, key, value);
        if (static_cast<int>(reinterpret_cast<intptr_t>(value)) == message)
            return key;
    }
    return 0;
}

namespace {
// The cells a peer names: "3 5 17"; a text that is anything else names none.
void PeerZellen(const std::string& text, ApplicationEvent& event)
{
    // Collected apart from the event and moved in at the end, so a text that goes wrong halfway
    // leaves no partial list.
    std::map<int, intptr_t> cells;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        // Nine digits at most, so std::stoi cannot overflow an int; a tenth digit stands where a
        // blank must be and voids the whole text.
        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - pos < 9)
            ++end;
        const bool number = end > pos && (end == text.size() || text[end] == ' ');
        if (!number || static_cast<int>(cells.size()) >= kMaxPeerCells)
            return;
        // Keys count from 1: "3 5 17" gives 1 to 3, 2 to 5 and 3 to 17. A 257th number voids the
        // list instead of cutting it short.
        cells[static_cast<int>(cells.size()) + 1] = std::stoi(text.substr(pos, end - pos));
        pos = end;
    }
    event.Daten = std::move(cells);
}
}  // namespace

bool EreignisAufbauen(const Table_class& table, int message, intptr_t wParam, intptr_t lParam,
                      bool fromOtherProcess, ApplicationEvent& event, const std::string& text)
{
    const int code = EreignisCodeSuchen(table, message);
    if (code < 1)
        return false;
    event.Ereignisname = EreignisNameZuCode(code);
    const bool windowPair = code == 35010 || code == 35011 || code == 35013 || code == 35015;
    const bool noData = code >= 35020 && code <= 35023;
    if (noData)
        return true;
    if (windowPair) {
        // The value as received; a window of another program is never taken from a message.
        event.Daten[1] = wParam;
        return true;
    }
    // Must stay ahead of the lParam step below: an address from another process means nothing
    // here.
    if (fromOtherProcess) {
        PeerZellen(text, event);
        return true;
    }
    // Still a valid event, just one without data.
    if (wParam != 0 || lParam == 0)
        return true;
    const auto* array = reinterpret_cast<const intptr_t*>(lParam);
    // An array {2, 7, 9} gives entry 1 the value 7 and entry 2 the value 9.
    for (intptr_t i = 1; i <= array[0]; ++i)
        event.Daten[static_cast<int>(i)] = array[i];
    return true;
}
