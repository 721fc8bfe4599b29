#pragma once
// Where a display container goes in the main window: by percentages of the main window's whole
// client area (tool bar and status bar included). The series display takes the left 23 % (series
// direction 2) or the top 25 % (direction 1); the other displays take the rest. Only the left edge
// is taken from the width less 8 pixels. A container reaching the bottom (y + h above 98 %) gives
// up the heights of the docked, visible tool bar and status bar (0 passed for a bar that is
// floating or hidden).
struct ContainerPlatz {
    int Links = 0;
    int Oben = 0;
    int Rechts = 0;
    int Unten = 0;
    int Breite = 0;
    int Hoehe = 0;
};

// `art` is the container kind (151 series, 152 single, 153 right/left, 154 trend); `ganz`
// non-zero gives the whole area. `breite` x `hoehe` is the main window's client size.
ContainerPlatz ContainerPlatzBerechnen(int art, int richtung, int ganz, int breite, int hoehe,
                                       int werkzeugleisteHoehe, int statusleisteHoehe);
