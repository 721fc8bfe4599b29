#pragma once
// The one runner of the idle tick's calls towards the shared folders (exchange, data, backup):
// they run on a thread of their own, never on the GUI thread, and the GUI thread waits for them
// at most a moment. A share that hangs (its server stopped, the network gone) holds up that
// thread alone: the window goes on answering, the tick leaves its work for later, and what the
// worker is at tells which folder does not answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TickWorker_klasse {
public:
    // The program's worker (made at the first call; its thread is never joined, since a call
    // that hangs on a share may never return). GUI thread.
    static TickWorker_klasse& Programm();

    enum class Ergebnis {
        Fertig,   // `arbeit` ran and came back within the wait
        Laeuft,   // `arbeit` runs on after the wait
        Besetzt,  // an earlier work has not come back: `arbeit` was not run
    };
    // Runs `arbeit` on the worker and waits at most `wartenMs` for it. While an earlier work
    // has not come back, `arbeit` is not run (Besetzt at once). `arbeit` keeps everything it
    // uses: it may outlive the call.
    Ergebnis Ausfuehren(std::function<void()> arbeit, int wartenMs);
    // Waits at most `ms` (at a program's end two seconds) for the work under way of the
    // program's worker, if it has one, to come back (true when none runs then): the end lets a
    // write test or a probe of a share's time finish and remove its file, and goes on without it
    // where the share hangs (the next start clears it away). GUI thread.
    static bool AmEndeAbwarten(int ms = kAmEndeMs);
    static constexpr int kAmEndeMs = 2000;
    // Called by a work on the worker: what it is at now (a folder), for Woran.
    void Stelle(const std::string& woran);
    // What the work that has not come back is at ("" when none hangs), and since when it has
    // not come back, in milliseconds of the program's stopwatch (platform/Clock.h).
    std::string Woran() const;
    int64_t HaengtSeitMs() const;

    TickWorker_klasse();
    ~TickWorker_klasse();
    TickWorker_klasse(const TickWorker_klasse&) = delete;
    TickWorker_klasse& operator=(const TickWorker_klasse&) = delete;

private:
    struct Zustand;
    std::shared_ptr<Zustand> zustand_;
};

// The standing notice of a folder a work of the program's worker hangs on: shown once the work
// has not come back for ten seconds (naming what it is at), taken down when the folders answer
// again. GUI thread.
class OrdnerHaengtMeldung_klasse {
public:
    // Shows the notice, or the one of another folder in place of the one standing; with `sofort`
    // also before the ten seconds (the user asked for a window the wait kept closed).
    void Melden(bool sofort = false);
    // Takes the notice down, if one stands.
    void Zuruecknehmen();

private:
    std::string gemeldet_;
};
