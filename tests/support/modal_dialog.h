#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Hands the modal dialog of type T to `step` from inside its exec(), as soon as it is
// shown, and again on later turns of its event loop while `step` returns false (a preview
// still drawing its pages). `step` closes the dialog when it is done; QTest checks belong
// after the dialog is gone, since a failing one would leave it open. Made before the
// action that opens the dialog; the watch ends when `step` is done or the object goes.
class ModalWatch
{
public:
    template <class T>
    static ModalWatch forDialog(std::function<bool(T*)> step)
    {
        ModalWatch watch;
        auto on = watch.m_on;
        auto poll = std::make_shared<std::function<void()>>();
        // The poll holds itself only through a weak pointer, so it goes with the last timer.
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [on, self, step = std::move(step)]() {
            if (!*on)
                return;
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            // Active first, so the keys go where the clerk's would.
            if (dialog && dialog->isVisible() && dialog->isActiveWindow() && step(dialog)) {
                *on = false;
                return;
            }
            if (auto next = self.lock())
                QTimer::singleShot(0, qApp, [next] { (*next)(); });
        };
        QTimer::singleShot(0, qApp, [poll] { (*poll)(); });
        return watch;
    }

    ModalWatch(ModalWatch&&) = default;
    ~ModalWatch()
    {
        if (m_on)
            *m_on = false;
    }
    // True until `step` was done.
    bool waiting() const { return m_on && *m_on; }

private:
    ModalWatch() = default;
    std::shared_ptr<bool> m_on = std::make_shared<bool>(true);
};
