#pragma once

#include "cp1251.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

// The lines of a Windows-1251 file as the readers see them: CR LF, a lone CR or a lone LF
// each end a line, and a last line without an end counts too. Nothing follows the last end.
class TextLines
{
public:
    explicit TextLines(QByteArrayView bytes)
        : m_text(Cp1251::decode(bytes))
    {
        const qsizetype n = m_text.size();
        const QChar* s = m_text.constData();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c != u'\r' && c != u'\n')
                continue;
            m_lines.push_back({start, i - start});
            if (c == u'\r' && i + 1 < n && s[i + 1].unicode() == u'\n')
                ++i;
            start = i + 1;
        }
        if (start < n)
            m_lines.push_back({start, n - start});
    }

    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    QStringView view(qsizetype i) const
    {
        const Span& l = m_lines[static_cast<size_t>(i)];
        return QStringView(m_text).mid(l.start, l.length);
    }
    QString text(qsizetype i) const { return view(i).toString(); }

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    std::vector<Span> m_lines;
};

// Lines exactly as the writer makes them: every line, the last too, ends in CR LF, and no
// lone CR or LF appears anywhere. ok() is false for anything else.
class StrictLines
{
public:
    explicit StrictLines(QByteArrayView bytes)
        : m_text(Cp1251::decode(bytes))
    {
        const qsizetype n = m_text.size();
        const QChar* s = m_text.constData();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c == u'\n') {
                m_ok = false;
                return;
            }
            if (c != u'\r')
                continue;
            if (i + 1 >= n || s[i + 1].unicode() != u'\n') {
                m_ok = false;
                return;
            }
            m_lines.push_back({start, i - start});
            ++i;
            start = i + 1;
        }
        m_ok = start == n;
    }

    bool ok() const { return m_ok; }
    qsizetype size() const { return static_cast<qsizetype>(m_lines.size()); }
    QStringView view(qsizetype i) const
    {
        const Span& l = m_lines[static_cast<size_t>(i)];
        return QStringView(m_text).mid(l.start, l.length);
    }
    QString text(qsizetype i) const { return view(i).toString(); }

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    std::vector<Span> m_lines;
    bool m_ok = true;
};
