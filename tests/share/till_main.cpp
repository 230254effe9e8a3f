// A till without a window, for the tests that run several of them on one folder: it
// opens, changes and saves cards, appends and deletes purchases and creates buyers in a
// random mix, and prints every outcome on a line of its own the moment it is known.
//   tallyroll_till BAZA TILL OPS SEED
#include "till.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStringList>
#include <thread>
#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void say(const QString& line)
{
    // Unbuffered, so a kill -9 loses nothing already reported.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(1, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

QStringList cards(const QString& baza)
{
    return QDir(baza).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef _WIN32
    // The report is read line by line by the test: no CR slipped in before each LF.
    _setmode(1, _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        say(QStringLiteral("usage: tallyroll_till BAZA TILL OPS SEED"));
        return 2;
    }
    const QString& baza = args.at(1);
    const QString& till = args.at(2);
    const int ops = args.at(3).toInt();
    QRandomGenerator rng(args.at(4).toUInt());
    Till t(baza);
    QStringList names = cards(baza);
    constexpr int kTries = 50;

    for (int seq = 1; seq <= ops; ++seq) {
        if (names.isEmpty() || seq % 25 == 0)
            names = cards(baza);
        if (names.isEmpty())
            return 3;
        // Most work goes to a few cards, so that the tills meet on them often.
        const quint32 pool = rng.bounded(100u) < 80 ? qMin<quint32>(6u, static_cast<quint32>(names.size()))
                                                    : static_cast<quint32>(names.size());
        const QString card = names.at(static_cast<int>(rng.bounded(pool)));
        const QString marker = till + QLatin1Char('-') + QString::number(seq);
        const quint32 roll = rng.bounded(100u);
        if (roll < 55) {
            say(QStringLiteral("op %1 P").arg(seq));
            const Purchase p = Till::purchaseFor(marker, seq);
            Till::Outcome o;
            // The clerk presses OK again while the card is busy at the other till.
            for (int tries = 0; tries < kTries; ++tries) {
                o = t.append(card, p);
                if (o.done || o.why != QStringLiteral("busy"))
                    break;
                say(QStringLiteral("P told %1 %2 busy").arg(card, marker));
            }
            say(o.done ? QStringLiteral("P ok %1 %2").arg(card, marker)
                       : QStringLiteral("P refused %1 %2 %3").arg(card, marker, o.why));
        } else if (roll < 85) {
            const bool remove = roll >= 75;
            say(QStringLiteral("op %1 %2").arg(seq).arg(remove ? QLatin1Char('D') : QLatin1Char('S')));
            if (!t.open(card)) {
                say(QStringLiteral("S refused %1 unreadable").arg(card));
                continue;
            }
            CardFields fields = t.openCard().card;
            std::vector<Purchase> purchases = t.openCard().purchases;
            QString removed;
            if (remove) {
                for (size_t i = 0; i < purchases.size(); ++i) {
                    if (purchases[i].goods.contains(QLatin1Char('-'))) {
                        removed = purchases[i].goods;
                        purchases.erase(purchases.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
                }
            } else {
                fields.workPhone = QString::number(seq);
            }
            // The clerk takes a moment between opening and saving, so other tills get in
            // between; counted in yields, not clock time, so a loaded machine changes only
            // how the tills interleave, never what is checked.
            for (quint32 n = rng.bounded(2000u); n > 0; --n)
                std::this_thread::yield();
            const Till::Outcome o = t.save(fields, purchases);
            const QString kind = remove ? QStringLiteral("D") : QStringLiteral("S");
            say(o.done ? QStringLiteral("%1 ok %2 %3").arg(kind, card, removed)
                       : QStringLiteral("%1 refused %2 %3").arg(kind, card, o.why));
        } else {
            say(QStringLiteral("op %1 N").arg(seq));
            CardFields fields;
            fields.surname = QStringLiteral("Новый");
            fields.name = marker;
            fields.birthDay = QStringLiteral("1");
            fields.birthYear = QStringLiteral("1970");
            const Till::Outcome o = t.createBuyer(fields, static_cast<int>(names.size()));
            if (o.done) {
                names.append(o.fileName);
                say(QStringLiteral("N ok %1").arg(o.fileName));
            } else {
                say(QStringLiteral("N refused %1").arg(o.why));
            }
        }
    }
    say(QStringLiteral("done"));
    return 0;
}
