/*
 * Builds the one-line text about a recorded purchase: the buyer cut down to surname and initials,
 * then date, goods and item count, joined by commas.
 */
#include "purchase_confirmation.h"

#include "status_texts.h"

#include <QStringList>

QString shortBuyerName(const QString& surname, const QString& fullName)
{
    // The blank belongs to the prefix, so "Петров" does not match "Петрова Анна".
    const QString prefix = surname + QLatin1Char(' ');
    // A full name that does not start with the surname (an index row read with commas)
    // gives no initials rather than wrong ones.
    if (!fullName.startsWith(prefix))
        return surname;
    const QString rest = fullName.mid(prefix.size());
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    // Split at the first blank only: whatever follows the second name stays in the second part and
    // gives no initial.
    const QString parts[] = {blank < 0 ? rest : rest.left(blank), blank < 0 ? QString() : rest.mid(blank + 1)};
    QString out = surname;
    for (const QString& part : parts) {
        const QString trimmed = part.trimmed();
        // "Петров Иван" leaves the second part empty, and front() must not be called on an empty
        // string.
        if (trimmed.isEmpty())
            continue;
        out += QLatin1Char(' ');
        out += trimmed.front();
        out += QLatin1Char('.');
    }
    return out;
}

QString purchaseConfirmation(const QString& surname,
                             const QString& fullName,
                             const QString& day,
                             const QString& monthName,
                             const QString& year,
                             const QString& tovar,
                             int itemCount)
{
    const QString comma = QStringLiteral(", ");
    return QString::fromUtf16(StatusTexts::kPurchaseRecorded) + shortBuyerName(surname, fullName) + comma + day +
        QLatin1Char(' ') + monthName.toLower() + QLatin1Char(' ') + year + comma + tovar + comma +
        QString::fromUtf16(StatusTexts::kItems) + QString::number(itemCount);
}
