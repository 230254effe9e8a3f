#include "cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

// Byte -> character table built once from Qt's converter. Windows-1251 has one unassigned
// byte (0x98); Qt maps it to U+FFFD, which would not encode back, so it gets U+0098 the
// way other single-byte tables do, and every byte round-trips.
const std::array<char16_t, 256>& byteToChar()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t {};
        QStringDecoder dec("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = dec.decode(QByteArrayView(&byte, 1));
            t[static_cast<size_t>(b)] = (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                ? s.at(0).unicode()
                : static_cast<char16_t>(b);
            dec.resetState();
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
