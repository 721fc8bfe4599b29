// The start-up clean-up of the temporary files that writes of whole files leave when their
// process is killed between creating and renaming them.
#include <string>
#include <vector>

#include "core/System.h"
#include "platform/AtomicFile.h"

std::vector<std::string> System_klasse::SchreibresteEntfernen(const String_class& verzeichnis)
{
    // Every temporary file of the program carries its mark, whatever it replaces (the options,
    // the polling stamp, the log's copies and notes); a user's own copy beside a file never does.
    return platform::RemoveStaleTempFiles(verzeichnis);
}
