#pragma once
// Root classes of the program's own classes, the common error report and the message service.
//
// Error codes: a function that can fail returns 0 (or a positive count or handle) for success
// and a small negative number for failure, meaningful together with the function's name. An
// unexpected failure is reported once, where it happens, and the code is passed up:
//
//     return Velmorin_klasse::FehlerMelden(-1, "AusgabeObjekteListeTerminieren", ".\\Source\\EinFen", 322);
//
// Situations the user is only to read about (a file that exists, a write-protected file) go
// through MeldungAnzeigen or the message dialogs instead.
#include <cstddef>
#include <cstdint>

#include "core/StringClass.h"

class Velmorin_klasse {
public:
    Velmorin_klasse() = default;
    virtual ~Velmorin_klasse();

    // The serious-error report: beeps (stop sound) and shows the serious-error dialog with the
    // source file name (the text after the last '\' of `sourceFile`), the line, the function
    // name, the code and the program version. Returns `code`. If the user ends the program in
    // the dialog, this does not return.
    static int FehlerMelden(int code, const String_class& function, const String_class& sourceFile,
                            int16_t line);

    // Shows language text `textId` in the warning dialog, followed by the additional texts:
    // for ids 55000 and 55002-55004 text1 exactly as given, for every other id each non-empty
    // text after a blank line ("\n\n"). Returns the text id, or 0 when `flag` is non-zero.
    static int MeldungAnzeigen(int textId, const String_class& text1, const String_class& text2,
                               const String_class& text3, const String_class& text4, int flag);
};

// Second root of most windows, collections, managers and records.
class VelmorinLink_klasse : public Velmorin_klasse {
public:
    ~VelmorinLink_klasse() override;
};

// Base of data records and record-like objects.
class Kollektion_klasse : public VelmorinLink_klasse {
public:
    ~Kollektion_klasse() override;
};

// Base of the manager objects.
class Manager_klasse : public VelmorinLink_klasse {
public:
    ~Manager_klasse() override;
};

// Exception object carrying a source position.
class VelmorinError_klasse : public Velmorin_klasse {
public:
    static constexpr std::size_t kMaxFileName = 64;

    // Keeps the file name part of `sourcePath` (after its last '\'), cut to 64 characters. The
    // second argument is not used.
    VelmorinError_klasse(int16_t code, int unused, const char* sourcePath, int16_t line);
    ~VelmorinError_klasse() override;

    // Reports the failure through FehlerMelden with the function name "Exception".
    int Melden() const;

    int16_t code;
    int16_t line;
    String_class file;
};
