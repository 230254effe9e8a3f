#pragma once

#include <QChar>
#include <QString>
#include <QTest>
#include <QWidget>

// Types text as the keyboard sends it: one key click per character, carrying the character
// as its text and the key code a keyboard gives it (Cyrillic too, which keyClicks cannot
// send); '\b' is a Backspace.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\b') {
            QTest::keyClick(widget, Qt::Key_Backspace);
            continue;
        }
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
