#pragma once
// Starting another program (what CreateProcess did): the program runs on its own, detached from
// this process, with each argument handed over as one word - no shell reads the line, so no
// argument can become a command or an option of a shell.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Starts the program at `program` (a path, bytes as the file system has them) with `arguments`
// in `workingFolder` (empty: the current folder). `processId`, when given, receives the new
// process's id (0 when nothing started). True when the program could be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {}, int64_t* processId = nullptr);

}  // namespace platform
