#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The forms texts are compared in when searching. Stored texts get their key once, when
// the index is built; a query gets the same treatment, so both sides always agree.
namespace SearchKeys {

// Upper case, without blanks and the separators "-", "/", ".", Ё as Е, and the Cyrillic
// letters that look like Latin ones as those Latin letters: "sn-123/а" gives "SN123A".
QString serialKey(QStringView text);

// The digits only; an 11-digit number starting with 8 starts with 7 instead, so that
// "8 (912) 123-45-67" and "+7 912 1234567" give the same key.
QString phoneKey(QStringView text);

// True when a query can be a piece of a phone number: digits, blanks, brackets, dashes
// and a leading plus only, and at least three digits.
bool isPhoneQuery(QStringView query);

// The words in upper case with Ё as Е, each preceded by one blank (" ПЕТРОВ ИВАН"), so a
// word start is found by looking for the blank and the word's beginning.
QString wordsKey(QStringView text);
// The words of a query, in the same form without the blanks.
QStringList queryWords(QStringView query);

// The text as it comes out when typed on the other keyboard layout: ЙЦУКЕН keys read as
// QWERTY and the other way round ("ыт123" and "sn123" are each other's switch).
QString switchLayout(QStringView text);

} // namespace SearchKeys
