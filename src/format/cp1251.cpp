#include "cp1251.h"

#include <array>

namespace {

// The upper half of Windows-1251; the lower half is ASCII. Kept here rather than asked of
// the system, since Qt without ICU (as on Windows) has no Windows-1251 and would read a
// card as Latin-1 without a word. The one unassigned byte (0x98) gets U+0098, as in
// ICU's table, so that every byte round-trips.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // 0xB8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // 0xC0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // 0xC8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // 0xD0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // 0xD8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // 0xE0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // 0xE8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // 0xF0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // 0xF8
};

const std::array<char16_t, 256>& byteToChar()
{
    static constexpr std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t {};
        for (size_t b = 0; b < 128; ++b) {
            t[b] = static_cast<char16_t>(b);
            t[b + 128] = kUpperHalf[b];
        }
        return t;
    }();
    return table;
}

// Character -> byte for the whole BMP; 0 means no byte, except for U+0000 itself.
const std::array<unsigned char, 65536>& charToByte()
{
    static const std::array<unsigned char, 65536> table = [] {
        std::array<unsigned char, 65536> t {};
        const auto& fwd = byteToChar();
        for (int b = 255; b >= 0; --b)
            t[fwd[static_cast<size_t>(b)]] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

bool hasByte(char16_t c)
{
    return c == 0 || charToByte()[c] != 0;
}

} // namespace

namespace Cp1251 {

QString decode(QByteArrayView bytes)
{
    const auto& t = byteToChar();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(t[static_cast<unsigned char>(bytes[i])]);
    return out;
}

QByteArray encode(QStringView text)
{
    const auto& t = charToByte();
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        dst[i] = hasByte(c) ? static_cast<char>(t[c]) : '?';
    }
    return out;
}

void decodeInto(QByteArrayView bytes, char16_t* out)
{
    const auto& t = byteToChar();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = t[static_cast<unsigned char>(bytes[i])];
}

bool encodeInto(QStringView text, unsigned char* out)
{
    const auto& t = charToByte();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = t[c];
        if (out[i] == 0 && c != 0)
            return false;
    }
    return true;
}

bool canEncode(QChar c)
{
    return hasByte(c.unicode());
}

bool canEncode(QStringView text)
{
    for (QChar c : text) {
        if (!hasByte(c.unicode()))
            return false;
    }
    return true;
}

} // namespace Cp1251
