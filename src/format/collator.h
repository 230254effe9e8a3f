#pragma once

#include <QCollator>

// The one alphabetical order of the program: Russian, case-insensitive, punctuation and
// digits compared as characters. The buyer list, the goods box and whatever sorts names
// after them must agree, or an entry is looked for where another order put it.
QCollator makeCollator();
