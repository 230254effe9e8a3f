#pragma once

#include <QFont>
#include <QString>

// The program's windows were laid out for "MS Sans Serif". Where it is missing, the
// first installed sans-serif of about its width that has Cyrillic letters stands in.
namespace UiFonts {

QString family();
// Bold, sized in pixels, since the controls are placed in pixels.
QFont boldPixels(int pixels);

} // namespace UiFonts
