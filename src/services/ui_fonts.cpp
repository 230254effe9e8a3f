/*
 * Picks a font family that can show the Russian captions and builds bold fonts from it; family()
 * searches anew on each call, so boldPixels() repeats the lookup.
 */
#include "ui_fonts.h"

#include <QFontDatabase>
#include <QList>

namespace UiFonts {

QString family()
{
    // Narrow Arial-like faces first: the captions were measured against such a width.
    static constexpr const char16_t* kFamilies[] = {
        u"MS Sans Serif", u"Microsoft Sans Serif",  u"Arial",      u"Liberation Sans",
        u"Nimbus Sans",   u"DejaVu Sans Condensed", u"DejaVu Sans"};
    for (const char16_t* wanted : kFamilies) {
        QString name = QString::fromUtf16(wanted);
        if (QFontDatabase::hasFamily(name) && QFontDatabase::writingSystems(name).contains(QFontDatabase::Cyrillic))
            return name;
    }
    // Nothing in the list fits: the desktop's general font is taken without a check for Cyrillic.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont boldPixels(int pixels)
{
    QFont font(family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

} // namespace UiFonts
