#pragma once

#include "card_format.h"
#include "safe_file.h"
#include "till.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QtGlobal>

// What the tills said, and what the folder holds afterwards.
namespace ShareCheck {

// A count the run may be given from outside, a longer soak for instance.
inline int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

#ifdef TALLYROLL_TILL
// The till program; TALLYROLL_TILL_PROGRAM runs another build of it (an older one, to
// compare with).
inline QString tillProgram()
{
    const QString other = qEnvironmentVariable("TALLYROLL_TILL_PROGRAM");
    return other.isEmpty() ? QStringLiteral(TALLYROLL_TILL) : other;
}
#endif

// The starting folder: cards with purchases every till may change or delete.
inline void makeBaza(const QString& baza, int cards, int purchasesEach)
{
    for (int c = 1; c <= cards; ++c) {
        CardFields f;
        f.surname = QStringLiteral("Покупатель");
        f.name = QString::number(c);
        f.homePhone = QStringLiteral("55500") + QString::number(c);
        f.birthDay = QStringLiteral("2");
        f.birthMonth = 3;
        f.birthYear = QStringLiteral("1980");
        std::vector<Purchase> purchases;
        purchases.reserve(static_cast<size_t>(purchasesEach));
        for (int p = 0; p < purchasesEach; ++p)
            purchases.push_back(Till::purchaseFor(QStringLiteral("start-%1/%2").arg(c).arg(p), p));
        QFile file(baza + CardFile::fileNameFor(c));
        if (!file.open(QIODevice::WriteOnly) || file.write(CardFile::encodeCard(f, purchases)) < 0)
            qFatal("cannot write the starting cards");
    }
}

struct Tally
{
    int operations = 0;
    int purchasesOk = 0;
    int savesOk = 0;
    int deletesOk = 0;
    int buyersOk = 0;
    int refused = 0; // final refusals, each told with its reason
    int toldBusy = 0; // "press OK again" on the way to a recorded purchase
    int untold = 0; // an operation that ended without an outcome
    QSet<QString> recorded; // markers reported recorded
    QSet<QString> notRecorded; // markers reported refused
    QSet<QString> deleted; // markers reported deleted
    QSet<QString> buyers; // new cards reported written
    QHash<QString, int> refusals; // by reason
};

// Reads one till's report; `killed` when it was stopped in the middle of an operation.
inline void readReport(const QByteArray& out, bool killed, Tally& t)
{
    const QList<QByteArray> lines = out.split('\n');
    bool open = false;
    for (const QByteArray& raw : lines) {
        const QStringList w = QString::fromUtf8(raw).split(QLatin1Char(' '));
        if (w.size() < 2)
            continue;
        if (w[0] == QStringLiteral("op")) {
            t.untold += open ? 1 : 0;
            open = true;
            ++t.operations;
            continue;
        }
        if (w[1] == QStringLiteral("told")) {
            ++t.toldBusy;
            continue;
        }
        open = false;
        const bool ok = w[1] == QStringLiteral("ok");
        if (!ok) {
            ++t.refused;
            ++t.refusals[w.last()];
        }
        if (w[0] == QStringLiteral("P") && w.size() >= 4) {
            (ok ? t.recorded : t.notRecorded).insert(w[3]);
            t.purchasesOk += ok ? 1 : 0;
        } else if (w[0] == QStringLiteral("S")) {
            t.savesOk += ok ? 1 : 0;
        } else if (w[0] == QStringLiteral("D")) {
            t.deletesOk += ok ? 1 : 0;
            if (ok && w.size() >= 4 && !w[3].isEmpty())
                t.deleted.insert(w[3]);
        } else if (w[0] == QStringLiteral("N")) {
            t.buyersOk += ok ? 1 : 0;
            if (ok)
                t.buyers.insert(w[2]);
        }
    }
    if (open && !killed)
        ++t.untold;
}

struct Findings
{
    int lost = 0; // reported recorded, not deleted, not in any card
    int garbled = 0; // a record that is not what a till wrote, or a card not whole
    int duplicated = 0;
    int refusedButWritten = 0;
    int buyersMissing = 0;
    int deletedButThere = 0;
    QStringList details;
};

// `marker` is what a till wrote; the starting purchases are "start-C/P".
inline bool recordIsWhole(const Purchase& p)
{
    const QString& m = p.goods;
    if (m.startsWith(QStringLiteral("start-")))
        return p == Till::purchaseFor(m, m.section(QLatin1Char('/'), 1).toInt());
    const qsizetype dash = m.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const int seq = dash > 0 ? m.mid(dash + 1).toInt(&ok) : 0;
    return ok && p == Till::purchaseFor(m, seq);
}

inline Findings checkBaza(const QString& baza, const Tally& t)
{
    Findings f;
    QHash<QString, int> seen;
    const QStringList names = QDir(baza).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const ReadResult r = SafeFile::readAll(baza + name);
        const CardData d = CardFile::decode(r.data);
        if (r.error != FileError::None || CardFile::encodeCard(d.card, d.purchases) != r.data) {
            ++f.garbled;
            f.details << name + QStringLiteral(": not a whole card");
        }
        for (const Purchase& p : d.purchases) {
            if (!recordIsWhole(p)) {
                ++f.garbled;
                f.details << name + QStringLiteral(": garbled record ") + p.goods.left(40);
            }
            ++seen[p.goods];
        }
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it.value() > 1) {
            f.duplicated += it.value() - 1;
            f.details << it.key() + QStringLiteral(" is there %1 times").arg(it.value());
        }
    }
    for (const QString& m : t.recorded) {
        if (!t.deleted.contains(m) && !seen.contains(m)) {
            ++f.lost;
            f.details << m + QStringLiteral(" was reported recorded and is gone");
        }
    }
    for (const QString& m : t.notRecorded) {
        if (seen.contains(m)) {
            ++f.refusedButWritten;
            f.details << m + QStringLiteral(" was refused and is there");
        }
    }
    for (const QString& m : t.deleted) {
        if (seen.contains(m)) {
            ++f.deletedButThere;
            f.details << m + QStringLiteral(" was reported deleted and is there");
        }
    }
    for (const QString& b : t.buyers) {
        if (!names.contains(b)) {
            ++f.buyersMissing;
            f.details << b + QStringLiteral(" was reported written and is gone");
        }
    }
    return f;
}

inline QString summary(const Tally& t, const Findings& f)
{
    QStringList reasons;
    for (auto it = t.refusals.cbegin(); it != t.refusals.cend(); ++it)
        reasons << it.key() + QLatin1Char('=') + QString::number(it.value());
    reasons.sort();
    return QStringLiteral("operations=%1 purchases=%2 saves=%3 deletes=%4 buyers=%5 refused=%6 (%7) told-busy=%8 "
                          "untold=%9 lost=%10 garbled=%11 duplicated=%12 refused-but-written=%13 "
                          "buyers-missing=%14 deleted-but-there=%15")
        .arg(t.operations)
        .arg(t.purchasesOk)
        .arg(t.savesOk)
        .arg(t.deletesOk)
        .arg(t.buyersOk)
        .arg(t.refused)
        .arg(reasons.join(QLatin1Char(' ')))
        .arg(t.toldBusy)
        .arg(t.untold)
        .arg(f.lost)
        .arg(f.garbled)
        .arg(f.duplicated)
        .arg(f.refusedButWritten)
        .arg(f.buyersMissing)
        .arg(f.deletedButThere);
}

} // namespace ShareCheck
