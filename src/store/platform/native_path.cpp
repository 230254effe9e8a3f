#include "native_path.h"

#include <algorithm>

namespace {

constexpr char16_t kByteEscape = 0xDC00;

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none.
qsizetype sequenceAt(const QByteArray& bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char b = at(i);
    const qsizetype left = bytes.size() - i;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return left >= 2 && isContinuation(at(i + 1)) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)))
            return 0;
        // No overlong forms, and no surrogates: those stand for bytes here.
        if ((b == 0xE0 && at(i + 1) < 0xA0) || (b == 0xED && at(i + 1) >= 0xA0))
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)) || !isContinuation(at(i + 3)))
            return 0;
        if ((b == 0xF0 && at(i + 1) < 0x90) || (b == 0xF4 && at(i + 1) >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

bool isEscape(char16_t c)
{
    return c >= kByteEscape + 0x80 && c <= kByteEscape + 0xFF;
}

} // namespace

namespace Platform {

QString decodePath(const QByteArray& bytes)
{
    qsizetype i = 0;
    QString out;
    while (i < bytes.size()) {
        qsizetype run = i;
        for (qsizetype n = 0; run < bytes.size() && (n = sequenceAt(bytes, run)) > 0;)
            run += n;
        out += QString::fromUtf8(QByteArrayView(bytes).sliced(i, run - i));
        if (run < bytes.size())
            out += QChar(static_cast<char16_t>(kByteEscape + static_cast<unsigned char>(bytes[run++])));
        i = run;
    }
    return out;
}

QByteArray encodePath(const QString& path)
{
    if (std::none_of(path.begin(), path.end(), [](QChar c) { return isEscape(c.unicode()); }))
        return path.toUtf8();
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // A low surrogate after a high one is half of a character, never a byte.
        if (!isEscape(c) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        out += QStringView(path).sliced(from, i - from).toUtf8();
        out += static_cast<char>(c - kByteEscape);
        from = i + 1;
    }
    out += QStringView(path).sliced(from).toUtf8();
    return out;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray baseOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace Platform
