#include "shell/MenuHooks.h"

#include "core/StringClass.h"
#include "database/ProductDatabase.h"

void CsvExportAusfuehren(VelmorinDatenbank_klasse&, const String_class&)
{
    // The export file and its dialog are not here yet.
}
