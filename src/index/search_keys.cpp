#include "search_keys.h"

#include <array>

namespace {

bool isSerialSeparator(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'/' || c == u'.';
}

QChar foldYo(QChar upper)
{
    return upper == u'Ё' ? QChar(u'Е') : upper;
}

// Upper-case Cyrillic letters drawn like Latin ones.
QChar latinLookAlike(QChar upper)
{
    switch (upper.unicode()) {
    case u'А':
        return QChar(u'A');
    case u'В':
        return QChar(u'B');
    case u'Е':
        return QChar(u'E');
    case u'К':
        return QChar(u'K');
    case u'М':
        return QChar(u'M');
    case u'Н':
        return QChar(u'H');
    case u'О':
        return QChar(u'O');
    case u'Р':
        return QChar(u'P');
    case u'С':
        return QChar(u'C');
    case u'Т':
        return QChar(u'T');
    case u'Х':
        return QChar(u'X');
    default:
        return upper;
    }
}

// A character's upper case, where that is still one character.
QChar upper(QChar c)
{
    const QChar u = c.toUpper();
    return u.isNull() ? c : u;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// The two layouts key by key: lower case and the punctuation keys that carry letters.
constexpr std::u16string_view kQwerty = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
constexpr std::u16string_view kJcuken = u"йцукенгшщзхъфывапролджэячсмитьбюёЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
static_assert(kQwerty.size() == kJcuken.size());

} // namespace

namespace SearchKeys {

QString serialKey(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isSerialSeparator(c))
            out.append(latinLookAlike(foldYo(upper(c))));
    }
    return out;
}

QString phoneKey(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            out.append(c);
    }
    if (out.size() == 11 && out.front() == u'8')
        out[0] = QChar(u'7');
    return out;
}

bool isPhoneQuery(QStringView query)
{
    int digits = 0;
    bool seenDigit = false;
    for (const QChar c : query) {
        if (c >= u'0' && c <= u'9') {
            ++digits;
            seenDigit = true;
        } else if (c == u'+') {
            if (seenDigit)
                return false;
        } else if (!c.isSpace() && c != u'(' && c != u')' && c != u'-') {
            return false;
        }
    }
    return digits >= 3;
}

QString wordsKey(QStringView text)
{
    QString out;
    out.reserve(text.size() + 1);
    bool inWord = false;
    for (const QChar c : text) {
        if (!isWordChar(c)) {
            inWord = false;
            continue;
        }
        if (!inWord)
            out.append(QLatin1Char(' '));
        inWord = true;
        out.append(foldYo(upper(c)));
    }
    return out;
}

QStringList queryWords(QStringView query)
{
    const QString key = wordsKey(query);
    return key.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString switchLayout(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (const size_t at = kQwerty.find(u); at != std::u16string_view::npos)
            out.append(QChar(kJcuken[at]));
        else if (const size_t back = kJcuken.find(u); back != std::u16string_view::npos)
            out.append(QChar(kQwerty[back]));
        else
            out.append(c);
    }
    return out;
}

} // namespace SearchKeys
