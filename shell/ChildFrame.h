#pragma once
// The base of the program's MDI child windows (the test-list window of a database and the
// display containers): its own menu object, a title text that wins over later titles, a
// request carried out later, and hooks for painting, showing, hiding, closing, activation,
// resizing and keys. The main window learns of creation and of every close through "Velmorin
// event: User Interface". GUI thread only.
//
// Titles are deferred: a new title shows first as as many blanks as it has characters and is
// set (through TitelSetzen) once the events posted before it have run. One title change is
// pending at a time for all child frames together; a change while one is pending is applied at
// once.
#include <QMdiSubWindow>
#include <QPointer>
#include <cstdint>

#include "core/StringClass.h"

class Menu_klasse;
class QMenu;

// What a key press hands to TasteVerarbeiten: key code, repeat count, flags, the character.
struct TastenRecord {
    int32_t taste = 0;
    int32_t wiederholung = 0;
    int32_t flags = 0;
    int32_t zeichen = 0;
    int16_t reserve1 = 0;
    int16_t reserve2 = 0;
};

class ChildFrame_class : public QMdiSubWindow {
public:
    ChildFrame_class();
    ~ChildFrame_class() override;

    // Creates the window in the main window's MDI client and loads the child menu into the
    // menu object; 1 on success.
    virtual int Erzeugen();
    // Run when the posted request arrives; the base returns the stored code.
    virtual int AuftragAusfuehren();
    virtual void Zeichnen(const QRect&) {}
    // Creates the window when needed (without a menu) and shows it.
    virtual void Show();
    virtual void Hide();
    // Asks the window to close (once); an override returns 0 to refuse. Always 1 here.
    virtual int Close();
    virtual void NachVorneHolen();
    virtual void Deaktiviert() {}
    virtual void Resize() {}
    virtual void TasteVerarbeiten(const TastenRecord&) {}

    // Stores the code and posts the request; 1 when posted.
    int AuftragPosten(int code);
    // The stored title text when it is not blank, else `text`.
    void TitelSetzen(const String_class& text);
    Menu_klasse* Menu() const { return menu_; }
    // Takes over a menu shared with others (a document template's): not destroyed here.
    void MenuUebernehmen(QMenu* menu);

    String_class TitelText;
    int InhaltBereit = 0;
    int Schliesst() const { return closing_; }
    int RequestCode() const { return requestCode_; }

    // Called by the main frame when the MDI activation changes.
    void Aktivierung(bool activated);
    // F1: the context help of the child (or of the active dialog), else the program's help.
    void HilfeBefehl();
    // The icon the child shows: picture `id` of the language bundle in use.
    void IconSetzen(int id);

    // The child frames' icon.
    static constexpr int kIconId = 107;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool InMdiArea();
    void PostUserInterface(QWidget* mainWindow);

    Menu_klasse* menu_ = nullptr;
    QMenu* loadedMenu_ = nullptr;  // the child menu Erzeugen loaded (owned)
    QPointer<QWidget> mainWindow_;
    QString shownTitle_;  // the title the window shows
    int requestCode_ = 0;
    int closing_ = 0;
    bool inShowWindow_ = false;
    bool inActivation_ = false;
};
