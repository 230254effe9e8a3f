#pragma once

// Plain values and arrays of them one after another in a byte array, each array on an
// 8-byte boundary, in this machine's byte order: the index cache never leaves the till.
// The reader checks every count against what is left, so bytes from a damaged or hostile
// file can make it fail but never read past their end.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace FlatBytes {

inline void pad(QByteArray& out)
{
    while (out.size() % 8 != 0)
        out.append('\0');
}

template <class T>
void put(QByteArray& out, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char*>(&value), static_cast<qsizetype>(sizeof value));
}

// The count, then the elements.
template <class T>
void putArray(QByteArray& out, const T* data, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    put(out, static_cast<quint64>(count));
    if (count > 0)
        out.append(reinterpret_cast<const char*>(data),
                   static_cast<qsizetype>(count) * static_cast<qsizetype>(sizeof(T)));
    pad(out);
}

template <class T>
void putArray(QByteArray& out, const std::vector<T>& v)
{
    putArray(out, v.data(), v.size());
}

inline void putArray(QByteArray& out, const std::string& s)
{
    putArray(out, s.data(), s.size());
}

class Reader
{
public:
    explicit Reader(QByteArrayView in)
        : m_data(in.data())
        , m_left(static_cast<size_t>(in.size()))
    {
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_left == 0; }
    size_t left() const { return m_left; }

    template <class T>
    T get()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value {};
        if (!take(sizeof value))
            return value;
        std::memcpy(&value, m_data - sizeof value, sizeof value);
        return value;
    }
    // The place of an array of T and its count; nullptr (with count 0) when it does not fit.
    template <class T>
    const char* array(size_t& count)
    {
        count = 0;
        const auto n = get<quint64>();
        if (!m_ok || n > m_left / sizeof(T)) {
            m_ok = false;
            return nullptr;
        }
        const char* at = m_data;
        const size_t bytes = static_cast<size_t>(n) * sizeof(T);
        const size_t padded = (bytes + 7) / 8 * 8;
        if (!take(std::min(padded, m_left)))
            return nullptr;
        count = static_cast<size_t>(n);
        return at;
    }
    template <class T>
    bool getArray(std::vector<T>& out)
    {
        size_t n = 0;
        const char* at = array<T>(n);
        out.resize(n);
        if (n > 0)
            std::memcpy(out.data(), at, n * sizeof(T));
        return m_ok;
    }
    bool getArray(std::string& out)
    {
        size_t n = 0;
        const char* at = array<char>(n);
        out.assign(at ? at : "", n);
        return m_ok;
    }
    // The next `bytes` bytes as they are.
    QByteArrayView bytes(size_t bytes)
    {
        const char* at = m_data;
        if (!take(bytes))
            return {};
        return QByteArrayView(at, static_cast<qsizetype>(bytes));
    }

private:
    bool take(size_t bytes)
    {
        if (!m_ok || bytes > m_left) {
            m_ok = false;
            return false;
        }
        m_data += bytes;
        m_left -= bytes;
        return true;
    }

    const char* m_data;
    size_t m_left;
    bool m_ok = true;
};

} // namespace FlatBytes
