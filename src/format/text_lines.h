#pragma once

#include "cp1251.h"
#include "line_scanner.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

// The lines of a Windows-1251 file.
//  - Readers take any line ends: CR LF, a lone CR or a lone LF each end a line, and a last
//    line without an end counts too.
//  - Strict is exactly what the writer makes: every line, the last too, ends in CR LF and
//    no lone CR or LF appears; ok() is false for anything else.
class TextLines
{
public:
    enum class Ends { Any, Strict };

    explicit TextLines(QByteArrayView bytes, Ends ends = Ends::Any)
        : m_text(Cp1251::decode(bytes))
    {
        LineScanner lines(bytes);
        while (lines.next()) {
            if (ends == Ends::Strict && lines.end() != LineScanner::End::CrLf) {
                m_ok = false;
                return;
            }
            m_lines.push_back({lines.start(), lines.length()});
        }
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
