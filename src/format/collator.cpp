/*
 * Sets up a collator by value, so each caller holds one of its own.
 */
#include "collator.h"

#include <QLocale>

QCollator makeCollator()
{
    QCollator collator {QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}
