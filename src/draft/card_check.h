#pragma once

struct CardFields;

// What a card needs before it is saved: the first box the clerk has left empty.
enum class CardCheck { Passed, NoSurname, NoName, NoBirthDay, NoBirthYear };

// The checks in the order the clerk meets the boxes; a text of blanks passes.
CardCheck checkCard(const CardFields& card);
