/*
 * Upper-cases a one-character name, and gives back the original when the result is not one
 * encodable character.
 */
#include "name_capital.h"

#include "cp1251.h"

QString withCapital(const QString& name)
{
    if (name.size() != 1)
        return name;
    QString upper = name.toUpper();
    // Upper-casing can lengthen a text: ß becomes SS.
    if (upper.size() != 1 || !Cp1251::canEncode(upper))
        return name;
    return upper;
}
