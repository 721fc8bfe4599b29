#include "core/NoticeCause.h"

#include <map>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/MessageService.h"

namespace {

// The innermost scope open on the thread; each scope knows the one it is inside. (Nothing with a
// destructor per thread: a plug-in that has one could not be unloaded.)
thread_local const NoticeCause_class::Scope* t_innerste = nullptr;

struct Aufgestellt {
    std::string schluessel;
    std::function<void()> zuruecknehmen;
};

struct Verzeichnis {
    std::map<std::string, std::vector<Aufgestellt>> nachUrsache;
    std::map<std::string, std::string> zuletztGesagt;  // by Tell
};

// Guards the records and their making and freeing. It has nothing to destroy, so it serves also
// after static destruction.
std::mutex g_sperre;
static_assert(std::is_trivially_destructible_v<std::mutex>);
// Made when first needed. Not freed at the exit: a notice may be taken down from a handler that
// runs late. A plug-in frees its copy's by ForgetAll before it is unloaded: nothing would point at
// them any more once its code and statics are gone.
Verzeichnis* g_verzeichnis = nullptr;

// The records; only with g_sperre held.
Verzeichnis& Aufgestellte()
{
    if (!g_verzeichnis)
        g_verzeichnis = new Verzeichnis;
    return *g_verzeichnis;
}

}  // namespace

NoticeCause_class::Scope::Scope(std::string cause) : ursache_(std::move(cause)), aussen_(t_innerste)
{
    t_innerste = this;
}

NoticeCause_class::Scope::~Scope()
{
    End();
}

void NoticeCause_class::Scope::End()
{
    if (!offen_)
        return;
    offen_ = false;
    if (t_innerste == this)
        t_innerste = aussen_;
}

std::string NoticeCause_class::Current()
{
    return t_innerste ? t_innerste->ursache_ : std::string();
}

void NoticeCause_class::Tell(const std::string& cause, int textId, const std::string& extraText)
{
    // The notice of the cause says what the caller sees now: one that said something else goes.
    const std::string gesagt = std::to_string(textId) + "\n" + extraText;
    bool anders = false;
    {
        const std::lock_guard<std::mutex> gesperrt(g_sperre);
        Verzeichnis& v = Aufgestellte();
        const auto vorher = v.zuletztGesagt.find(cause);
        anders = vorher != v.zuletztGesagt.end() && vorher->second != gesagt;
        v.zuletztGesagt[cause] = gesagt;
    }
    if (anders)
        Gone(cause, false);
    Scope scope(cause);
    MessageService_class::ShowWarningStanding(MessageService_class::Build::Normal, textId, extraText);
}

void NoticeCause_class::Gone(const std::string& cause)
{
    Gone(cause, true);
}

void NoticeCause_class::Gone(const std::string& cause, bool ganz)
{
    std::vector<Aufgestellt> weg;
    {
        const std::lock_guard<std::mutex> gesperrt(g_sperre);
        if (!g_verzeichnis)
            return;  // nothing told
        Verzeichnis& v = *g_verzeichnis;
        if (ganz)
            v.zuletztGesagt.erase(cause);
        const auto gefunden = v.nachUrsache.find(cause);
        if (gefunden == v.nachUrsache.end())
            return;
        weg = std::move(gefunden->second);
        v.nachUrsache.erase(gefunden);
    }
    for (const Aufgestellt& a : weg)
        if (a.zuruecknehmen)
            a.zuruecknehmen();
}

void NoticeCause_class::ForgetAll()
{
    const std::lock_guard<std::mutex> gesperrt(g_sperre);
    delete std::exchange(g_verzeichnis, nullptr);
}

bool NoticeCause_class::Told(const std::string& cause)
{
    const std::lock_guard<std::mutex> gesperrt(g_sperre);
    return g_verzeichnis && g_verzeichnis->nachUrsache.count(cause) > 0;
}

bool NoticeCause_class::Record(const std::string& cause, const std::string& key,
                               const std::function<bool()>& stands, std::function<void()> withdraw)
{
    const std::lock_guard<std::mutex> gesperrt(g_sperre);
    Verzeichnis& v = Aufgestellte();
    std::vector<Aufgestellt>& liste = v.nachUrsache[cause];
    for (Aufgestellt& a : liste) {
        if (a.schluessel != key)
            continue;
        if (stands && stands())
            return false;
        // Closed by the user meanwhile: told anew.
        a.zuruecknehmen = std::move(withdraw);
        return true;
    }
    liste.push_back({key, std::move(withdraw)});
    return true;
}
