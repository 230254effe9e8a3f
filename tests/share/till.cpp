#include "till.h"

#include "card_lock.h"
#include "safe_file.h"

namespace {

Till::Outcome refused(const char* why)
{
    Till::Outcome o;
    o.why = QString::fromLatin1(why);
    return o;
}

Till::Outcome fromError(FileError e)
{
    switch (e) {
    case FileError::None: {
        Till::Outcome o;
        o.done = true;
        return o;
    }
    case FileError::WriteProtected:
        return refused("protected");
    case FileError::Exists:
        return refused("changed");
    default:
        return refused("failed");
    }
}

Till::Outcome fromLock(CardLock::Result r)
{
    switch (r) {
    case CardLock::Result::Locked:
        return Till::Outcome {true, {}, {}};
    case CardLock::Result::Busy:
        return refused("busy");
    case CardLock::Result::Denied:
        return refused("protected");
    case CardLock::Result::Failed:
        break;
    }
    return refused("failed");
}

} // namespace

Till::Till(QString bazaDir)
    : m_baza(std::move(bazaDir))
{
    if (!m_baza.endsWith(QLatin1Char('/')))
        m_baza += QLatin1Char('/');
}

bool Till::open(const QString& fileName)
{
    const ReadResult r = SafeFile::readAll(m_baza + fileName);
    if (r.error != FileError::None)
        return false;
    m_openName = fileName;
    m_openBytes = r.data;
    m_open = CardFile::decode(r.data);
    return true;
}

Till::Outcome Till::save(const CardFields& fields, const std::vector<TovarCls>& purchases)
{
    const QString path = m_baza + m_openName;
    if (!SafeFile::nameFits(path))
        return refused("name");
    CardLock lock(path);
    const Outcome locked = fromLock(lock.acquire());
    if (!locked.done)
        return locked;
    const ReadResult now = SafeFile::readFresh(path);
    if (now.error != FileError::None)
        return fromError(now.error);
    std::vector<TovarCls> all = purchases;
    if (now.data != m_openBytes) {
        const auto added = CardFile::appendedPurchases(m_openBytes, now.data);
        if (!added)
            return refused("changed");
        all.insert(all.end(), added->begin(), added->end());
    }
    const QByteArray bytes = CardFile::encodeCard(fields, all);
    const Outcome written = fromError(SafeFile::replace(path, bytes));
    if (written.done) {
        m_openBytes = bytes;
        m_open = CardFile::decode(bytes);
    }
    return written;
}

Till::Outcome Till::append(const QString& fileName, const TovarCls& purchase)
{
    const QString path = m_baza + fileName;
    if (!SafeFile::nameFits(path))
        return refused("name");
    CardLock lock(path);
    const Outcome locked = fromLock(lock.acquire());
    if (!locked.done)
        return locked;
    return fromError(SafeFile::append(path, CardFile::encodePurchase(purchase), /*startOnNewLine=*/true));
}

Till::Outcome Till::createBuyer(const CardFields& fields, int buyerCount)
{
    const CardFile::NewCard made = CardFile::createNewCard(buyerCount, m_baza, CardFile::encodeCard(fields, {}));
    Outcome o = fromError(made.error);
    o.fileName = made.name;
    return o;
}

TovarCls Till::purchaseFor(const QString& marker, int seq)
{
    TovarCls p;
    p.Day = QStringLiteral("5");
    p.Mesac = 2;
    p.God = QStringLiteral("2026");
    p.Tovar = marker;
    p.Summa = QString::number(seq);
    for (int k = 0; k < 1 + seq % 3; ++k) {
        p.NewIzdelie(QStringLiteral("Изделие ") + marker);
        p.NewIzdelie(marker + QLatin1Char('/') + QString::number(k));
    }
    return p;
}
