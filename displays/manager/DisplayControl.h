#pragma once
// The display control of one display kind: the widget a display container holds. It creates the
// display window of its kind as its child (single exam, right/left eye; a kind whose window
// cannot be made leaves the control without a window), hands it the exams, passes key presses
// to it (Shift and Ctrl alone never reach it) and posts the window's application events with a
// capacity of the exams handed over.
//
// Every operation is safe once the display window is gone: the control watches the window's
// widget and answers 0 without it. GUI thread only.
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "displays/base/ModuleForm.h"
#include "displays/hosting/ApplicationEvents.h"

class DisplayFenster_klasse;
class SerieFenster_klasse;

class DisplayControl_klasse : public QWidget, public AnzeigeSteuerung_class {
public:
    // `art`: 151 series, 152 single exam, 153 right/left eye, 154 trend.
    DisplayControl_klasse(int art, QWidget* parent);
    ~DisplayControl_klasse() override;

    // True when the display window of the kind exists.
    bool HatFenster() const;
    int Art() const { return art_; }

    // `feld` holds the count n, then n raw-block addresses; null changes nothing and gives 0.
    // 1 when the window accepted the exams.
    int SetData(int host, const intptr_t* feld);
    void Show();
    void Hide();
    int Close();
    void Update();
    void SetToolBarButton(int id);
    int CheckToolBarButton(int id);
    void Zoom(int massStab);
    int Print(int automatisch);
    void Resize(int x, int y, int breite, int hoehe);
    // Series only: selects the exam of a key in the exam list (its result, 0 without the list);
    // switches the list to mode 1 (across) or 2 (down) and redraws.
    int SetCursor(int schluessel);
    void AusgabeRichtung(int modus);

    void PostApplicationEvent(const displays::ApplicationEvent& ereignis) override;
    void TasteGedrueckt(const TastenEreignis& taste) override;

    displays::EreignisPoster_klasse& Poster() { return poster_; }
    int Kapazitaet() const { return kapazitaet_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    DisplayFenster_klasse* Fenster() const;

    int art_;
    int host_ = 0;
    int kapazitaet_ = 0;
    QPointer<QWidget> widget_;
    DisplayFenster_klasse* fenster_ = nullptr;
    ModulForm_class* form_ = nullptr;
    SerieFenster_klasse* serie_ = nullptr;
    displays::EreignisPoster_klasse poster_;
};
