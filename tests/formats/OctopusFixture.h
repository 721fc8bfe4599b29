#pragma once
// Device files of the Octopus record tests (written by fixtures/make_octopus.py), and the
// little-endian patches a test makes to one of them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/System.h"
#include "formats/OctopusConversion.h"
#include "visualfield/RawExam.h"

namespace octofixture {

inline std::vector<uint8_t> Datei(const std::string& name)
{
    const auto pfad = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
    std::ifstream in(pfad, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void I16(std::vector<uint8_t>& bytes, int offset, int16_t value)
{
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

// The points of a structured raw exam as (x, y, value1, value2, value3) rows.
struct Punkt {
    int x, y, w1, w2, w3;
    bool operator==(const Punkt&) const = default;
};

inline std::vector<Punkt> Punkte(GFRohdaten_klasse& exam)
{
    std::vector<Punkt> punkte;
    for (int16_t i = 0; i < *exam.PunktAnzahl(); ++i) {
        const GFPunktLage* l = exam.PunktLage(i);
        const GFPunktErgebnis* e = exam.PunktErgebnis(i);
        punkte.push_back({l->x, l->y, e->value1, e->value2, e->value3});
    }
    return punkte;
}

// The notes of point counts cut by the conversions, newest first, each without its date and
// time; the notes are removed, so the next call sees only newer ones.
inline std::vector<std::string> Kuerzungen()
{
    const std::string pfad = System_klasse::LogVerzeichnis() + octopus::kPunktzahlNotiz;
    std::vector<std::string> notizen;
    std::ifstream in(pfad, std::ios::binary);
    for (std::string zeile; std::getline(in, zeile);) {
        if (!zeile.empty() && zeile.back() == '\r')
            zeile.pop_back();
        const auto trenner = zeile.find("  ");
        notizen.push_back(trenner == std::string::npos ? zeile : zeile.substr(trenner + 2));
    }
    in.close();
    std::filesystem::remove(pfad);
    return notizen;
}

inline std::ostream& operator<<(std::ostream& os, const Punkt& p)
{
    return os << "(" << p.x << "," << p.y << ": " << p.w1 << "," << p.w2 << "," << p.w3 << ")";
}

}  // namespace octofixture
