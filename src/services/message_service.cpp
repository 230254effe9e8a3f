#include "message_service.h"

#include "ui_texts.h"

#include <QMessageBox>

void QtMessageService::error(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf16(UiTexts::kAppTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtMessageService::ask(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QString::fromUtf16(UiTexts::kQuestionTitle), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
