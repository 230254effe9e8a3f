#pragma once

#include <QHash>
#include <QObject>

class MessageService;
class QLineEdit;
class QWidget;

// What a box takes.
enum class BoxKind { AnyText, Digits, Sum };

// Whether a box of this kind takes the character. Never a control character: a line
// break would split the line of the card file; nor one that Windows-1251 cannot store.
bool boxAccepts(BoxKind kind, QChar c);

// Guards what reaches the boxes of one window by any way at all (typing, pasting,
// dropping, an input method) and tells the user once per edit what was refused.
class InputGuard : public QObject
{
public:
    InputGuard(QWidget* window, MessageService& messages);

    // maxLength limits what the user may type or paste, not what the program puts in:
    // a card file's longer day or year must be shown and written back as it is.
    void guard(QLineEdit* box, BoxKind kind, int maxLength = 0);
    BoxKind kindOf(const QObject* box) const { return m_kinds.value(box, BoxKind::AnyText); }

    // A character the file cannot hold was refused: shows the message after the box has
    // finished its edit; repeats within one edit show nothing more. A phone or a sum drops
    // what it does not take without a word.
    void reportRefused();

private:
    QWidget* m_window;
    MessageService& m_messages;
    QHash<const QObject*, BoxKind> m_kinds;
    bool m_pending = false;
};
