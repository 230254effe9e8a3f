/*
 * Tests the four required texts in turn and returns at the first empty one: with surname and birth
 * year both missing, the answer is NoSurname.
 */
#include "card_check.h"

#include "card_format.h"

CardCheck checkCard(const CardFields& card)
{
    if (card.surname.isEmpty())
        return CardCheck::NoSurname;
    if (card.name.isEmpty())
        return CardCheck::NoName;
    if (card.birthDay.isEmpty())
        return CardCheck::NoBirthDay;
    if (card.birthYear.isEmpty())
        return CardCheck::NoBirthYear;
    return CardCheck::Passed;
}
