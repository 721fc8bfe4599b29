#pragma once
// Notices held back while the program holds a lock that other programs wait for (the binding
// lock of the exchange folder), so that a modal dialog nobody answers never keeps that lock
// held. While such an object lives, Melden keeps each notice instead of showing it; the object
// shows them in their order when it ends, which is after the lock was given back when the
// object was made before the lock was taken. Without one, a notice shows at once. Window thread
// only.
#include <functional>
#include <vector>

class GehalteneMeldungen {
public:
    GehalteneMeldungen();
    ~GehalteneMeldungen();  // shows what it holds (an enclosing object takes it over instead)
    GehalteneMeldungen(const GehalteneMeldungen&) = delete;
    GehalteneMeldungen& operator=(const GehalteneMeldungen&) = delete;

    // Shows `meldung` (a call of a message dialog) now, or keeps it for the innermost object
    // alive.
    static void Melden(std::function<void()> meldung);

private:
    GehalteneMeldungen* aussen_;
    std::vector<std::function<void()>> gehalten_;
};
