#pragma once
// The delete dialog: asks, for one exam at a time, whether it is to be deleted. Three texts
// (the question, the patient, the exam) above four buttons; the dialog ends with the id of the
// button pressed. Closing it (close box, Esc) counts as cancel.
//
// While a DialogScript is installed (tests) Ausfuehren records the dialog (kind Choice, the
// three texts joined by line feeds) and takes its result from the script.
#include <QDialog>

#include "core/HandlerLink.h"
#include "core/StringClass.h"

class QLabel;
class QPushButton;

class LoeschenDialog_class : public QDialog {
public:
    enum : int { kJa = 6, kNein = 7, kJaAlle = 1045, kAbbrechen = 2 };

    explicit LoeschenDialog_class(QWidget* parent = nullptr);
    ~LoeschenDialog_class() override;

    // Installs the button handler and returns the previous one. With a handler a button ends
    // the dialog only when the handler answers non-zero.
    HandlerLink_class HandlerSetzen(const HandlerLink_class& handler);
    // The id of the button whose handler runs, else 0.
    int GedrueckterKnopf() const { return gedrueckt_; }

    // Runs the dialog modally: 6, 7, 1045 or 2.
    int Ausfuehren();

    String_class Text1;
    String_class Text2;
    String_class Text3;

protected:
    void reject() override;

private:
    void Gedrueckt(int id);

    QPushButton* nein_ = nullptr;  // the default button

    HandlerLink_class handler_;
    int gedrueckt_ = 0;
    QLabel* zeilen_[3] = {};
};
