/*
 * Checks that ReceiptJournal gives each sale of a card one number and keeps it in a text file that
 * people can read and edit. The tests go round parts of one path: take() writes an entry or finds
 * the old one, read() or parse() turns the lines back into entries, and find() looks up a sale
 * among them. init() gives each test a fresh folder, with m_path naming a journal not yet made.
 * The test of tills starts this same program again, and main() tells such a child by its
 * environment and has it take numbers instead of running tests.
 */
#include "file_owner.h"
#include "receipt_journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// A till started by the test: it takes this many numbers for sales of its own.
constexpr char kChildPath[] = "TALLYROLL_JOURNAL_PATH";
constexpr char kChildTill[] = "TALLYROLL_JOURNAL_TILL";
constexpr int kTakesEach = 25;

// The 250 ms are not kept: the journal writes whole seconds, and an entry taken at this time reads
// back as 10:15:30.
const QDateTime kNow(QDate(2006, 3, 2), QTime(10, 15, 30, 250));

// No two sales may be equal, or take() would hand back an earlier number as not new. The index
// sets the sum and the item, 100 and K-0 up to 124 and K-24 for one till; the tag in goods tells
// apart sales of different tills with the same index.
ReceiptSale saleNumbered(const QString& tag, int i)
{
    return {.date = u"02.03.2006"_s,
            .sum = QString::number(100 + i),
            .goods = tag,
            .items = {u"Чайник"_s, u"K-%1"_s.arg(i)},
            .occurrence = 1};
}

// Takes kTakesEach numbers as `till`; false on the first that fails.
bool takeMany(const QString& path, const QString& till)
{
    const ReceiptJournal journal(path);
    for (int i = 0; i < kTakesEach; ++i) {
        ReceiptJournal::Taken t = journal.take(u"00000001.dat"_s, saleNumbered(till, i), till, kNow);
        // A journal busy past the wait (four writers at once on a slow disk) is the clerk's
        // to try again; what must never happen is a number given twice.
        for (int again = 0; again < 10 && t.error == FileError::Other; ++again)
            t = journal.take(u"00000001.dat"_s, saleNumbered(till, i), till, kNow);
        // Other has had up to ten more tries by now; a different error gets none and ends the run
        // here.
        if (t.error != FileError::None || !t.isNew) {
            qWarning("%s: take %d gave error %d, new %d", qPrintable(till), i, int(t.error), int(t.isNew));
            return false;
        }
    }
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray line(const QByteArray& text)
{
    return text + '\n';
}

} // namespace

class TestReceiptJournal : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void aNumberIsKeptWithItsSale();
    void linesAreWrittenForPeople();
    void damagedLinesAreSkipped_data();
    void damagedLinesAreSkipped();
    void textsWithTabsAndLineEndsComeBack();
    void cardNamesThatAreNoTextComeBack_data();
    void cardNamesThatAreNoTextComeBack();
    void tillsAndThreadsNeverShareANumber();
    void numbersGoOnAfterTheHighest();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_path;
};

void TestReceiptJournal::init()
{
    // Runs before each test and each data row. The assignment deletes the previous folder with
    // whatever the last test left in it.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_path = m_tmp->filePath(u"Cheki.txt"_s);
    // main() works out this same folder for a child from the journal's path, so the two must
    // change together.
    FileOwner::setInstallationFolder(m_tmp->filePath(u"config"_s));
}

void TestReceiptJournal::aNumberIsKeptWithItsSale()
{
    const ReceiptJournal journal(m_path);
    QCOMPARE(journal.read().entries.size(), size_t(0));
    QCOMPARE(journal.read().error, FileError::None);

    const ReceiptSale tv {u"15.06.2005"_s, u"2500"_s, u"Телевизор"_s, {u"Телевизор"_s, u"A100200"_s}, 1};
    ReceiptSale secondTv = tv;
    secondTv.occurrence = 2;
    const ReceiptSale iron {u"03.01.2006"_s, u"990.5"_s, u"Утюг"_s, {}, 1};

    QCOMPARE(journal.take(u"00000005.dat"_s, tv, u"касса-1"_s, kNow).entry.number, 1);
    QCOMPARE(journal.take(u"00000005.dat"_s, iron, u"касса-1"_s, kNow).entry.number, 2);
    // The same sale in another card, and an equal second sale in the same card, are receipts of their own.
    QCOMPARE(journal.take(u"00000007.dat"_s, tv, u"касса-2"_s, kNow).entry.number, 3);
    QCOMPARE(journal.take(u"00000005.dat"_s, secondTv, u"касса-2"_s, kNow).entry.number, 4);

    const QByteArray before = fileBytes(m_path);
    // Card and sale alone decide the match: a third till asking five days later gets number 2 back
    // with the first till's name, and the file is not touched.
    const ReceiptJournal::Taken again = journal.take(u"00000005.dat"_s, iron, u"касса-3"_s, kNow.addDays(5));
    QCOMPARE(again.error, FileError::None);
    QVERIFY(!again.isNew);
    QCOMPARE(again.entry.number, 2);
    QCOMPARE(again.entry.till, u"касса-1"_s);
    QCOMPARE(fileBytes(m_path), before);

    const ReceiptJournal::Read read = journal.read();
    QCOMPARE(read.skipped, 0);
    QCOMPARE(read.entries.size(), size_t(4));
    const ReceiptEntry& first = read.entries[0];
    QCOMPARE(first.number, 1);
    QCOMPARE(first.time, QDateTime(QDate(2006, 3, 2), QTime(10, 15, 30)));
    QCOMPARE(first.till, u"касса-1"_s);
    QCOMPARE(first.card, u"00000005.dat"_s);
    QCOMPARE(first.sale, tv);
    // secondTv differs from tv in occurrence alone, so 4 here, not 1, shows that find() compares
    // it.
    QCOMPARE(ReceiptJournal::find(read.entries, u"00000005.dat"_s, secondTv)->number, 4);
    QVERIFY(!ReceiptJournal::find(read.entries, u"00000006.dat"_s, tv));
}

void TestReceiptJournal::linesAreWrittenForPeople()
{
    const ReceiptJournal journal(m_path);
    const ReceiptSale tv {
        u"15.06.2005"_s, u"2500"_s, u"Телевизор"_s, {u"Телевизор"_s, u"A100200"_s, u"Пульт"_s, u"P-17"_s}, 1};
    QVERIFY(journal.take(u"00000005.dat"_s, tv, u"касса-1"_s, kNow).isNew);
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("# "));
    // The fields are number, time, till, card, occurrence, date, sum and goods, then one field for
    // each item text. Occurrence stands before the date here although it comes last in
    // ReceiptSale.
    QCOMPARE(
        QString::fromUtf8(lines[1]),
        u"1\t2006-03-02 10:15:30\tкасса-1\t00000005.dat\t1\t15.06.2005\t2500\tТелевизор\tТелевизор\tA100200\tПульт\tP-17"_s);
    QCOMPARE(lines[2], QByteArray());
}

void TestReceiptJournal::damagedLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<int>("skipped");
    // Eight fields, the fewest a line may have. The damaged rows below spoil one thing each:
    // mid(1) drops the 7 so that another number can go in front, and text added at the end lands
    // in goods.
    const QByteArray good = "7\t2006-03-02 10:15:30\tt\t00000005.dat\t1\t02.03.2006\t100\tФен";
    QTest::newRow("good, no items") << line(good) << QList<qint64> {7} << 0;
    QTest::newRow("windows line ends, comment, blank") << ("# x\r\n\r\n" + good + "\r\n") << QList<qint64> {7} << 0;
    QTest::newRow("last line without its end") << good << QList<qint64> {7} << 0;
    QTest::newRow("number zero") << line("0" + good.mid(1)) << QList<qint64> {} << 1;
    QTest::newRow("leading zero") << line("0" + good) << QList<qint64> {} << 1;
    QTest::newRow("not a number") << line("7a" + good.mid(1)) << QList<qint64> {} << 1;
    // This would fit a qint64, so the limit on a number lies below the type's own.
    QTest::newRow("too large") << line("9999999999999" + good.mid(1)) << QList<qint64> {} << 1;
    QTest::newRow("bad time") << line(QByteArray(good).replace("10:15", "25:15")) << QList<qint64> {} << 1;
    QTest::newRow("no card") << line(QByteArray(good).replace("00000005.dat", "")) << QList<qint64> {} << 1;
    QTest::newRow("occurrence zero") << line(QByteArray(good).replace("\t1\t", "\t0\t")) << QList<qint64> {} << 1;
    QTest::newRow("field missing") << line(good.left(good.lastIndexOf('\t'))) << QList<qint64> {} << 1;
    QTest::newRow("stray backslash") << line(good + "\\") << QList<qint64> {} << 1;
    QTest::newRow("unknown escape") << line(good + "\\q") << QList<qint64> {} << 1;
    // 0x41 is a plain A. Escapes by value are refused for what can be written as itself, here and
    // in the next row.
    QTest::newRow("byte escape of a character") << line(good + "\\x41") << QList<qint64> {} << 1;
    QTest::newRow("unit escape of a character") << line(good + "\\u0041") << QList<qint64> {} << 1;
    QTest::newRow("unit escape cut short") << line(good + "\\uD80") << QList<qint64> {} << 1;
    QTest::newRow("not UTF-8") << line(good + "\xff") << QList<qint64> {} << 1;
    // Twenty bytes end inside the time, at 10:15:3. The 7 occurs just once in good, so replacing
    // it changes the number alone, and 8 is read after the one skipped line.
    QTest::newRow("cut in the middle, then good")
        << (good.left(20) + '\n' + line(QByteArray(good).replace('7', '8'))) << QList<qint64> {8} << 1;
    // Zero bytes in goods count as text, not damage. Their length is given because a plain literal
    // would end at the first.
    QTest::newRow("NUL bytes") << line(QByteArray(good).replace("Фен", QByteArray("\0\0", 2))) << QList<qint64> {7}
                               << 0;
}

void TestReceiptJournal::damagedLinesAreSkipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<qint64>, numbers);
    QFETCH(int, skipped);
    int bad = -1;
    QList<qint64> got;
    for (const ReceiptEntry& e : ReceiptJournal::parse(bytes, &bad))
        got.append(e.number);
    QCOMPARE(got, numbers);
    QCOMPARE(bad, skipped);

    // The next number goes past every readable one, whatever lies around them.
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    const ReceiptJournal::Taken t =
        ReceiptJournal(m_path).take(u"00000009.dat"_s, saleNumbered(u"x"_s, 1), u"t"_s, kNow);
    QCOMPARE(t.error, FileError::None);
    // With 7 readable the next is 8, with none it is 1, so a damaged line's number does not count.
    // last() is the highest because no row has more than one.
    QCOMPARE(t.entry.number, (numbers.isEmpty() ? 0 : numbers.last()) + 1);
    QVERIFY(ReceiptJournal::find(ReceiptJournal(m_path).read().entries, u"00000009.dat"_s, saleNumbered(u"x"_s, 1)));
}

void TestReceiptJournal::textsWithTabsAndLineEndsComeBack()
{
    // Holds the tab, line ends and backslash the format itself uses, beside a backslash followed
    // by a real t or n, which must not come back as a tab or line end. The empty first item must
    // survive too, and the time has no milliseconds because they would be lost.
    const ReceiptEntry entry {.number = 12,
                              .time = QDateTime(QDate(2026, 12, 25), QTime(23, 59, 59)),
                              .till = u"a\tb\\"_s,
                              .card = u"x\ny.dat"_s,
                              .sale = {u"1.1.2000"_s, u"1\r2"_s, u"\\t"_s, {u""_s, u"\t"_s, u"Кабель\\n"_s}, 3}};
    const QByteArray bytes = ReceiptJournal::encode(entry);
    QCOMPARE(bytes.count('\n'), 1);
    QVERIFY(bytes.endsWith('\n'));
    int skipped = -1;
    const std::vector<ReceiptEntry> back = ReceiptJournal::parse(bytes, &skipped);
    QCOMPARE(skipped, 0);
    QCOMPARE(back.size(), size_t(1));
    QCOMPARE(back[0], entry);
}

void TestReceiptJournal::cardNamesThatAreNoTextComeBack_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QByteArray>("written");
    const auto units = [](std::initializer_list<char16_t> list) {
        QString out;
        for (const char16_t c : list)
            out += QChar(c);
        return out;
    };
    QTest::newRow("lone high surrogate") << units({0xD800}) + u"Иванов.dat"_s << QByteArray("\\uD800Иванов.dat");
    QTest::newRow("lone low surrogate past the bytes' range")
        << u"a"_s + units({0xDFFF}) + u".dat"_s << QByteArray("a\\uDFFF.dat");
    // The name's own backslash is doubled, so the file holds three in a row: two for it and one
    // that opens the escape.
    QTest::newRow("backslash before the escape")
        << u"\\"_s + units({0xDBFF}) + u".dat"_s << QByteArray("\\\\\\uDBFF.dat");
#ifdef Q_OS_WIN
    QTest::newRow("lone low surrogate") << units({0xDCC8}) + u".dat"_s << QByteArray("\\uDCC8.dat");
#else
    // Outside Windows a unit such as DCC8 stands for a raw byte, its low eight bits: DCC8 is
    // written as C8 and DCE2 as E2.
    QTest::newRow("bytes that are no UTF-8") << units({0xDCC8, 0xDCE2}) + u".dat"_s << QByteArray("\\xC8\\xE2.dat");
#endif
}

// A card named with what UTF-8 cannot hold keeps its number: its name is written escaped
// as messages show it, and read back as the same name.
void TestReceiptJournal::cardNamesThatAreNoTextComeBack()
{
    QFETCH(QString, card);
    QFETCH(QByteArray, written);
    const ReceiptJournal journal(m_path);
    const ReceiptSale sale = saleNumbered(u"Фен"_s, 1);
    const ReceiptJournal::Taken first = journal.take(card, sale, u"КАССА-1"_s, kNow);
    QCOMPARE(first.error, FileError::None);
    QVERIFY(first.isNew);
    const QByteArray field = '\t' + written + '\t';
    QVERIFY(fileBytes(m_path).contains(field));
    const ReceiptJournal::Taken again = journal.take(card, sale, u"КАССА-1"_s, kNow);
    QCOMPARE(again.error, FileError::None);
    QVERIFY(!again.isNew);
    QCOMPARE(again.entry.number, first.entry.number);
    QCOMPARE(again.entry.card, card);
}

void TestReceiptJournal::tillsAndThreadsNeverShareANumber()
{
    // Two tills as processes of their own, and two threads of this one, all at once.
    // ThreadSanitizer cannot follow a program with threads into a fork: there the two
    // tills are threads as well.
#if defined(__SANITIZE_THREAD__)
    const QStringList processTills;
    bool processThreadsOk[2] = {false, false};
    std::thread c([&] { processThreadsOk[0] = takeMany(m_path, u"касса-A"_s); });
    std::thread d([&] { processThreadsOk[1] = takeMany(m_path, u"касса-B"_s); });
#else
    const QStringList processTills {u"касса-A"_s, u"касса-B"_s};
#endif
    std::vector<std::unique_ptr<QProcess>> tills;
    for (const QString& till : processTills) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildPath), m_path);
        env.insert(QString::fromLatin1(kChildTill), till);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // The child gets no arguments; the two variables alone make main() act as a till.
        p->start(QCoreApplication::applicationFilePath(), {});
        tills.push_back(std::move(p));
    }
    bool threadsOk[2] = {false, false};
    std::thread a([&] { threadsOk[0] = takeMany(m_path, u"поток-1"_s); });
    std::thread b([&] { threadsOk[1] = takeMany(m_path, u"поток-2"_s); });
    // The joins come before the first check: a failed QVERIFY returns, and destroying a
    // std::thread still joinable ends the program.
    a.join();
    b.join();
#if defined(__SANITIZE_THREAD__)
    c.join();
    d.join();
#endif
    for (const auto& p : tills) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    QVERIFY(threadsOk[0] && threadsOk[1]);
#if defined(__SANITIZE_THREAD__)
    QVERIFY(processThreadsOk[0] && processThreadsOk[1]);
#endif

    const ReceiptJournal::Read read = ReceiptJournal(m_path).read();
    QCOMPARE(read.skipped, 0);
    QCOMPARE(read.entries.size(), size_t(4 * kTakesEach));
    // Every number once, 1 to the count; each till's own numbers rise in the order it took them.
    QSet<qint64> seen;
    QHash<QString, qint64> lastOfTill;
    for (const ReceiptEntry& e : read.entries) {
        QVERIFY2(!seen.contains(e.number), qPrintable(QString::number(e.number)));
        seen.insert(e.number);
        // Entries come in file order, so this asks that one till's later lines carry higher
        // numbers; 0 stands for a till not met yet.
        QVERIFY(e.number > lastOfTill.value(e.till, 0));
        lastOfTill[e.till] = e.number;
    }
    QCOMPARE(lastOfTill.size(), 4);
    // A hundred distinct numbers that include 1 to 100 leave no gap and nothing beyond.
    for (qint64 n = 1; n <= qint64 {4} * kTakesEach; ++n)
        QVERIFY(seen.contains(n));
}

void TestReceiptJournal::numbersGoOnAfterTheHighest()
{
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The highest number comes first and the last line has no end, so the answer must be 41, not
    // 4, and the new entry must not run into the line with 3.
    f.write("# edited by hand\n40\t2006-03-02 10:15:30\tt\t00000005.dat\t1\t02.03.2006\t100\tФен\n"
            "3\t2006-03-02 10:15:30\tt\t00000006.dat\t1\t02.03.2006\t100\tФен");
    f.close();
    const ReceiptJournal::Taken t =
        ReceiptJournal(m_path).take(u"00000001.dat"_s, saleNumbered(u"x"_s, 1), u"t"_s, kNow);
    QCOMPARE(t.entry.number, 41);
    // The line written goes on a line of its own, after the last line that had no end.
    const ReceiptJournal::Read read = ReceiptJournal(m_path).read();
    QCOMPARE(read.skipped, 0);
    QCOMPARE(read.entries.size(), size_t(3));
    QCOMPARE(read.entries[1].number, 3);
    QCOMPARE(read.entries[2].number, 41);
}

int main(int argc, char** argv)
{
    // Asked before any test can run: a child that went on to the tests would start tills of its
    // own.
    if (qEnvironmentVariableIsSet(kChildPath)) {
        QCoreApplication app(argc, argv);
        FileOwner::setInstallationFolder(QFileInfo(qEnvironmentVariable(kChildPath)).absolutePath() + u"/config"_s);
        return takeMany(qEnvironmentVariable(kChildPath), qEnvironmentVariable(kChildTill)) ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestReceiptJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_receipt_journal.moc"
