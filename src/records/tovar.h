#pragma once

#include <QString>
#include <QStringList>

// One recorded purchase of the open card. Items are a flat list of lines, name and
// serial number alternating.
class TovarCls
{
public:
    int ListCount() const { return static_cast<int>(m_itemLines.size()); }
    QString Day;
    int Mesac = 0;
    QString God;
    QString Tovar;
    QString Summa;
    void NewIzdelie(const QString& text) { m_itemLines.append(text); }
    QString List(int index) const { return m_itemLines.value(index); }
    void Clear() { m_itemLines.clear(); }

    const QStringList& itemLines() const { return m_itemLines; }
    bool operator==(const TovarCls&) const = default;

private:
    QStringList m_itemLines;
};

// The new purchase being entered, parked while a recorded one is shown.
class NewTovarCls
{
public:
    int ListCount() const { return static_cast<int>(m_itemLines.size()); }
    QString Familiya;
    QString Telephon1;
    QString Telephon2;
    QString Day;
    int Mesac = 0;
    QString God;
    QString Tovar;
    QString Summa;
    void NewIzdelie(const QString& text) { m_itemLines.append(text); }
    QString List(int index) const { return m_itemLines.value(index); }
    void Clear() { m_itemLines.clear(); }

    const QStringList& itemLines() const { return m_itemLines; }

private:
    QStringList m_itemLines;
};

// " 3 Телевизор": the line of purchase number (1-based) in the purchase list.
QString purchaseLine(int number, const QString& tovar);
