#pragma once
// The file of a language bundle: a Qt binary resource file ("rcc --binary"), read whole into
// memory and checked before Qt is given it. Qt itself only checks the header of such a file
// and then trusts every position inside, so a cut or damaged file would make it read beyond
// the end; this check walks the whole resource tree first.
#include <cstddef>
#include <string>

// True when `data` holds a whole Qt binary resource file: the "qres" header of a format Qt
// reads (1 to 3), and every directory, file entry, name and data block reachable from the root
// lying inside the `size` bytes, the tree without loops, no file entry compressed, and every
// name a plain one (not empty, not "." or "..", no '/').
bool IsWholeResourceFile(const unsigned char* data, std::size_t size);

// Reads the file at `path` whole (at most `maxBytes`); true and the bytes when it could.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& bytes);
