#include "core/NoticeText.h"

#include <vector>

#include "core/TextSource.h"

std::string Hinweistext(int id, std::initializer_list<std::string> werte)
{
    std::string vorlage;
    if (!TextSource_class::Lookup(id, vorlage))
        return std::string();
    const std::vector<std::string> wert(werte);
    std::string text;
    for (std::size_t i = 0; i < vorlage.size(); ++i) {
        const char c = vorlage[i];
        if (c == '%' && i + 1 < vorlage.size() && vorlage[i + 1] >= '1' && vorlage[i + 1] <= '9') {
            const auto k = static_cast<std::size_t>(vorlage[i + 1] - '1');
            if (k < wert.size()) {
                text += wert[k];
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}

std::string Anzahltext(long anzahl, int keiner, int einer, int mehrere)
{
    if (anzahl == 0)
        return Hinweistext(keiner);
    if (anzahl == 1)
        return Hinweistext(einer);
    return Hinweistext(mehrere, {std::to_string(anzahl)});
}
