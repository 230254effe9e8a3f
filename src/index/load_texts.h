#pragma once

#include <QString>

// What the clerk reads while the cards are being read.
namespace LoadTexts {

// "45 000": thousands set apart by a blank.
inline QString grouped(int n)
{
    QString digits = QString::number(n < 0 ? 0 : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

// "Загрузка карточек: 45 000 из 100 000"; before the folder is listed, without numbers.
inline QString progress(int done, int total)
{
    const QString head = QString::fromUtf16(u"Загрузка карточек");
    if (total < 0)
        return head + QString::fromUtf16(u"…");
    return head + QStringLiteral(": ") + grouped(done) + QString::fromUtf16(u" из ") + grouped(total);
}

} // namespace LoadTexts
