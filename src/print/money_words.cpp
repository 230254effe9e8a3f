/*
 * Spells out a sum of money in Russian, with the roubles in words and the kopecks as two digits,
 * both followed by their noun in the matching plural form. words() cuts the rouble digits, held as
 * text, into groups of three from the right. appendTriple() names each group that is not zero, and
 * pluralForm() picks the form of the scale word after it. The pieces gather in one list that is
 * joined with spaces at the end, so no piece carries spacing of its own.
 */
#include "money_words.h"

#include "money.h"

#include <QStringList>
#include <array>

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// 1, 2 to 4, 5 and more: рубль, рубля, рублей.
int pluralForm(int lastThree)
{
    const int tens = lastThree % 100;
    // The teens are tested first, since their last digit would mislead: 112 leaves 12 and takes
    // form 2, while 122 goes on to its last digit, 2, and takes form 1.
    if (tens >= 11 && tens <= 14)
        return 2;
    const int ones = lastThree % 10;
    if (ones == 1)
        return 0;
    if (ones >= 2 && ones <= 4)
        return 1;
    return 2;
}

// The index is the digit. Entry 0 is blank and must not be appended: an empty piece would still
// get a space in the join, so appendTriple() tests for zero before each lookup.
constexpr std::array<const char16_t*, 10> kOnes {u"",     u"один",  u"два",  u"три",    u"четыре",
                                                 u"пять", u"шесть", u"семь", u"восемь", u"девять"};
constexpr std::array<const char16_t*, 10> kTeens {u"десять",       u"одиннадцать", u"двенадцать",  u"тринадцать",
                                                  u"четырнадцать", u"пятнадцать",  u"шестнадцать", u"семнадцать",
                                                  u"восемнадцать", u"девятнадцать"};
// Entry 1 is blank as well, because 10 to 19 come whole from kTeens.
constexpr std::array<const char16_t*, 10> kTens {
    u"",          u"",           u"двадцать",  u"тридцать",    u"сорок",
    u"пятьдесят", u"шестьдесят", u"семьдесят", u"восемьдесят", u"девяносто"};
constexpr std::array<const char16_t*, 10> kHundreds {u"",        u"сто",      u"двести",  u"триста",    u"четыреста",
                                                     u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот"};

struct Scale
{
    // Indexed by the result of pluralForm(), so the order of the three forms matters.
    std::array<const char16_t*, 3> forms;
    bool feminine;
};
// Index 0 is the roubles themselves, then thousands, millions and so on.
constexpr std::array<Scale, 12> kScales {{
    {{u"рубль", u"рубля", u"рублей"}, false},
    {{u"тысяча", u"тысячи", u"тысяч"}, true},
    {{u"миллион", u"миллиона", u"миллионов"}, false},
    {{u"миллиард", u"миллиарда", u"миллиардов"}, false},
    {{u"триллион", u"триллиона", u"триллионов"}, false},
    {{u"квадриллион", u"квадриллиона", u"квадриллионов"}, false},
    {{u"квинтиллион", u"квинтиллиона", u"квинтиллионов"}, false},
    {{u"секстиллион", u"секстиллиона", u"секстиллионов"}, false},
    {{u"септиллион", u"септиллиона", u"септиллионов"}, false},
    {{u"октиллион", u"октиллиона", u"октиллионов"}, false},
    {{u"нониллион", u"нониллиона", u"нониллионов"}, false},
    {{u"дециллион", u"дециллиона", u"дециллионов"}, false},
}};

// 1..999 in words.
void appendTriple(QStringList& out, int n, bool feminine)
{
    if (n / 100)
        out.append(s(kHundreds[static_cast<size_t>(n / 100)]));
    const int rest = n % 100;
    // One word covers 10 to 19 and ends the triple, so 11 thousand never reaches the feminine
    // "одна" below.
    if (rest >= 10 && rest < 20) {
        out.append(s(kTeens[static_cast<size_t>(rest - 10)]));
        return;
    }
    if (rest / 10)
        out.append(s(kTens[static_cast<size_t>(rest / 10)]));
    const int ones = rest % 10;
    if (ones == 1 && feminine)
        out.append(QStringLiteral("одна"));
    else if (ones == 2 && feminine)
        out.append(QStringLiteral("две"));
    else if (ones)
        out.append(s(kOnes[static_cast<size_t>(ones)]));
}

} // namespace

namespace MoneyText {

QString words(const Money& money)
{
    QStringList parts;
    if (money.isNegative())
        parts.append(QStringLiteral("минус"));

    const QString digits = money.roubles();
    // Rounds up, so that a short leading group counts: 7 digits give (7 + 2) / 3 = 3 groups.
    const qsizetype groups = (digits.size() + 2) / 3;
    int lastGroup = 0;
    if (groups > static_cast<qsizetype>(kScales.size())) {
        // Beyond any name of a number: the roubles in figures as the receipt shows them
        // ("минус" is said already, the kopecks follow), then the word for roubles.
        QString figures = money.toString(u' ').chopped(3);
        if (money.isNegative())
            figures.remove(0, 1);
        parts.append(figures);
        lastGroup = digits.right(3).toInt();
    } else if (digits == u"0") {
        // The loop below skips zero groups, so a plain 0 would get no number word from it.
        parts.append(QStringLiteral("ноль"));
    } else {
        // For "1002500" the groups are "1", "002" and "500": один миллион, две тысячи, пятьсот.
        // The index must be signed, as the loop ends at -1.
        for (qsizetype g = groups - 1; g >= 0; --g) {
            const qsizetype end = digits.size() - 3 * g;
            const qsizetype start = std::max<qsizetype>(0, end - 3);
            const int value = digits.mid(start, end - start).toInt();
            // Noted before a zero group is skipped: 2000 must end with 0 here, which gives
            // "рублей", and not with the 2 of the thousands, which would give "рубля".
            lastGroup = value;
            if (value == 0)
                continue;
            const Scale& scale = kScales[static_cast<size_t>(g)];
            appendTriple(parts, value, scale.feminine);
            if (g > 0)
                parts.append(s(scale.forms[static_cast<size_t>(pluralForm(value))]));
        }
    }
    parts.append(s(kScales[0].forms[static_cast<size_t>(pluralForm(lastGroup))]));

    static constexpr std::array<const char16_t*, 3> kKopecks {u"копейка", u"копейки", u"копеек"};
    const int kopecks = money.kopecksPart();
    // Padded to two digits, so 5 kopecks read "05 копеек".
    parts.append(QStringLiteral("%1").arg(kopecks, 2, 10, QLatin1Char('0')));
    parts.append(s(kKopecks[static_cast<size_t>(pluralForm(kopecks))]));

    QString out = parts.join(u' ');
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

} // namespace MoneyText
