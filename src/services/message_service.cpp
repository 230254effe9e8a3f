/*
 * Builds a QMessageBox for each call, runs it with exec() and turns the pressed button into the
 * return value; titles and the Russian captions come from UiTexts. A call blocks its caller, while
 * a nested event loop runs, until the clerk answers.
 */
#include "message_service.h"

#include "ui_texts.h"

#include <QAbstractButton>
#include <QMessageBox>

void QtMessageService::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf16(UiTexts::kAppTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

// Anything but Yes gives false. No escape button is set here, so Qt takes the lone No button for
// it: Esc and the close box also mean No.
bool QtMessageService::ask(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromUtf16(UiTexts::kQuestionTitle), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The clerk's desktop answers in Russian, whatever translations are installed.
    box.button(QMessageBox::Yes)->setText(QString::fromUtf16(UiTexts::kYes));
    box.button(QMessageBox::No)->setText(QString::fromUtf16(UiTexts::kNo));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Answer QtMessageService::askYesNoCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf16(UiTexts::kQuestionTitle), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(QString::fromUtf16(UiTexts::kYes));
    box.button(QMessageBox::No)->setText(QString::fromUtf16(UiTexts::kNo));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf16(UiTexts::kCancel));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel arrives here, whether pressed or reached by Esc or the close box.
    default:
        return Answer::Cancel;
    }
}

void QtMessageService::info(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QString::fromUtf16(UiTexts::kAppTitle), text, QMessageBox::Ok, parent);
    box.exec();
}
