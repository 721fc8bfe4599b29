#pragma once
// The calls of a window, and the destruction that waits for them.
//
// A call of a window is anything the window runs that may wait in a nested event loop: its
// command, a modal dialog or a notice it opens. While one runs, another event (a link's close,
// the end of the session, a command line handed over by a second start) may close the window;
// destroying it then would pull it from under the code that resumes when the dialog returns.
// So a window is destroyed through Zerstoeren: at once when no call of it (or of a window it
// holds) runs, else it is hidden at once and destroyed once the last of those calls has
// returned. The code that resumes after a nested event loop asks its call whether its window
// still stands (Besteht) and stops quietly when not.
//
// A window holds its child objects and the objects given to it with BesitzerSetzen (a menu
// object its window owns without being its Qt parent). GUI thread only.
#include <QPointer>
#include <vector>

class QObject;

class WindowCall_class {
public:
    // A call of `window` runs from here until this object goes (null: a call of no window, which
    // never stands).
    explicit WindowCall_class(QObject* window);
    ~WindowCall_class();
    WindowCall_class(const WindowCall_class&) = delete;
    WindowCall_class& operator=(const WindowCall_class&) = delete;

    // True while the window exists and no destruction of it, or of a window holding it, waits.
    bool Besteht() const;
    // True while the window the call runs in stands: the call's object when it is a window, else
    // the first window holding it (a menu object replaced meanwhile leaves its window standing).
    bool FensterBesteht() const;
    QObject* Fenster() const { return fenster_; }

    // Destroys the window now (true), or, while a call of it or of a window it holds runs, hides
    // it and destroys it once the last of those calls has returned (false). Null: true.
    static bool Zerstoeren(QObject* window);
    // The window's destruction waits for a call, or the destruction of a window holding it does.
    static bool Wartet(const QObject* window);
    // The number of calls running now of the window or of a window it holds.
    static int Laufend(const QObject* window);
    // `objekt` belongs to `besitzer` as its child does: a call of the object is a call of the
    // owner, and a waiting destruction of the owner holds the object too. Null owner: none.
    static void BesitzerSetzen(QObject* objekt, QObject* besitzer);
    // The calls running now, the oldest first.
    static std::vector<const WindowCall_class*> Laufende();

private:
    QPointer<QObject> fenster_;
    // The window and every window holding it when the call began.
    std::vector<QPointer<QObject>> kette_;
};
