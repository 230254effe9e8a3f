#pragma once

#include <QByteArrayView>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        const qsizetype i = lineEnd(m_pos);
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
    // The first CR or LF from `from`, or the end. Card lines are short and many: sixteen
    // bytes are looked at in one step, so a line costs a step or two, not a branch a byte.
    qsizetype lineEnd(qsizetype from) const
    {
        qsizetype i = from;
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        for (; i + 16 <= m_n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p + i));
            const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
            if (ends != 0)
                return i + __builtin_ctz(static_cast<unsigned>(ends));
        }
#endif
        while (i < m_n && m_p[i] != '\r' && m_p[i] != '\n')
            ++i;
        return i;
    }

    const char* m_p;
    qsizetype m_n;
    qsizetype m_pos = 0;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
    End m_end = End::None;
};
