#pragma once

#include <QString>

// What the clerk reads after a purchase was written:
// "Покупка записана: Петров И. С., 22 декабря 2026, Телевизор, изделий: 2".
// The buyer is named by the index row's surname and full name (surname, first name and
// patronymic joined by single blanks), so the card's own spelling shows, not the typed one.
QString purchaseConfirmation(const QString& surname,
                             const QString& fullName,
                             const QString& day,
                             const QString& monthName,
                             const QString& year,
                             const QString& tovar,
                             int itemCount);

// "Петров И. С." from "Петров" and "Петров Иван Сергеевич"; an empty name part gives no initial.
QString shortBuyerName(const QString& surname, const QString& fullName);
