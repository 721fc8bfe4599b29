/*
 * Creates the palette on the first call and keeps ownership; callers only borrow the pointer.
 */
#include "displays/base/ProgramPalette.h"

#include <memory>

#include "ui/DrawingObjects.h"

Palette_class* ProgrammPalette()
{
    static std::unique_ptr<Palette_class> palette = Palette_class::CreateProgramPalette();
    return palette.get();
}
