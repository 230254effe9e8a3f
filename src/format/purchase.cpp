/*
 * Joins number and name with single blanks; numbers are not padded.
 */
#include "purchase.h"

QString purchaseLine(int number, const QString& tovar)
{
    return QLatin1Char(' ') + QString::number(number) + QLatin1Char(' ') + tovar;
}
