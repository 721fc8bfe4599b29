#pragma once
// Points between the writes that change a database (exam file and directory), where a test can
// stop the process to show that a stop at any of them leaves a database that opens consistent.
// The program installs nothing; then a step costs one test of a null pointer.
namespace formats {

using SchreibSchrittHaken = void (*)(const char* schritt);

// Installs the function called at every step (null removes it).
void SchreibSchrittHakenSetzen(SchreibSchrittHaken haken);
// Called by the file classes before and after each write that changes a file.
void SchreibSchritt(const char* schritt);

}  // namespace formats
