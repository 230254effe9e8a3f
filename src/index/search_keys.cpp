#include "search_keys.h"

#include <array>
#include <string_view>

namespace {

bool isSerialSeparator(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'/' || c == u'.';
}

QChar foldYo(QChar upper)
{
    return upper == u'Ё' ? QChar(u'Е') : upper;
}

// Capital letters drawn alike in Cyrillic and Latin, as pairs: the Russian ones, and І, Ј,
// Ѕ, which Windows-1251 holds too. Case is folded first, so the small letters follow
// (у and y are the closest pair of all). Letters alike only in small or italic forms
// (п and n, и and u, г and r, ь and b) and digits (З and 3, О and 0) are left apart.
constexpr std::u16string_view kCyrillicLookAlikes = u"АВЕКМНОРСТУХІЈЅ";
constexpr std::u16string_view kLatinLookAlikes = u"ABEKMHOPCTYXIJS";
static_assert(kCyrillicLookAlikes.size() == kLatinLookAlikes.size());

// A Cyrillic capital as the Latin one it looks like, for serials, which are Latin.
QChar latinLookAlike(QChar upper)
{
    const size_t at = kCyrillicLookAlikes.find(upper.unicode());
    return at == std::u16string_view::npos ? upper : QChar(kLatinLookAlikes[at]);
}

// A Latin capital as the Cyrillic one it looks like, for names and goods, which are Cyrillic.
QChar cyrillicLookAlike(QChar upper)
{
    const size_t at = kLatinLookAlikes.find(upper.unicode());
    return at == std::u16string_view::npos ? upper : QChar(kCyrillicLookAlikes[at]);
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

PhoneNeedles phoneNeedles(QStringView query)
{
    PhoneNeedles out;
    if (!isPhoneQuery(query))
        return out;
    QString digits;
    for (const QChar c : query) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    const bool plus = query.trimmed().startsWith(u'+');
    const QChar first = digits.front();
    const bool trunk = first == u'8' || first == u'7';
    if (plus && first == u'7') {
        // "+7" is the country, never a digit of the number itself.
        const QString national = digits.mid(1);
        if (national.size() >= 10) {
            out.anywhere = national;
        } else {
            out.startOfEleven = digits;
            out.startOfTen = national;
        }
    } else if (!plus && trunk && digits.size() == 11) {
        out.anywhere = digits.mid(1);
    } else {
        out.anywhere = digits;
        if (!plus && trunk && digits.size() < 11) {
            out.startOfEleven = u'7' + digits.mid(1);
            out.startOfTen = digits.mid(1);
        }
    }
    return out;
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
        out.append(cyrillicLookAlike(foldYo(upper(c))));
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
