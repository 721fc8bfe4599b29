/*
 * Sets only the process's number format to C; other locale categories stay.
 */
#include "platform/Locale.h"

#include <clocale>

namespace platform {
void UseCNumericLocale()
{
    std::setlocale(LC_NUMERIC, "C");
}
}  // namespace platform
