#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so tests can answer them.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // Title "Таллирол", error icon, one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Title "Запрос", exclamation icon, Yes and No, No the default. True for Yes.
    virtual bool ask(QWidget* parent, const QString& text) = 0;
    // Title "Таллирол", information icon, one OK button: the end of a long task.
    virtual void info(QWidget* parent, const QString& text) = 0;
};

// The real boxes.
class QtMessageService final : public MessageService
{
public:
    void error(QWidget* parent, const QString& text) override;
    bool ask(QWidget* parent, const QString& text) override;
    void info(QWidget* parent, const QString& text) override;
};
