#pragma once
// A display container: the window of the main window's client area in which one display kind
// lives (151 series, 152 single exam, 153 right/left eye, 154 trend). Its first Initialisieren
// creates the display control of its kind; from then on every command to the display goes
// through the container. A kind whose display cannot be created stays unavailable: the
// container shows the kind's warning and answers -1, and the program goes on.
//
// Where the containers live comes from the program's container surroundings (set by the main
// program): the client area they are added to, the main window's client size and the heights of
// the docked bars. Without surroundings a container is a window of its own and places itself in
// a 300 x 300 area. GUI thread only.
#include <QMdiSubWindow>
#include <QPointer>
#include <QSize>
#include <cstdint>

#include "core/StringClass.h"
#include "displays/manager/ContainerPlacement.h"

class QMdiArea;
class DisplayControl_klasse;

class ContainerUmgebung {
public:
    virtual ~ContainerUmgebung() = default;
    // The client area the containers are windows of (null: none).
    virtual QMdiArea* Bereich() = 0;
    // The main window's client size, tool bar and status bar included.
    virtual QSize HauptfensterGroesse() = 0;
    // The heights of the tool bar and the status bar when docked and visible, else 0.
    virtual int WerkzeugleisteHoehe() = 0;
    virtual int StatusleisteHoehe() = 0;
    // The container's display was created: the main window's menu and tool bar follow it.
    virtual void ContainerAktiviert(QMdiSubWindow*) {}
    // The series container was closed while visible: the other displays of its database go and
    // its test list comes to the front.
    virtual void SerieGeschlossen(QMdiSubWindow*) {}

    static ContainerUmgebung* Programm();
    static void Setzen(ContainerUmgebung* umgebung);
};

class DisplayContainer_klasse : public QMdiSubWindow {
public:
    explicit DisplayContainer_klasse(int art);
    ~DisplayContainer_klasse() override;

    int Art() const { return art_; }
    String_class* TitelText() { return &titel_; }
    void* Dokument() const { return dokument_; }

    // 0 when the container is ready, -1 when its display could not be created (warning shown).
    int16_t Initialisieren(void* dokument);
    void PositionEinstellen(int richtung, int ganz);
    void TitelSetzen(String_class text);
    const ContainerPlatz& Platz() const { return platz_; }

    // Forwarding to the display control; nothing (0) before a display was created.
    int SetData(int host, const intptr_t* feld);
    void Show();
    void Hide();
    int Close();
    void Update();
    void SetToolBarButton(int id);
    int CheckToolBarButton(int id);
    void Zoom(int massStab);
    void Print(int automatisch);
    int SetCursor(int schluessel);
    void AusgabeRichtungSetzen(int richtung);
    void Resize();

    DisplayControl_klasse* Control() const { return control_; }
    bool FormVorhanden() const { return control_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int art_;
    void* dokument_ = nullptr;
    String_class titel_;
    DisplayControl_klasse* control_ = nullptr;
    bool formVersucht_ = false;
    bool initialisiert_ = false;
    bool schliesst_ = false;
    ContainerPlatz platz_;
};
