#pragma once
// The parts of the File menu that follow the program's state, brought up to date each time the
// menu opens: the recent databases above Exit (at most nine, "&1 <shortened path>" with the
// commands 57616 to 57624; greyed in link mode and with a standard database) and Save As, greyed
// in viewing mode, with a standard database and for a database that is not the program's own
// kind. GUI thread only.
#include "core/StringClass.h"

class QMenu;

namespace dateimenue {

constexpr int kEintraege = 9;

void Aktualisieren(QMenu* datei);

// The path as the menu shows it: whole when it has at most `laenge` characters; else its root,
// "..." and as many of its last parts as fit; the file name alone when not even that fits.
String_class PfadKuerzen(const String_class& pfad, int laenge);

}  // namespace dateimenue
