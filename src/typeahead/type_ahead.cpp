#include "type_ahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TypeAhead::TypeAhead(QWidget* target)
    : QObject(target)
{
    // Letters then always come as keys, each with the time it was pressed; an input method
    // would hand them over as composed text without one.
    target->setAttribute(Qt::WA_InputMethodEnabled, false);
    target->installEventFilter(this);
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && take(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

bool TypeAhead::take(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    // The time the key was pressed, not the time it is handled: keys that queued up while
    // the program was busy still add up.
    const quint64 now = key.timestamp();
    const int interval = QApplication::keyboardInputInterval();
    const bool goesOn = !m_text.isEmpty() && now >= m_lastKeyTime && now - m_lastKeyTime < quint64(qMax(interval, 0));
    m_text = goesOn ? m_text + text : text;
    m_lastKeyTime = now;
    Q_EMIT typed(m_text);
    return true;
}
