/*
 * Reads, adds, compares and prints sums of kopecks held in two forms: a qint64, or a sign and a
 * string of decimal digits once that overflows. scan only splits the text; parse turns the pieces
 * into kopecks and picks the cheap integer path when the whole part is short. The digit helpers
 * work on magnitudes without leading zeros, and their callers settle the signs. Digit results go
 * back through the private constructor, which returns to the number form whenever the value fits;
 * the defaulted equality depends on that.
 */
#include "money.h"

#include <algorithm>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whole roubles of at most this many digits are kopecks that qint64 holds, with room for
// the rounding.
constexpr qsizetype kSmallWholeDigits = 16;

quint64 magnitudeOf(qint64 v)
{
    // Subtracting as unsigned keeps the lowest qint64 valid: its magnitude, 2^63, has no positive
    // qint64, so -v would overflow.
    return v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
}

QByteArray digitsOf(quint64 v)
{
    return QByteArray::number(v);
}

// Digits without leading zeros compare by length first.
int compareDigits(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

QByteArray addDigits(const QByteArray& a, const QByteArray& b)
{
    // One place more than the longer number, for the last carry: "95" + "7" fills "102", while
    // "12" + "7" gives "019" and loses its zero at the return.
    QByteArray out(std::max(a.size(), b.size()) + 1, '0');
    int carry = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int d = da + db + carry;
        out[out.size() - 1 - i] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    return out.front() == '0' ? out.sliced(1) : out;
}

// a - b for a >= b.
QByteArray subtractDigits(const QByteArray& a, const QByteArray& b)
{
    QByteArray out(a.size(), '0');
    int borrow = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        // A negative digit takes ten from the next place: in "100" - "1" the last place is -1,
        // stored as 9 with a borrow of 1.
        borrow = d < 0 ? 1 : 0;
        out[out.size() - 1 - i] = static_cast<char>('0' + d + 10 * borrow);
    }
    qsizetype zeros = 0;
    // The last digit stays even when zero, so equal numbers give "0" and not an empty string.
    while (zeros < out.size() - 1 && out[zeros] == '0')
        ++zeros;
    return out.sliced(zeros);
}

// "999" + 1 -> "1000".
void increment(QByteArray& digits)
{
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == '9')
        digits[i--] = '0';
    if (i < 0)
        digits.prepend('1');
    else
        ++digits[i];
}

QString grouped(QString whole, QChar separator)
{
    if (!separator.isNull()) {
        // Going from the right keeps the remaining positions valid after each insertion: "1234567"
        // is split at 4, then at 1.
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, separator);
    }
    return whole;
}

} // namespace

Money::Written Money::scan(QStringView text)
{
    Written w;
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        w.sign = true;
        w.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    w.whole = text.sliced(wholeStart, i - wholeStart);
    // Without a digit after it the mark is not part of the sum: "12." leaves "." in rest.
    if (i + 1 < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(',')) && isDigit(text[i + 1])) {
        w.separator = text[i];
        const qsizetype fractionStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        w.fraction = text.sliced(fractionStart, i - fractionStart);
    }
    w.rest = text.sliced(i);
    return w;
}

Money::Money(bool negative, QByteArray digits)
{
    // Within qint64 the value is kept as a number, so that equal sums are equal objects.
    static const QByteArray kMaxPositive = digitsOf(std::numeric_limits<qint64>::max());
    static const QByteArray kMaxNegative = digitsOf(magnitudeOf(std::numeric_limits<qint64>::min()));
    // Compared as text first, because the digits may be too many for toULongLong. The negative
    // limit is one larger than the positive.
    if (compareDigits(digits, negative ? kMaxNegative : kMaxPositive) <= 0) {
        const quint64 magnitude = digits.toULongLong();
        m_small = negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
        return;
    }
    // Never 0 here, so isNegative() can read m_small in both forms.
    m_small = negative ? -1 : 1;
    m_digits = std::move(digits);
}

Money Money::fromKopecks(qint64 kopecks)
{
    Money m;
    m.m_small = kopecks;
    return m;
}

Money Money::parse(QStringView stored)
{
    const Written w = scan(stored);
    QStringView whole = w.whole;
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.sliced(1);
    // Absent digits count as 0, so "12,5" gives 5 * 10 + 0 = 50 kopecks.
    const auto fractionDigit = [&w](qsizetype i) { return i < w.fraction.size() ? w.fraction[i].unicode() - u'0' : 0; };
    const int cents = fractionDigit(0) * 10 + fractionDigit(1);
    // The third digit alone decides: whatever follows a 4 cannot bring it up to half a kopeck.
    const bool roundUp = fractionDigit(2) >= 5;
    if (whole.size() <= kSmallWholeDigits) {
        qint64 roubles = 0;
        for (const QChar c : whole)
            roubles = roubles * 10 + (c.unicode() - u'0');
        // Sixteen nines with 99 kopecks rounded up make 10^18, still within qint64. The sign is
        // applied afterwards, so "-0,005" becomes -1 kopeck.
        const qint64 kopecks = roubles * 100 + cents + (roundUp ? 1 : 0);
        return fromKopecks(w.negative ? -kopecks : kopecks);
    }
    // Seventeen digits or more may still fit qint64 once the kopecks are appended; the constructor
    // decides.
    QByteArray digits = whole.toLatin1();
    digits += static_cast<char>('0' + cents / 10);
    digits += static_cast<char>('0' + cents % 10);
    if (roundUp)
        increment(digits);
    return Money(w.negative, std::move(digits));
}

QString Money::roubles() const
{
    if (m_digits.isEmpty())
        return QString::number(magnitudeOf(m_small) / 100);
    // Digits beyond qint64 number at least 19, so dropping the two for kopecks always leaves
    // roubles.
    return QString::fromLatin1(m_digits.chopped(2));
}

int Money::kopecksPart() const
{
    if (m_digits.isEmpty())
        return static_cast<int>(magnitudeOf(m_small) % 100);
    return (m_digits[m_digits.size() - 2] - '0') * 10 + (m_digits.back() - '0');
}

double Money::toRoubles() const
{
    if (m_digits.isEmpty())
        return static_cast<double>(m_small) / 100.0;
    return static_cast<double>(m_small) * m_digits.toDouble() / 100.0;
}

QString Money::toString(QChar groupSeparator) const
{
    const int cents = kopecksPart();
    QString out;
    // The sign is written here because roubles() and kopecksPart() both drop it; -50 kopecks would
    // otherwise print as "0,50".
    if (isNegative())
        out += QLatin1Char('-');
    out += grouped(roubles(), groupSeparator);
    out += QLatin1Char(',');
    out += QLatin1Char(static_cast<char>('0' + cents / 10));
    out += QLatin1Char(static_cast<char>('0' + cents % 10));
    return out;
}

Money& Money::operator+=(const Money& other)
{
    if (m_digits.isEmpty() && other.m_digits.isEmpty()) {
        qint64 sum = 0;
        // The sum goes to a local, so on overflow m_small is still intact for the digit path
        // below.
        if (!__builtin_add_overflow(m_small, other.m_small, &sum)) {
            m_small = sum;
            return *this;
        }
    }
    // Magnitudes and signs are copied out before *this is assigned, so adding a sum to itself
    // works.
    const QByteArray a = m_digits.isEmpty() ? digitsOf(magnitudeOf(m_small)) : m_digits;
    const QByteArray b = other.m_digits.isEmpty() ? digitsOf(magnitudeOf(other.m_small)) : other.m_digits;
    const bool negativeA = isNegative();
    const bool negativeB = other.isNegative();
    // Unlike signs subtract the smaller magnitude from the larger and keep the larger one's sign:
    // 5 + -8 is -(8 - 5).
    if (negativeA == negativeB) {
        *this = Money(negativeA, addDigits(a, b));
    } else if (compareDigits(a, b) >= 0) {
        *this = Money(negativeA, subtractDigits(a, b));
    } else {
        *this = Money(negativeB, subtractDigits(b, a));
    }
    return *this;
}

std::strong_ordering operator<=>(const Money& a, const Money& b)
{
    if (a.m_digits.isEmpty() && b.m_digits.isEmpty())
        return a.m_small <=> b.m_small;
    if (a.isNegative() != b.isNegative())
        return a.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
    // One sign: beyond qint64 is further from zero than anything within it.
    int byMagnitude = 0;
    if (a.m_digits.isEmpty())
        byMagnitude = -1;
    else if (b.m_digits.isEmpty())
        byMagnitude = 1;
    else
        byMagnitude = compareDigits(a.m_digits, b.m_digits);
    // Among negatives the larger magnitude is the lesser sum.
    if (a.isNegative())
        byMagnitude = -byMagnitude;
    return byMagnitude <=> 0;
}
