#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The forms texts are compared in when searching. Stored texts get their key once, when
// the index is built; a query gets the same treatment, so both sides always agree.
namespace SearchKeys {

// Upper case, without blanks and the separators "-", "/", ".", Ё as Е, and the Cyrillic
// letters that look like Latin ones as those Latin letters: "sn-123/а" gives "SN123A".
// The look-alikes are А В Е К М Н О Р С Т У Х and І Ј Ѕ, with their small letters.
QString serialKey(QStringView text);

// The digits only; an 11-digit number starting with 8 starts with 7 instead, so that
// "8 (912) 123-45-67" and "+7 912 1234567" give the same key.
QString phoneKey(QStringView text);

// True when a query can be a piece of a phone number: digits, blanks, brackets, dashes
// and a leading plus only, and at least three digits.
bool isPhoneQuery(QStringView query);

// What a phone query is looked for as among stored phone keys. A card may hold a number
// with 8 or +7 in front or without either, so a query naming the country (+7, or 8 or 7
// before ten digits) looks for the ten digits after it; a shorter query starting with 8
// or 7 may be a local number as typed, or the start of a long one.
struct PhoneNeedles
{
    QString anywhere; // inside any key
    QString startOfEleven; // at the start of an 11-digit key
    QString startOfTen; // at the start of a 10-digit key
};
PhoneNeedles phoneNeedles(QStringView query);

// The words in upper case with Ё as Е, each preceded by one blank (" ПЕТРОВ ИВАН"), so a
// word start is found by looking for the blank and the word's beginning. The Latin letters
// that look like Cyrillic ones are those Cyrillic letters, so "Пeтpов" typed with a Latin
// e and p is "ПЕТРОВ" (the same pairs as serialKey's, the other way round).
QString wordsKey(QStringView text);
// The words of a query, in the same form without the blanks.
QStringList queryWords(QStringView query);

// The text as it comes out when typed on the other keyboard layout: ЙЦУКЕН keys read as
// QWERTY and the other way round ("ыт123" and "sn123" are each other's switch).
QString switchLayout(QStringView text);

} // namespace SearchKeys
