#include "sale_figures.h"

#include "purchase_date.h"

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

} // namespace

namespace Sales {

qint64 summaKopecks(QStringView stored)
{
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    qsizetype i = 0;
    while (i < stored.size() && isBlank(stored[i]))
        ++i;
    bool negative = false;
    if (i < stored.size() && (stored[i] == QLatin1Char('-') || stored[i] == QLatin1Char('+'))) {
        negative = stored[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    for (; i < stored.size() && isDigit(stored[i]); ++i) {
        // A sum this large is no sum a till takes; it stays at the limit rather than wrap.
        if (whole < limit)
            whole = whole * 10 + (stored[i].unicode() - u'0');
    }
    int fraction = 0; // in thousandths, for the rounding
    if (i + 1 < stored.size() && (stored[i] == QLatin1Char('.') || stored[i] == QLatin1Char(',')) &&
        isDigit(stored[i + 1])) {
        ++i;
        for (int place = 100; i < stored.size() && isDigit(stored[i]); ++i, place /= 10)
            fraction += place * (stored[i].unicode() - u'0');
    }
    const qint64 kopecks = qMin(whole, limit) * 100 + (fraction + 5) / 10;
    return negative ? -kopecks : kopecks;
}

QString formatMoney(qint64 kopecks, bool grouped)
{
    const bool negative = kopecks < 0;
    // Kopecks as unsigned, so the most negative value has a magnitude too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(kopecks) : static_cast<quint64>(kopecks);
    QString whole = QString::number(magnitude / 100);
    if (grouped) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, QChar(0x00A0));
    }
    const unsigned cents = static_cast<unsigned>(magnitude % 100);
    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += whole;
    out += QLatin1Char(',');
    out += QLatin1Char(static_cast<char>('0' + cents / 10));
    out += QLatin1Char(static_cast<char>('0' + cents % 10));
    return out;
}

int purchaseDayKey(QStringView day, int month, QStringView year)
{
    return PurchaseDate::dayKey(day, month, year);
}

QDate purchaseDate(QStringView day, int month, QStringView year)
{
    return PurchaseDate::date(day, month, year);
}

} // namespace Sales
