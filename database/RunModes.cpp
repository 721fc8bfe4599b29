/*
 * Hands out the one run-mode record, built on first call.
 */
#include "database/RunModes.h"

Laufmodi& Laufmodi::Programm()
{
    static Laufmodi modi;
    return modi;
}
