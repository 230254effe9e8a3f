#pragma once

#include <QByteArray>
#include <QStringView>
#include <compare>

// The one alphabetical order of the program, the same on every system and with no
// library's locale data behind it: tills sharing a folder must list buyers alike, and the
// buyer list, the goods box and the report must agree, or an entry is looked for where
// another order put it.
//
// Texts are compared in three rounds; a later round counts only where every earlier one
// found the texts equal.
// 1. Characters by these weights, lowest first, letter case ignored:
//    - tab, line feed, vertical tab, form feed, carriage return, then the blank (a no-break
//      space counts as a blank);
//    - punctuation and symbols, in this order: _ - – — , ; : ! ? . … · ' ‘ ’ ‚ ‹ › " “ ” „
//      « » ( ) [ ] { } § ¶ @ * / \ & # % ‰ † ‡ • ` ^ ° © ® + ± < = > ¬ | ¦ ~ ¤ $ € № ™
//      (each one mark: … is not three full stops, nor № the letters No);
//    - the digits 0 to 9, one by one: a run of digits is not read as a number, so 10 comes
//      before 9 (the buyer list relies on it for buyers of the same name);
//    - Cyrillic letters: А Б В Г Д Ђ Е Є Ж З Ѕ И І Й Ј К Л Љ М Н Њ О П Р С Т Ћ У Ф Х Ц Ч Џ
//      Ш Щ Ъ Ы Ь Э Ю Я, with Ё as Е, Ѓ and Ґ as Г, Ї as І, Ќ as К, Ў as У;
//    - Latin letters A to Z, then µ;
//    - any other character as its capital, or the capitals it becomes (ß as SS), weighed
//      by their UTF-16 codes unless named above.
//    Control characters other than the five above and the soft hyphen weigh nothing:
//    they are passed over here and in the second round. Where one text runs out first
//    (all else equal), it comes first; the empty text comes before every other.
// 2. The letters set equal to another in round 1 come after it, in order of mention:
//    Е before Ё, Г before Ѓ before Ґ, and so on, at the first place where the texts differ.
// 3. The UTF-16 codes of the whole texts, first difference deciding: at the first letter
//    that differs only in case the capital comes first, a blank before a no-break space.
// The third round makes the order total: two texts compare equal only when identical.
namespace Collation {

// Negative, zero or positive as a sorts before, with or after b.
int compare(QStringView a, QStringView b);
// The same for texts given in two pieces each, compared as if each were joined, so that
// a caller need not build the joined text.
int compare(QStringView aHead, QStringView aTail, QStringView bHead, QStringView bTail);

// Rounds 1 and 2 alone: texts that differ only in case compare equal, for lists that keep
// such entries in the order they came (the goods box).
int compareIgnoringCase(QStringView a, QStringView b);

// The sign of compare() for any two texts that start with a and b, where a and b alone
// tell it (round 1 finds them different before either ends); else zero. Lets a caller
// put off building the rest of its texts.
int compareWithin(QStringView a, QStringView b);

// The first sixteen weights of round 1, a byte each from the top, 0 past the end; a
// character not named gives 0xFF and ends them. Where two texts' leads differ they are
// in the order of compare(); where they are equal, compare() decides. Sixteen bytes kept
// per text settle most comparisons of a sort without touching the texts.
struct Lead
{
    quint64 first = 0;
    quint64 second = 0;
    auto operator<=>(const Lead&) const = default;
};
Lead leadingWeights(QStringView head, QStringView tail);

// Bytes whose order (memcmp, then the shorter first) is exactly that of compare().
QByteArray sortKey(QStringView text);

// Whether text, taken by round 1 alone, starts with start: zero when it does, else the
// sign of compare() between the two. A sorted list holds the texts that start with start
// in one unbroken stretch.
int compareStart(QStringView head, QStringView tail, QStringView start);

} // namespace Collation
