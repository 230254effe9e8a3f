/*
 * Turns Enter on a focused push button into a click, through an event filter installed on that
 * button.
 */
#include "button_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class EnterPresses : public QObject
{
public:
    explicit EnterPresses(QPushButton* button)
        : QObject(button)
        , m_button(button)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_button && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad's Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter and
            // Shift+Enter pass through.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // A held key clicks once, and its repeats are swallowed.
                if (!key->isAutoRepeat())
                    m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_button;
};

} // namespace

void pressOnEnter(QPushButton* button)
{
    // The button is the filter's parent and deletes it.
    button->installEventFilter(new EnterPresses(button));
}
