#pragma once

#include "services.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Records every message box instead of showing it and answers questions from a queue.
class FakeMessages final : public MessageService
{
public:
    struct Shown
    {
        enum Kind { Error, Question, Info, ThreeWayQuestion } kind;
        QString text;
    };

    void error(QWidget*, const QString& text) override { shown.append({Shown::Error, text}); }
    bool ask(QWidget*, const QString& text) override
    {
        shown.append({Shown::Question, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // No, the answer that keeps the old behaviour, unless a test queued another.
    Answer askYesNoCancel(QWidget*, const QString& text) override
    {
        shown.append({Shown::ThreeWayQuestion, text});
        return threeWay.isEmpty() ? Answer::No : threeWay.takeFirst();
    }
    void info(QWidget*, const QString& text) override { shown.append({Shown::Info, text}); }

    void setNextAnswer(bool yes) { answers.append(yes); }
    void setNextAnswer(Answer answer) { threeWay.append(answer); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& s : shown)
            out.append(s.text);
        return out;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
    QList<Answer> threeWay;
};

class FakeShell final : public ShellService
{
public:
    bool open(const QString& target) override
    {
        opened.append(target);
        return answer;
    }
    bool openIn(const QString& target, const QString& workingDir) override
    {
        opened.append(target);
        workingDirs.append(workingDir);
        return answer;
    }
    QStringList opened;
    QStringList workingDirs; // one per call through openIn
    bool answer = true; // false: the desktop has nothing to open it with
};

// 2 March 2006 unless a test sets another day.
class FixedClock final : public ClockService
{
public:
    QDate today() const override { return day; }
    QDate day {2006, 3, 2};
};

// A complete set of doubles for a program folder.
struct FakeServices
{
    FakeMessages messages;
    FakeShell shell;
    FixedClock clock;
    Services services(const QString& programDir) { return Services {messages, shell, clock, programDir}; }
};
