#include "card_lock.h"
#include "file_owner.h"
#include "window_fixture.h"
#include "window_texts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <ctime>
#include <sys/time.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList petrovLines()
{
    return {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s, QString(),      u"7"_s,    u" 2 "_s,
            u"1970"_s,   u"15"_s,   u" 5 "_s,       u"2005"_s,    u"Телевизор"_s, u"2500"_s, u" 0 "_s};
}

void makeOld(const QString& path, int seconds)
{
    const std::time_t then = std::time(nullptr) - seconds;
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ::lutimes(QFile::encodeName(path).constData(), times);
}

} // namespace

// What the clerk sees when the card's folder is shared with other tills.
class TestWindowShare : public QObject
{
    Q_OBJECT

private slots:
    void lockNotTakenIsBusy_data();
    void lockNotTakenIsBusy();
    void hugeLineIsShownCutAndNeverSaved_data();
    void hugeLineIsShownCutAndNeverSaved();
    void nameTooLongIsRefusedUntouched();
    void startUpSweepsWhatADeadTillLeft();
};

void TestWindowShare::lockNotTakenIsBusy_data()
{
    QTest::addColumn<QString>("held");
    // Another till's save that takes long, or a file server whose clock is behind.
    QTest::newRow("another till's lock, 11 s old") << u"other host"_s;
    // The lock cannot be taken for a reason of its own: still nothing may be written.
    QTest::newRow("a folder in place of the lock") << u"folder"_s;
}

// Whatever keeps the lock from being taken, nothing is written and the clerk is told to
// try again, with the purchase still on the panel. Another till's lock is the clerk's to
// judge: asked, and left alone on No.
void TestWindowShare::lockNotTakenIsBusy()
{
    QFETCH(QString, held);
    WindowFixture f;
    const QByteArray petrov = cp1251Lines(petrovLines());
    f.putCard(u"00000001.dat"_s, petrov);
    QVERIFY(f.start());
    const QString lock = CardLock::lockPath(f.cardPath(u"00000001.dat"_s));
    if (held == u"folder"_s) {
        QVERIFY(QDir().mkdir(lock));
    } else {
        FileOwner::Owner other = FileOwner::self();
        other.host = "till-2";
        writeBytesOrDie(lock, "tallyroll-lock 1\nhost till-2\nboot " + other.boot + "\npid 4242\nstart 1\nnonce 7\n");
        makeOld(lock, 11);
    }
    const QStringList files = f.cardFiles();

    f.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Утюг"_s, u"990"_s);
    f.clickOk();
    const auto toldBusy = [&](const char16_t* busy) {
        if (held == u"folder"_s) {
            QCOMPARE(f.messages().texts(), QStringList {msg(busy)});
            return;
        }
        QCOMPARE(f.messages().shown.size(), qsizetype(1));
        QCOMPARE(f.messages().shown[0].kind, FakeMessages::Shown::Question);
        const QString asked = f.messages().shown[0].text;
        QVERIFY2(asked.startsWith(u"Карточка занята на кассе till-2 с "_s) && asked.endsWith(u". Снять блокировку?"_s),
                 qPrintable(asked));
    };
    toldBusy(PurchaseTexts::kCardBusy);
    QCOMPARE(f.purchaseBox(0)->text(), u"Петров"_s);
    QCOMPARE(f.goodsEdit()->text(), u"Утюг"_s);
    QCOMPARE(f.card(u"00000001.dat"_s), petrov);

    QVERIFY(f.openCard(u"00000001.dat"_s));
    f.messages().clear();
    WindowFixture::retype(f.cardBox(6), u"5"_s);
    f.save();
    toldBusy(CardTexts::kBusyElsewhere);
    QCOMPARE(f.card(u"00000001.dat"_s), petrov);
    QCOMPARE(f.cardFiles(), files);
}

void TestWindowShare::hugeLineIsShownCutAndNeverSaved_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("surname of 10 MB") << 1;
    QTest::newRow("goods line of 10 MB") << 12;
}

// A damaged or foreign card with a line no box can show opens at once with the line cut,
// and is never written back with the cut text.
void TestWindowShare::hugeLineIsShownCutAndNeverSaved()
{
    QFETCH(int, line);
    QStringList lines = petrovLines();
    lines[line - 1] = QString(qsizetype {10} * 1024 * 1024, u'Ж');
    const QByteArray bytes = cp1251Lines(lines);
    WindowFixture f;
    f.putCard(u"00000001.dat"_s, bytes);
    QVERIFY(f.start());
    const QString told = u"Карточка повреждена: строка %1 слишком длинная. Файл не изменён."_s.arg(line);

    QVERIFY(f.openCard(u"00000001.dat"_s));
    QCOMPARE(f.messages().texts(), QStringList {told});
    if (line == 1)
        QCOMPARE(f.cardBox(0)->text().size(), 65536);
    else
        QCOMPARE(f.purchaseList()->item(0)->text().size(), 65536 + 3);
    QCOMPARE(f.cardBox(1)->text(), u"Иван"_s);

    f.messages().clear();
    WindowFixture::retype(f.cardBox(6), u"5"_s);
    f.save();
    QCOMPARE(f.messages().texts(), QStringList {told});
    QCOMPARE(f.card(u"00000001.dat"_s), bytes);
    QCOMPARE(f.cardFiles(), QStringList {u"00000001.dat"_s});
}

// A name that leaves no room for the card's lock or temporary file: told clearly, and
// neither a purchase nor a save writes anything.
void TestWindowShare::nameTooLongIsRefusedUntouched()
{
    const QString name = QString(240, u'7') + u".dat"_s;
    const QByteArray petrov = cp1251Lines(petrovLines());
    WindowFixture f;
    f.putCard(name, petrov);
    QVERIFY(f.start());
    const QString told = u"Файл \"%1\" сохранить не возможно: имя файла слишком длинное."_s.arg(name);

    f.fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Утюг"_s, u"990"_s);
    f.clickOk();
    QCOMPARE(f.messages().texts(), QStringList {told});
    QCOMPARE(f.card(name), petrov);

    QVERIFY(f.openCard(name));
    f.messages().clear();
    WindowFixture::retype(f.cardBox(6), u"5"_s);
    f.save();
    QCOMPARE(f.messages().texts(), QStringList {told});
    QCOMPARE(f.card(name), petrov);
    QCOMPARE(f.cardFiles(), QStringList {name});
}

// A till killed in the middle of a save leaves a full copy of the card under a hidden
// name and perhaps its lock; the next start removes both.
void TestWindowShare::startUpSweepsWhatADeadTillLeft()
{
    FileOwner::Owner dead = FileOwner::self();
    dead.boot = "a boot long gone";
    const QByteArray petrov = cp1251Lines(petrovLines());
    WindowFixture f;
    f.putCard(u"00000001.dat"_s, petrov);
    f.putCard(QString::fromLatin1(".00000001.dat.tmp-" + FileOwner::nameTag(dead) + "-0"), petrov);
    f.putCard(u"00000001.dat.lock"_s,
              "tallyroll-lock 1\nhost " + dead.host + "\nboot " + dead.boot + "\npid 4242\nstart 1\nnonce 7\n");
    QVERIFY(f.start());
    QTRY_COMPARE(f.cardFiles(), QStringList {u"00000001.dat"_s});
    QCOMPARE(f.buyerLines().size(), 1);
}

QTEST_MAIN(TestWindowShare)
#include "test_window_share.moc"
