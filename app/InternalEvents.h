#pragma once
// The internal events that act on the active database and on files of the exchange folder
// rather than on displays: the new-version notice (-1022), the perimeter start (-1021), the test
// list brought to the front (-1018) and the two searches (-1007, -1006). The script handler
// hands them here. GUI thread only.
#include <cstdint>

class QObject;

// Carries out `code` for the database object of the active window (`database`, may be null);
// 1 when the code is one of these, else 0.
int DatenbankEreignis(int16_t code, QObject* database);
