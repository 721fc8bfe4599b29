#pragma once
// Octopus device files for the receiver tests, written from the record layouts alone (offsets,
// widths, little endian), not from the program's code.
//
// A device file is one received frame: a 16-bit length n, n data bytes, a 16-bit checksum
// (0xFFFF minus the sum of the data bytes). An Octopus 1-2-3 or 301 record follows a 36-byte
// head that carries the kind text ("O123", "O30"), so it starts at file offset 38; an Octopus
// 101 record follows the kind text "PER" directly (file offset 5).
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace octodatei {

using Bytes = std::vector<uint8_t>;

struct Record {
    explicit Record(std::size_t size) : b(size, 0) {}
    void U8(int off, int v) { b.at(off) = static_cast<uint8_t>(v); }
    void U16(int off, int v)
    {
        b.at(off) = static_cast<uint8_t>(v & 0xFF);
        b.at(off + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    // A text field of `width` bytes, zero-filled.
    void Text(int off, int width, const std::string& s)
    {
        for (int i = 0; i < width; ++i)
            b.at(off + i) = i < static_cast<int>(s.size()) ? static_cast<uint8_t>(s[i]) : 0;
    }
    // A field of `chars` 16-bit characters.
    void Wide(int off, int chars, const std::string& s)
    {
        for (int i = 0; i < chars; ++i)
            U16(off + 2 * i, i < static_cast<int>(s.size()) ? static_cast<uint8_t>(s[i]) : 0);
    }
    Bytes b;
};

inline Bytes Frame(const Bytes& data)
{
    Bytes out;
    const auto n = static_cast<unsigned>(data.size());
    out.push_back(static_cast<uint8_t>(n & 0xFF));
    out.push_back(static_cast<uint8_t>(n >> 8));
    unsigned sum = 0xFFFF;
    for (const uint8_t byte : data)
        sum -= byte;
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(static_cast<uint8_t>(sum & 0xFF));
    out.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
    return out;
}

inline Bytes Head(const std::string& kind)
{
    Bytes head(36, ' ');
    for (std::size_t i = 0; i < kind.size() && i < head.size(); ++i)
        head[i] = static_cast<uint8_t>(kind[i]);
    return head;
}

inline Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Octopus 1-2-3: left eye of ERIKA MUSTER, program code 15 "G1", exam 17.05.2024 14:32:09,
// two points (1.5, -1.5) 24.9 dB and (3.0, 0.0) 30.0 dB, no retest values.
inline Bytes O123(int pointCount = 2, const std::string& id = "4711")
{
    Record r(1762);
    r.Text(8, 17, "MUSTER");
    r.Text(25, 14, "ERIKA");
    r.Text(39, 17, id);
    r.U8(57, 7);
    r.U8(58, 3);
    r.U16(59, 1950);
    r.U8(62, 1);  // left eye
    r.U8(160, 15);
    r.Text(162, 5, "G1");
    r.U8(173, 3);
    r.U16(174, 100);
    r.U8(181, 17);
    r.U8(182, 5);
    r.U16(183, 2024);
    r.U8(185, 14);
    r.U8(186, 32);
    r.U8(187, 9);
    const int points[][4] = {{15, -15, 249, -1}, {30, 0, 300, -1}};
    for (int n = 0; n < 2; ++n) {
        const int e = 226 + 13 * n;
        r.U16(e + 1, points[n][0]);
        r.U16(e + 3, points[n][1]);
        r.U16(e + 5, points[n][2]);
        r.U16(e + 7, points[n][3]);
    }
    r.U16(212, pointCount);
    r.U16(1725, 1);  // strategy
    return Frame(Concat(Head("O123"), r.b));
}

// Octopus 101 (instrument code 0): right eye of HANS KLEIN, program name `program`, exam
// 01.02.2022 08:15:00, one point (-2.0, 1.0) 12.0 dB.
inline Bytes Per(const std::string& program = "G2")
{
    Record r(2218);
    r.Text(11, 18, "KLEIN");
    r.Text(29, 15, "HANS");
    r.Text(44, 18, "X1");
    r.U8(63, 9);
    r.U8(64, 9);
    r.U16(65, 1949);
    r.U16(68, 0);
    r.U16(74, 15);
    r.Text(76, 5, program);
    r.U16(85, 100);
    r.U16(91, 0);  // right eye
    r.U16(93, 21);
    r.U16(95, 1);
    r.U8(215, 1);
    r.U8(216, 2);
    r.U16(217, 2022);
    r.U8(219, 8);
    r.U8(220, 15);
    r.U16(417 + 1, -20);
    r.U16(417 + 3, 10);
    r.U16(417 + 5, 120);
    r.U16(417 + 7, -1);
    r.U16(225, 1);
    Bytes data{'P', 'E', 'R'};
    return Frame(Concat(data, r.b));
}

// Octopus 301 (instrument code 5): both eyes of ANNA SCHOEN, program name "ST", exam
// 03.04.2023 09:05:07, one point (0.0, 2.5) 28.0 dB behind an entry without a point.
inline Bytes O301()
{
    Record r(4348);
    r.U16(32, 5);
    r.Wide(72, 24, "SCHOEN");
    r.Wide(120, 16, "ANNA");
    r.Wide(152, 16, "A-17");
    r.U16(218, 1);
    r.U16(220, 2);
    r.U16(222, 1960);
    r.U16(224, 2);  // both eyes
    r.U16(402, 15);
    r.Wide(406, 8, "ST");
    r.U16(438, 1);
    r.U16(476, 3);
    r.U16(478, 4);
    r.U16(480, 2023);
    r.U16(482, 9);
    r.U16(484, 5);
    r.U16(486, 7);
    r.U16(712 + 0, 0);  // entry 0: no point
    r.U16(712 + 36 + 0, 1);
    r.U16(712 + 36 + 2, 0);
    r.U16(712 + 36 + 4, 25);
    r.U16(712 + 36 + 8, 280);
    r.U16(712 + 36 + 10, -1);
    r.U16(496, 2);
    return Frame(Concat(Head("O30"), r.b));
}

inline void Write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace octodatei
