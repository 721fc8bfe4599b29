#include "ui/WindowCall.h"

#include <QObject>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "ui/DialogRun.h"

namespace {
// The calls running now, the oldest first.
std::vector<WindowCall_class*> g_aufrufe;
// Windows whose destruction waits for a call.
std::vector<QPointer<QObject>> g_wartend;
// Objects and the windows that own them without being their Qt parent.
std::vector<std::pair<QPointer<QObject>, QPointer<QObject>>> g_besitzer;

QObject* Halter(const QObject* objekt)
{
    for (const auto& [o, besitzer] : g_besitzer)
        if (o.data() == objekt && besitzer)
            return besitzer;
    return objekt->parent();
}

// The window and every window holding it.
std::vector<QPointer<QObject>> Kette(QObject* fenster)
{
    std::vector<QPointer<QObject>> kette;
    for (QObject* o = fenster; o && kette.size() < 256; o = Halter(o))
        kette.emplace_back(o);
    return kette;
}

bool Wartend(const QObject* objekt)
{
    return std::any_of(g_wartend.begin(), g_wartend.end(),
                       [objekt](const QPointer<QObject>& w) { return w && w.data() == objekt; });
}

bool Gehalten(const QObject* fenster)
{
    return WindowCall_class::Laufend(fenster) > 0;
}

// Destroys the waiting windows that no call holds any more.
void Aufraeumen()
{
    std::vector<QPointer<QObject>> frei;
    for (auto it = g_wartend.begin(); it != g_wartend.end();) {
        if (!*it) {
            it = g_wartend.erase(it);
        } else if (!Gehalten(*it)) {
            frei.push_back(*it);
            it = g_wartend.erase(it);
        } else {
            ++it;
        }
    }
    // Out of the stack of the call that just returned: the code around it (an event handler of
    // one of these windows) finishes before the window goes.
    for (const QPointer<QObject>& fenster : frei)
        if (fenster)
            fenster->deleteLater();
    g_besitzer.erase(std::remove_if(g_besitzer.begin(), g_besitzer.end(),
                                    [](const auto& eintrag) { return !eintrag.first || !eintrag.second; }),
                     g_besitzer.end());
}
}  // namespace

WindowCall_class::WindowCall_class(QObject* window) : fenster_(window), kette_(Kette(window))
{
    g_aufrufe.push_back(this);
}

WindowCall_class::~WindowCall_class()
{
    g_aufrufe.erase(std::remove(g_aufrufe.begin(), g_aufrufe.end(), this), g_aufrufe.end());
    Aufraeumen();
}

bool WindowCall_class::Besteht() const
{
    if (!fenster_)
        return false;
    for (const QPointer<QObject>& o : kette_)
        if (!o || Wartend(o))
            return false;
    return !Wartet(fenster_);
}

bool WindowCall_class::FensterBesteht() const
{
    for (const QPointer<QObject>& o : kette_) {
        if (!o)
            return false;
        if (o->isWidgetType())
            return !Wartet(o);
    }
    return Besteht();
}

bool WindowCall_class::Zerstoeren(QObject* window)
{
    if (!window)
        return true;
    if (!Gehalten(window)) {
        g_wartend.erase(std::remove_if(g_wartend.begin(), g_wartend.end(),
                                       [window](const QPointer<QObject>& w) { return w.data() == window; }),
                        g_wartend.end());
        delete window;
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(window))
        widget->hide();
    if (!Wartend(window))
        g_wartend.emplace_back(window);
    // Every dialog standing over a call of the window ends now, answered as cancelled; the
    // window goes once those calls have returned.
    DialogLauf_class::Beenden();
    return false;
}

std::vector<const WindowCall_class*> WindowCall_class::Laufende()
{
    return {g_aufrufe.begin(), g_aufrufe.end()};
}

bool WindowCall_class::Wartet(const QObject* window)
{
    for (const QObject* o = window; o; o = Halter(o))
        if (Wartend(o))
            return true;
    return false;
}

int WindowCall_class::Laufend(const QObject* window)
{
    if (!window)
        return 0;
    int anzahl = 0;
    for (const WindowCall_class* aufruf : g_aufrufe)
        for (const QPointer<QObject>& o : aufruf->kette_)
            if (o.data() == window) {
                ++anzahl;
                break;
            }
    return anzahl;
}

void WindowCall_class::BesitzerSetzen(QObject* objekt, QObject* besitzer)
{
    if (!objekt)
        return;
    g_besitzer.erase(std::remove_if(g_besitzer.begin(), g_besitzer.end(),
                                    [objekt](const auto& eintrag) {
                                        return !eintrag.first || eintrag.first.data() == objekt;
                                    }),
                     g_besitzer.end());
    if (besitzer)
        g_besitzer.emplace_back(objekt, besitzer);
}
