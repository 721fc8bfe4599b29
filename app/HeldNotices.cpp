/*
 * Links the living objects into a stack through aussen_, topped by g_innerste, so they must end in
 * reverse order of creation.
 */
#include "app/HeldNotices.h"

#include <utility>

namespace {
GehalteneMeldungen* g_innerste = nullptr;
}  // namespace

GehalteneMeldungen::GehalteneMeldungen() : aussen_(g_innerste)
{
    g_innerste = this;
}

GehalteneMeldungen::~GehalteneMeldungen()
{
    // Unlinked first, so that a notice calling Melden while shown does not land in this dying
    // object.
    g_innerste = aussen_;
    std::vector<std::function<void()>> meldungen = std::move(gehalten_);
    for (auto& meldung : meldungen) {
        if (aussen_)
            aussen_->gehalten_.push_back(std::move(meldung));
        else
            meldung();
    }
}

void GehalteneMeldungen::Melden(std::function<void()> meldung)
{
    if (g_innerste)
        g_innerste->gehalten_.push_back(std::move(meldung));
    else
        meldung();
}
