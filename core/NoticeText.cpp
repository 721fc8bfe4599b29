/*
 * Turns language text ids into the sentences of notices. Hinweistext looks a text up and fills its
 * places; the count and refusal sentences choose an id and go through it, while Textanfang reads
 * the raw text and stops at the first place. An id that is not found gives an empty string.
 */
#include "core/NoticeText.h"

#include <vector>

#include "core/TextSource.h"

namespace {
// Why a program or script is not started.
constexpr int kKeineDateiText = 55472;
constexpr int kFremderBesitzerText = 55473;
constexpr int kAndereSchreibenText = 55474;
constexpr int kOrdnerAndereSchreibenText = 55475;
}  // namespace

std::string Hinweistext(int id, std::initializer_list<std::string> werte)
{
    std::string vorlage;
    if (!TextSource_class::Lookup(id, vorlage))
        return std::string();
    const std::vector<std::string> wert(werte);
    std::string text;
    // One pass over the template; values are appended to the result and not scanned again. With
    // two values "%1, %3" keeps its "%3", and "%10" is the first value followed by "0".
    for (std::size_t i = 0; i < vorlage.size(); ++i) {
        const char c = vorlage[i];
        if (c == '%' && i + 1 < vorlage.size() && vorlage[i + 1] >= '1' && vorlage[i + 1] <= '9') {
            const auto k = static_cast<std::size_t>(vorlage[i + 1] - '1');
            if (k < wert.size()) {
                text += wert[k];
                // Skips the digit; the loop's own step skips the percent sign.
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
    // A negative count also ends up here.
    return Hinweistext(mehrere, {std::to_string(anzahl)});
}

std::string Textanfang(int id)
{
    std::string vorlage;
    if (!TextSource_class::Lookup(id, vorlage))
        return std::string();
    // Compared as i + 1 < size, since size() - 1 would wrap round on an empty text. "File %1 is
    // gone" gives "File ".
    for (std::size_t i = 0; i + 1 < vorlage.size(); ++i)
        if (vorlage[i] == '%' && vorlage[i + 1] >= '1' && vorlage[i + 1] <= '9')
            return vorlage.substr(0, i);
    return vorlage;
}

std::string NichtVertrauenswuerdigText(platform::TrustRefusal grund)
{
    switch (grund) {
        case platform::TrustRefusal::NotAFile:
            return Hinweistext(kKeineDateiText);
        case platform::TrustRefusal::OtherOwner:
            return Hinweistext(kFremderBesitzerText);
        case platform::TrustRefusal::OthersMayWrite:
            return Hinweistext(kAndereSchreibenText);
        case platform::TrustRefusal::FolderOthersMayWrite:
            return Hinweistext(kOrdnerAndereSchreibenText);
        // No default label, so that a compiler can warn when an enumerator is not handled; None
        // gives the empty string below.
        case platform::TrustRefusal::None:
            break;
    }
    return std::string();
}
