#pragma once

#include <QString>
#include <QStringList>

// The goods names the goods box offers, in their sorted order, and whether the run added
// one, so that Tovary.ini is written at exit only then.
class GoodsCatalogue
{
public:
    // The names as read from the file, sorted; the catalogue is unchanged after it.
    void setNames(QStringList names);
    const QStringList& names() const { return m_names; }
    bool changed() const { return m_changed; }

    // A name the catalogue does not hold yet, compared lower-cased, joins it at its sorted
    // place. The place it took, or -1 when the name was there already.
    qsizetype add(const QString& name);

private:
    QStringList m_names;
    bool m_changed = false;
};
