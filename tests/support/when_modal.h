#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs `inDialog` on the modal dialog of that objectName once it is up, while the caller's
// exec() runs; `ran` tells the caller it did. A dialog still open afterwards is closed, so
// a failed check inside never leaves the caller waiting.
inline void whenModal(const QString& name, std::function<void(QDialog*)> inDialog, bool* ran)
{
    QTimer::singleShot(0, [name, inDialog = std::move(inDialog), ran] {
        QDialog* dialog = nullptr;
        auto find = [&] {
            dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->objectName() == name;
        };
        if (!QTest::qWaitFor(find, 5000))
            return;
        // Keys reach a date box only while its window is active, and the offscreen
        // platform leaves the main window active under a dialog.
        dialog->activateWindow();
        if (!QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }, 5000))
            return;
        QPointer<QDialog> guard(dialog);
        *ran = true;
        inDialog(dialog);
        if (guard && guard->isVisible())
            guard->reject();
    });
}
