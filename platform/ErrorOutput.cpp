/*
 * Text and line break go out in two bare write calls; their results are dropped.
 */
#include "platform/ErrorOutput.h"

#include <unistd.h>

#include <cstring>

namespace platform {

void WriteErrorLineRaw(const char* text)
{
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
    written = ::write(STDERR_FILENO, "\n", 1);
}

}  // namespace platform
