#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The card files and the goods catalogue are Windows-1251. Every byte decodes to one
// character and encodes back to the same byte, so an untouched file round-trips exactly.
namespace Cp1251 {

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// The same into room the caller holds: out has room for bytes.size() characters, and for
// text.size() bytes. encodeInto gives false, at the first character without a byte, where
// canEncode would; what it wrote by then is of no use.
void decodeInto(QByteArrayView bytes, char16_t* out);
bool encodeInto(QStringView text, unsigned char* out);

// True when every character of text has a Windows-1251 byte (so encode() loses nothing).
bool canEncode(QStringView text);
bool canEncode(QChar c);

} // namespace Cp1251
