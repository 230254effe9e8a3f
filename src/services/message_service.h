#pragma once

#include <QString>

class QWidget;

// The answers of a question that can also be called off.
enum class Answer { Yes, No, Cancel };

// Every message box of the program goes through here, so tests can answer them.
class MessageService
{
public:
    virtual ~MessageService() = default;
    // Title "Таллирол", error icon, one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // Title "Запрос", exclamation icon, Yes and No, No the default. True for Yes.
    virtual bool ask(QWidget* parent, const QString& text) = 0;
    // Title "Запрос", question icon, Yes, No and Cancel, Yes the default, Esc for Cancel:
    // before typed work would be lost.
    virtual Answer askYesNoCancel(QWidget* parent, const QString& text) = 0;
    // Title "Таллирол", information icon, one OK button: the end of a long task.
    virtual void info(QWidget* parent, const QString& text) = 0;
};

// The real boxes.
class QtMessageService final : public MessageService
{
public:
    void error(QWidget* parent, const QString& text) override;
    bool ask(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& text) override;
    void info(QWidget* parent, const QString& text) override;
};
