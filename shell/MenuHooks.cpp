#include "shell/MenuHooks.h"

#include "core/StringClass.h"
#include "database/ProductDatabase.h"

int DublettenLoeschenAusfuehren(VelmorinDatenbank_klasse&)
{
    // The product database's duplicate deletion is not here yet.
    return 0;
}

void CsvExportAusfuehren(VelmorinDatenbank_klasse&, const String_class&)
{
    // The export file and its dialog are not here yet.
}
