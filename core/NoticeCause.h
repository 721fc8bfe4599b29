#pragma once
// A notice tells the trouble it saw, once, and goes with it.
//
// A trouble that a program meets again and again while it lasts (a database it tries to open
// every few seconds, a share that does not answer, a file another account left) must not pile
// up notices nor count one up at each try, and what it told must not stand once the trouble is
// over. Its cause is a key of the caller's that names the trouble and what it concerns (a kind
// of trouble and a path). Every standing notice that stands up while a scope of the cause is
// open on the thread is recorded for it by the notice runner (ui/MessageDialog.cpp): told again
// with the very same text while it stands, it is not told a second time (nor counted); once the
// caller sees the trouble over, Gone takes down every notice recorded for it. A notice the user
// closed is told anew when the trouble is met again.
//
// The records are of this module (the program, every plug-in has its own). Any thread.
#include <functional>
#include <string>

class NoticeCause_class {
public:
    // The standing notices that stand up on this thread while the object lives tell `cause`. A
    // scope of no cause ("") inside another makes the notices of its life news of their own, which
    // the outer cause does not take down.
    class Scope {
    public:
        explicit Scope(std::string cause);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // The scope ends before the object does.
        void End();

    private:
        friend class NoticeCause_class;
        std::string ursache_;
        const Scope* aussen_;  // the scope this one is inside, or null
        bool offen_ = true;
    };

    // The cause of the innermost scope open on this thread; "" when none is open.
    static std::string Current();

    // Tells `extraText` (after language text `textId`, 0 for none) as the standing warning of
    // `cause`: once while it stands; what was told for the cause before with another text goes.
    static void Tell(const std::string& cause, int textId, const std::string& extraText);
    // The trouble of `cause` is over: every notice told for it goes. Nothing when none stands.
    static void Gone(const std::string& cause);
    // Whether a notice was told for `cause` and has not gone with it.
    static bool Told(const std::string& cause);
    // Every cause forgotten and its records freed (the notices stay as they stand): between tests,
    // and by a plug-in before it is unloaded, after it has closed its notices.
    static void ForgetAll();

    // The runner's side. A standing notice of `cause` stood up; `key` tells it from the others
    // (its build, kind and text), `withdraw` takes it down. False, and nothing recorded, when the
    // very notice was told for the cause already and still stands (`stands` asks the runner).
    static bool Record(const std::string& cause, const std::string& key, const std::function<bool()>& stands,
                       std::function<void()> withdraw);

private:
    static void Gone(const std::string& cause, bool ganz);
};
