// Region maps: the input is a map file. It is read for a record of points over the whole field
// (on cell borders, between cells and outside the grid, right eye then left eye) and the region
// means are formed; the map name file of the exchange folder is read as well.
#include <cmath>
#include <cstdint>
#include <string>

#include "core/System.h"
#include "tests/fuzz/FuzzEnv.h"
#include "visualfield/Calculation.h"
#include "visualfield/RegionMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzenv::Next();
    const std::string path = fuzzenv::WorkFolder() + "regions.map";
    fuzzenv::WriteFile(path, data, size);

    for (int eye : {2, 1}) {
        GFBerechnung_klasse rec;
        rec.Untersuchung()->Auge = eye;
        int16_t n = 0;
        for (double y = -62; y <= 62; y += 7)
            for (double x = -62; x <= 62; x += 7) {
                GFBerechnungsPunkt& p = *rec.Punkt(n++);
                p.X = static_cast<int16_t>(std::lround(x * 256.0));
                p.Y = static_cast<int16_t>(std::lround(y * 256.0));
                p.Wert = static_cast<float>(n % 40);
                p.Region = -1;
            }
        *rec.PunktAnzahl() = n;
        *rec.GueltigFlag() = 1;
        *rec.Fehlercode() = 0;
        read_region_map(rec, path, 0);
        calculate_region_means(rec, 0);
    }
    fuzzenv::WriteFile(std::string(System_klasse::ExchangeVerzeichnis()) + "SornRegionPath.txt", data,
                       size < 300 ? size : 300);
    RegionKartenDatei();
    return 0;
}
