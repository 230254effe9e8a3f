#pragma once

#include <QByteArrayView>

// Walks the lines of a file's bytes. CR LF, a lone CR and a lone LF each end one line; a
// last line without an end counts too. Every reader of card and catalogue files splits
// lines here, so a card reads the same in the index, when opened, and when compared.
// Windows-1251 keeps one character per byte, so the positions hold for the decoded text.
class LineScanner
{
public:
    enum class End { None, CrLf, Cr, Lf };

    explicit LineScanner(QByteArrayView bytes)
        : m_p(bytes.data())
        , m_n(bytes.size())
    {
    }

    // Moves to the next line; false when the bytes are used up.
    bool next()
    {
        if (m_pos >= m_n)
            return false;
        m_start = m_pos;
        qsizetype i = m_pos;
        while (i < m_n && m_p[i] != '\r' && m_p[i] != '\n')
            ++i;
        m_length = i - m_start;
        if (i == m_n) {
            m_end = End::None;
            m_pos = i;
        } else if (m_p[i] == '\n') {
            m_end = End::Lf;
            m_pos = i + 1;
        } else if (i + 1 < m_n && m_p[i + 1] == '\n') {
            m_end = End::CrLf;
            m_pos = i + 2;
        } else {
            m_end = End::Cr;
            m_pos = i + 1;
        }
        return true;
    }

    qsizetype start() const { return m_start; }
    qsizetype length() const { return m_length; }
    End end() const { return m_end; }

private:
    const char* m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
    End m_end = End::None;
};
