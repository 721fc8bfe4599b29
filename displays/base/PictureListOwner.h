#pragma once
// What the exam picture list box needs of the display window that owns it: the form it lies
// in, the form's two scroll bars, the reference rectangle its placement is relative to, and
// where a right click goes.
#include "core/Utilities.h"

class QWidget;
class ScrollBar_class;
struct ListenMausEreignis;

class BildListenBesitzer_klasse {
public:
    virtual ~BildListenBesitzer_klasse() = default;
    // The owner's form; null while it has none (the box then lays nothing out).
    virtual QWidget* Formular() = 0;
    // The form's scroll bar of kind 1 (horizontal) or 2 (vertical), or null.
    virtual ScrollBar_class* ScrollBalken(int art) = 0;
    // The rectangle the box's place and size are fractions of.
    virtual Rechteck_klasse Referenzrechteck() = 0;
    // A right click in the box.
    virtual void RechtsKlick(const ListenMausEreignis&) {}
};
