/*
 * Passes each till action to one CardStore and reduces the store's status to done or a short
 * reason word that the test programs print and compare. The card read by open stays in m_card and
 * save hands it back to the store, so open has to come first; append and createBuyer leave it
 * alone.
 */
#include "till.h"

namespace {

Till::Outcome outcomeOf(const StoreOutcome& out)
{
    Till::Outcome o;
    o.fileName = out.fileName;
    switch (out.status) {
    case StoreStatus::Written:
        o.done = true;
        break;
    case StoreStatus::ChangedElsewhere:
        o.why = QStringLiteral("changed");
        break;
    case StoreStatus::Busy:
        o.why = QStringLiteral("busy");
        break;
    case StoreStatus::WriteProtected:
        o.why = QStringLiteral("protected");
        break;
    case StoreStatus::NotFound:
    case StoreStatus::Other:
        // Both statuses share one answer, and the name flag decides which: "name" when it is set,
        // "failed" otherwise.
        o.why = out.nameTooLong ? QStringLiteral("name") : QStringLiteral("failed");
        break;
    case StoreStatus::Unknown:
        o.why = QStringLiteral("unknown");
        break;
    }
    return o;
}

} // namespace

Till::Till(QString bazaDir)
    : m_store(std::move(bazaDir))
{
}

bool Till::open(const QString& fileName)
{
    return m_store.open(fileName, m_card).ok();
}

Till::Outcome Till::save(const CardFields& fields, const std::vector<Purchase>& purchases)
{
    return outcomeOf(m_store.save(m_card, fields, purchases, 0));
}

Till::Outcome Till::append(const QString& fileName, const Purchase& purchase)
{
    return outcomeOf(m_store.append(fileName, purchase));
}

Till::Outcome Till::createBuyer(const CardFields& fields, int buyerCount)
{
    // A blank card of its own keeps the one held in m_card untouched.
    OpenCard fresh;
    return outcomeOf(m_store.save(fresh, fields, {}, buyerCount));
}

Purchase Till::purchaseFor(const QString& marker, int seq)
{
    Purchase p;
    p.day = QStringLiteral("5");
    p.month = 2;
    p.year = QStringLiteral("2026");
    p.goods = marker;
    p.sum = QString::number(seq);
    // Varies the record's length with seq: 3 gives one pass and two item lines, 5 gives three
    // passes and six.
    for (int k = 0; k < 1 + seq % 3; ++k) {
        p.addItemLine(QStringLiteral("Изделие ") + marker);
        p.addItemLine(marker + QLatin1Char('/') + QString::number(k));
    }
    return p;
}
