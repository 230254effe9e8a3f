#include "native_path.h"

#include <QtGlobal>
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

// Whether path[i] is half of a surrogate pair without its other half.
bool isLoneSurrogate(const QString& path, qsizetype i)
{
    const QChar c = path[i];
    if (c.isHighSurrogate())
        return i + 1 == path.size() || !path[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && (i == 0 || !path[i - 1].isHighSurrogate());
}

bool hasLoneSurrogate(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isLoneSurrogate(path, i))
            return true;
    }
    return false;
}

// The unit of a surrogate spelled as UTF-8 would spell it, ED A0..BF 80..BF, at bytes[i];
// 0 when there is none.
char16_t surrogateAt(const QByteArray& bytes, qsizetype i)
{
    if (bytes.size() - i < 3 || static_cast<unsigned char>(bytes[i]) != 0xED)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const auto third = static_cast<unsigned char>(bytes[i + 2]);
    if (second < 0xA0 || second > 0xBF || !isContinuation(third))
        return 0;
    return static_cast<char16_t>(0xD000 | ((second & 0x3F) << 6) | (third & 0x3F));
}

// Bytes as a POSIX system names files.
QString decodeBytes(const QByteArray& bytes)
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

QByteArray encodeBytes(const QString& path)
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

// UTF-16 as Windows names files. A byte that is neither UTF-8 nor a spelled surrogate
// comes only from what an older version wrote down, which gave the bytes of those lone
// surrogates U+DC80..U+DCFF; it reads as that unit again.
QString decodeUnits(const QByteArray& bytes)
{
    qsizetype i = 0;
    QString out;
    while (i < bytes.size()) {
        qsizetype run = i;
        for (qsizetype n = 0; run < bytes.size() && (n = sequenceAt(bytes, run)) > 0;)
            run += n;
        out += QString::fromUtf8(QByteArrayView(bytes).sliced(i, run - i));
        if (run == bytes.size())
            break;
        if (const char16_t unit = surrogateAt(bytes, run)) {
            out += QChar(unit);
            run += 3;
        } else {
            out += QChar(static_cast<char16_t>(kByteEscape + static_cast<unsigned char>(bytes[run++])));
        }
        i = run;
    }
    return out;
}

QByteArray encodeUnits(const QString& path)
{
    if (!hasLoneSurrogate(path))
        return path.toUtf8();
    QByteArray out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isLoneSurrogate(path, i))
            continue;
        const char16_t c = path[i].unicode();
        out += QStringView(path).sliced(from, i - from).toUtf8();
        out += static_cast<char>(0xED);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
        from = i + 1;
    }
    out += QStringView(path).sliced(from).toUtf8();
    return out;
}

#ifdef Q_OS_WIN
constexpr bool kNamesAreUnits = true;
#else
constexpr bool kNamesAreUnits = false;
#endif

} // namespace

namespace Platform {

QString decodePath(const QByteArray& bytes)
{
    return kNamesAreUnits ? decodeUnits(bytes) : decodeBytes(bytes);
}

QByteArray encodePath(const QString& path)
{
    return kNamesAreUnits ? encodeUnits(path) : encodeBytes(path);
}

QString shownPath(const QString& path)
{
    if (!hasLoneSurrogate(path))
        return path;
    QString out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (!isLoneSurrogate(path, i))
            out += path[i];
        else if (!kNamesAreUnits && isEscape(c))
            out += QStringLiteral("\\x") + QString::number(c - kByteEscape, 16).toUpper();
        else
            out += QStringLiteral("\\u") + QString::number(c, 16).toUpper();
    }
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
