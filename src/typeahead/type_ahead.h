#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;
class QWidget;

// Letters typed into a list add up to one text while each comes within the system's key
// interval of the one before, as in any list; after a longer pause the next letter starts
// a new text. Keys with Ctrl, Alt or Meta, and keys without a printable character, are
// left to the list. The owner looks the text up and moves the list.
class TypeAhead : public QObject
{
    Q_OBJECT
public:
    // Watches the keys typed into target, and lives as long as it.
    explicit TypeAhead(QWidget* target);

Q_SIGNALS:
    // The text typed so far, after each letter.
    void typed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool take(const QKeyEvent& key);

    QString m_text;
    quint64 m_lastKeyTime = 0;
};
