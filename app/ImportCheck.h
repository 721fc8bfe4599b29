#pragma once
// The check of a received raw exam block before the import files it into a database. Anyone who
// can write into the exchange folder can leave a "gftemp" file there, so its bytes are outside
// input: the block must be exactly one raw exam block whose head words are the format's, whose
// patient texts end within their fields, whose eye is one of the format's letters, whose point
// count lies in 0..400 and whose exam date parts lie in their ranges.
#include <cstddef>
#include <cstdint>

// 1 when the bytes are a block the import may take, else 0.
int ImportBlockPruefen(const uint8_t* data, std::size_t size);
