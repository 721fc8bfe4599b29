#pragma once
// A list box for loading directory pages outside a window (fuzz targets, benchmarks): a line
// buffer that owns its lines, the counters and the page to load; no selection by content.
#include "formats/PhdList.h"

namespace testenv {

class Seite : public TestlisteListbox_klasse {
public:
    explicit Seite(int zeilenProSeite) { info.ZeilenProSeite = zeilenProSeite; }
    ~Seite() override { Leeren(); }
    void Leeren()
    {
        while (void* wert = puffer.GetAnyEntry()) {
            puffer.Remove(puffer.CurrentKey);
            delete static_cast<String_class*>(wert);
        }
    }
    Table_class& ZeilenPuffer() override { return puffer; }
    ::ZeilenInfo& ZeilenInfo() override { return info; }
    int& PufferSeite() override { return seite; }
    Table_class& Auswahl() override { return auswahl; }
    String_class AktuellerEintrag(int& zeile) override
    {
        zeile = -1;
        return String_class();
    }
    int Selektieren(int, int, int) override { return 0; }

    Table_class puffer;
    ::ZeilenInfo info;
    int seite = 0;
    Table_class auswahl;
};

}  // namespace testenv
