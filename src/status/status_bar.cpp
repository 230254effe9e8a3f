#include "status_bar.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

namespace {

// Watches the whole application, as a key press goes to whichever box has the focus;
// only input meant for the bar's own window counts.
class ClearOnNextAction final : public QObject
{
public:
    ClearOnNextAction(QMainWindow* window, QStatusBar* bar)
        : QObject(bar)
        , m_window(window)
        , m_bar(bar)
    {
        qApp->installEventFilter(this);
    }
    ~ClearOnNextAction() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            break;
        default:
            return false;
        }
        if (!m_window || !m_bar || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget*>(watched)->window() == m_window && !m_bar->currentMessage().isEmpty())
            m_bar->clearMessage();
        return false;
    }

private:
    QPointer<QMainWindow> m_window;
    QPointer<QStatusBar> m_bar;
};

} // namespace

QStatusBar* installStatusBar(QMainWindow* window)
{
    auto* bar = new QStatusBar(window);
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The window has a fixed size; a grip would promise otherwise.
    bar->setSizeGripEnabled(false);
    window->setStatusBar(bar);
    new ClearOnNextAction(window, bar);
    return bar;
}
