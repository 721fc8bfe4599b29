/*
 * Hands each step's name synchronously to one process-wide hook.
 */
#include "formats/WriteSteps.h"

namespace formats {
namespace {
SchreibSchrittHaken gHaken = nullptr;
}  // namespace

void SchreibSchrittHakenSetzen(SchreibSchrittHaken haken)
{
    // An earlier hook is overwritten, not chained.
    gHaken = haken;
}

void SchreibSchritt(const char* schritt)
{
    if (gHaken)
        gHaken(schritt);
}

}  // namespace formats
