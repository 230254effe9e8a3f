#pragma once

#include <QString>

// Names start with a capital: a name of one character comes back as its capital, unless
// that is no single Windows-1251 character (µ, ß), which the card file could not hold.
// Any other text comes back as it is.
QString withCapital(const QString& name);
