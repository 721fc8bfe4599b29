#pragma once
// What the import told the user last, for the life of the process: the notices of exams that
// wait and of what could not be written come once in a while, not at every pass. GUI thread
// only.
#include <ctime>

struct ImportMeldungen {
    // The waiting exams: the tool-bar button's blink and the notice.
    bool ersterBlink = true;
    bool geblinkt = false;
    std::time_t letzterBlink = 0;
    // Told while exams wait, until they no longer do (and the viewing-mode notice with it).
    bool wartendGemeldet = false;
    bool nurLesenGemeldet = false;
    // A database (0) or the import backup (1) that could not be written; 0: not yet.
    std::time_t schreibfehler[2] = {0, 0};
    // The import backup that could not be opened; 0: not yet.
    std::time_t sicherungGescheitert = 0;
    // An open database whose folder could not be reached; 0: not yet.
    std::time_t unerreichbar = 0;

    // The process's one record.
    static ImportMeldungen& Programm();
};
