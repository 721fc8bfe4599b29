#pragma once
// The largest file of each kind the receiving takes up. No perimeter writes a file near these
// sizes; a larger one (a damaged copy, another account's file, a file stretched by truncate that
// costs nearly no disk) is refused before a byte of it is read, since reading, identifying and
// copying it would cost memory and disk of its whole size.
//
//   kind                     extension   bound (bytes)   what the conversion reads of it
//   PDIF exam                .pdi        5 000 000       the whole file
//   DICOM exam               .dcm        5 000 000       the whole file (formats/DicomReader.h)
//   Octopus record           .OC1        1 048 576       its first 10 000 bytes
//   HFA record               .hfa        1 048 576       its first 6 000 bytes
//   exam file                .gftemp     15 328          one raw exam block, exactly
//     (and .gfactiv, .error-gftemp and the other exam files of the exchange folder)
#include <cstdint>

#include "core/StringClass.h"

// The largest device file of any kind: no file of the receiving is read beyond it.
constexpr int64_t kGroessteGeraeteDatei = 5000000;

// The bound of a device file of the extension (any letter case, without the dot); an extension
// not in the table above has the largest one.
int64_t GroessteGeraeteDatei(const String_class& endung);
