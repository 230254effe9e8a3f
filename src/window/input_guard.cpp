#include "input_guard.h"

#include "cp1251.h"
#include "message_service.h"
#include "window_texts.h"

#include <QLineEdit>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Judges only the part an edit inserts, so a box the program filled from a file stays
// editable whatever that text holds; texts the program sets are not judged at all.
class BoxValidator : public QValidator
{
public:
    BoxValidator(BoxKind kind, int maxLength, QLineEdit* box, InputGuard* guard)
        : QValidator(box)
        , m_kind(kind)
        , m_maxLength(maxLength)
        , m_box(box)
        , m_guard(guard)
        , m_accepted(box->text())
    {
        QObject::connect(box, &QLineEdit::textChanged, this, [this] { m_accepted = m_box->text(); });
    }

    State validate(QString& input, int&) const override
    {
        // setText() clears the undo history; an edit by the user has just added to it.
        if (!m_box->isUndoAvailable())
            return Acceptable;
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(input.size(), m_accepted.size());
        while (prefix < shorter && input.at(prefix) == m_accepted.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix &&
               input.at(input.size() - 1 - suffix) == m_accepted.at(m_accepted.size() - 1 - suffix))
            ++suffix;
        if (m_kind != BoxKind::AnyText)
            return keepAccepted(input, prefix, suffix);
        const QStringView inserted = QStringView(input).mid(prefix, input.size() - prefix - suffix);
        if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_accepted.size())
            return Invalid;
        for (const QChar c : inserted) {
            if (!boxAccepts(m_kind, c)) {
                m_guard->reportRefused();
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    // A phone or a sum keeps what it takes of a paste and drops the rest without a word.
    // A sum takes one separator in all; that rule is for what is pasted, so a separator
    // typed twice still meets OK's own check.
    State keepAccepted(QString& input, qsizetype prefix, qsizetype suffix) const
    {
        const QStringView inserted = QStringView(input).mid(prefix, input.size() - prefix - suffix);
        const bool paste = inserted.size() > 1;
        const auto separator = [](QChar c) { return c == u'.' || c == u','; };
        bool hasSeparator = paste &&
            (std::any_of(input.cbegin(), input.cbegin() + prefix, separator) ||
             std::any_of(input.cend() - suffix, input.cend(), separator));
        QString kept;
        for (const QChar c : inserted) {
            if (!boxAccepts(m_kind, c))
                continue;
            if (m_kind == BoxKind::Sum && paste && separator(c)) {
                if (hasSeparator)
                    continue;
                hasSeparator = true;
            }
            kept += c;
        }
        // Nothing left: the edit is undone, the undo history kept.
        if (kept.isEmpty() && !inserted.isEmpty())
            return Invalid;
        if (kept.size() != inserted.size())
            input = input.left(prefix) + kept + input.right(suffix);
        if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_accepted.size())
            return Invalid;
        return Acceptable;
    }

    BoxKind m_kind;
    int m_maxLength;
    QLineEdit* m_box;
    InputGuard* m_guard;
    QString m_accepted;
};

} // namespace

bool boxAccepts(BoxKind kind, QChar c)
{
    switch (kind) {
    case BoxKind::Digits:
        return isDigit(c);
    case BoxKind::Sum:
        return isDigit(c) || c == u'.' || c == u',';
    case BoxKind::AnyText:
        break;
    }
    return c.category() != QChar::Other_Control && !c.isSurrogate() && Cp1251::canEncode(c);
}

InputGuard::InputGuard(QWidget* window, MessageService& messages)
    : QObject(window)
    , m_window(window)
    , m_messages(messages)
{
}

void InputGuard::guard(QLineEdit* box, BoxKind kind, int maxLength)
{
    m_kinds.insert(box, kind);
    // The box's own limit (32767 by default) would cut text silently, also what the
    // program puts in; the validator keeps the only limit there is.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new BoxValidator(kind, maxLength, box, this));
    connect(box, &QObject::destroyed, this, [this, box] { m_kinds.remove(box); });
}

void InputGuard::reportRefused()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        m_messages.error(m_window, QString::fromUtf16(PurchaseTexts::kNotStorable));
    });
}
