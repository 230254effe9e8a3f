/*
 * Qt Test cases for reading, sorting, extending and saving a catalogue of names kept one per line
 * as Windows-1251 text. The decode, encode, sort and insert tests work on values in memory, while
 * the rest write a file in a fresh temporary folder and compare its bytes after a run. Those file
 * tests get their list from a shared helper that loads, sorts and inserts but never saves, so each
 * test decides whether and how to write. Failure cases check both the message for the user and
 * that what was on disk survives.
 */
#include "catalogue_file.h"
#include "file_messages.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// What the program does with the catalogue over one run: load and sort at start, add
// names in their places, write at exit only when something was added.
QStringList runOnce(const QString& path, const QStringList& added)
{
    // Loaded entries keep file order, so they must be sorted before the loop: an insert position
    // only means something in a sorted list.
    QStringList entries = CatalogueFile::load(path);
    CatalogueFile::sortEntries(entries);
    // Each position is worked out on the list as it stands after the previous insert, so several
    // added names also end up in order among themselves.
    for (const QString& name : added)
        entries.insert(CatalogueFile::sortedInsertPosition(entries, name), name);
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests, feeding each one the rows of its matching _data slot.
// init and cleanup run around every row, so no test sees another's file.
class TestCatalogueFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decode_data();
    void decode();
    void encodeRoundTrip();
    void sortOrder_data();
    void sortOrder();
    void insertPosition_data();
    void insertPosition();
    void unsortedFileIsWrittenSorted();
    void missingFileGivesNothingAndIsCreated();
    void emptyLineSortsFirstAndRoundTrips();
    void unreadableGivesNothing();
    void readOnlyFileKeepsBytes();
    void twoTillsKeepEachOthersNames();

private:
    // Owned here: created in init, deleted in cleanup. Deleting it also removes the folder from
    // disk.
    QTemporaryDir* m_tmp = nullptr;
    QString m_path;
};

void TestCatalogueFile::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    // Only the path is set; the file does not exist until a test creates it, which the
    // missing-file test relies on.
    m_path = m_tmp->path() + QStringLiteral("/Tovary.ini");
}

// Puts write permission back after the read-only test. Where the test left no file, chmod fails
// and its result is ignored.
void TestCatalogueFile::cleanup()
{
    ::chmod(QFile::encodeName(m_path).constData(), 0644);
    delete m_tmp;
    m_tmp = nullptr;
}

void TestCatalogueFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("two lines") << QByteArray("a\r\nb\r\n") << QStringList {u"a"_qs, u"b"_qs};
    // A line end closes a line rather than separating two, so this gives the same two entries as
    // the row above, and neither gains an empty third.
    QTest::newRow("last line without CR LF") << QByteArray("a\r\nb") << QStringList {u"a"_qs, u"b"_qs};
    // Empty lines count as entries wherever they stand: the first CR LF gives one, "x" the second,
    // the last CR LF the third.
    QTest::newRow("empty lines") << QByteArray("\r\nx\r\n\r\n") << QStringList {QString(), u"x"_qs, QString()};
    QTest::newRow("one empty line") << QByteArray("\r\n") << QStringList {QString()};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList {u"a"_qs, u"b"_qs};
    QTest::newRow("CR only") << QByteArray("a\rb") << QStringList {u"a"_qs, u"b"_qs};
    // Byte 0x98 has no character in Windows-1251; it must come through as U+0098 instead of being
    // dropped or replaced.
    QTest::newRow("high bytes") << QByteArray("\xd3\xf2\xfe\xe3 \x98\xff\r\n") << QStringList {u"Утюг \u0098я"_qs};
}

void TestCatalogueFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QCOMPARE(CatalogueFile::decode(bytes), entries);
}

void TestCatalogueFile::encodeRoundTrip()
{
    const QByteArray bytes = testData(QStringLiteral("records/tovary_unsorted.ini"));
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators. The expected order is unsorted, as decoding leaves the order alone.
    QCOMPARE(CatalogueFile::decode(bytes), (QStringList {u"Утюг"_qs, u"Телевизор"_qs, u"Чайник"_qs}));
    QCOMPARE(CatalogueFile::encode(CatalogueFile::decode(bytes)), bytes);
    // No entries and one empty entry must stay distinct on disk: zero bytes against a lone CR LF.
    QCOMPARE(CatalogueFile::encode({}), QByteArray());
    QCOMPARE(CatalogueFile::encode({QString()}), QByteArray("\r\n"));
    // A line end inside a name would come back as two entries.
    QCOMPARE(CatalogueFile::decode(CatalogueFile::encode({u"a\r\nb"_qs})).size(), 1);
}

void TestCatalogueFile::sortOrder_data()
{
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    QTest::newRow("Part sample") << QStringList {u"Утюг"_qs, u"Телевизор"_qs, u"Чайник"_qs}
                                 << QStringList {u"Телевизор"_qs, u"Утюг"_qs, u"Чайник"_qs};
    QTest::newRow("case ignored") << QStringList {u"утюг"_qs, u"Телевизор"_qs, u"чайник"_qs, u"Пылесос"_qs}
                                  << QStringList {u"Пылесос"_qs, u"Телевизор"_qs, u"утюг"_qs, u"чайник"_qs};
    // Names differing only in case compare equal, so the sort must be stable: the four spellings
    // keep their input order behind the one smaller name.
    QTest::newRow("equal names keep their order")
        << QStringList {u"утюг"_qs, u"Утюг"_qs, u"Аэрогриль"_qs, u"УТЮГ"_qs, u"утюг"_qs}
        << QStringList {u"Аэрогриль"_qs, u"утюг"_qs, u"Утюг"_qs, u"УТЮГ"_qs, u"утюг"_qs};
    QTest::newRow("empty first") << QStringList {u"Утюг"_qs, QString(), u"Апельсин"_qs}
                                 << QStringList {QString(), u"Апельсин"_qs, u"Утюг"_qs};
    // By code point Ё (U+0401) comes before Е (U+0415) and would put Ёлка first. Treated as Е, it
    // is decided by the second letter, д before л, and lands between Еда and Жук.
    QTest::newRow("yo sorts as ye") << QStringList {u"Ёлка"_qs, u"Жук"_qs, u"Еда"_qs}
                                    << QStringList {u"Еда"_qs, u"Ёлка"_qs, u"Жук"_qs};
}

void TestCatalogueFile::sortOrder()
{
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    CatalogueFile::sortEntries(in);
    QCOMPARE(in, out);
}

void TestCatalogueFile::insertPosition_data()
{
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("position");
    const QStringList three {u"Телевизор"_qs, u"Утюг"_qs, u"Чайник"_qs};
    QTest::newRow("first") << three << u"Пылесос"_qs << 0;
    // Lower case must not push the name behind the capitals: "то" follows "Те" and precedes "У",
    // giving 1.
    QTest::newRow("middle") << three << u"тостер"_qs << 1;
    QTest::newRow("last") << three << u"Эспандер"_qs << 3;
    // A new name goes behind all its equals, here past indexes 0 and 1, which matches the order a
    // stable sort would give a name added last.
    QTest::newRow("after equal ones") << QStringList {u"Утюг"_qs, u"утюг"_qs, u"Чайник"_qs} << u"УТЮГ"_qs << 2;
    QTest::newRow("empty list") << QStringList() << u"Утюг"_qs << 0;
    QTest::newRow("empty entry") << three << QString() << 0;
    // A control character collates as nothing at all, like the empty entry.
    QTest::newRow("empty among ignorables") << QStringList {QString(), u"\u0098"_qs, u"Утюг"_qs} << QString() << 2;
}

void TestCatalogueFile::insertPosition()
{
    QFETCH(QStringList, sorted);
    QFETCH(QString, entry);
    QFETCH(int, position);
    QCOMPARE(int(CatalogueFile::sortedInsertPosition(sorted, entry)), position);
}

void TestCatalogueFile::unsortedFileIsWrittenSorted()
{
    const QByteArray original = testData(QStringLiteral("records/tovary_unsorted.ini"));
    QVERIFY(writeBytes(m_path, original));
    // A run that adds nothing does not write: the file stays as it was.
    QCOMPARE(runOnce(m_path, {}), (QStringList {u"Телевизор"_qs, u"Утюг"_qs, u"Чайник"_qs}));
    // Loading and sorting happen in memory only, so the unsorted bytes are still there.
    QCOMPARE(readBytes(m_path), original);

    const QStringList entries = runOnce(m_path, {u"Пылесос"_qs});
    QCOMPARE(CatalogueFile::save(m_path, entries), FileError::None);
    QCOMPARE(readBytes(m_path), cp1251Lines({u"Пылесос"_qs, u"Телевизор"_qs, u"Утюг"_qs, u"Чайник"_qs}));
}

void TestCatalogueFile::missingFileGivesNothingAndIsCreated()
{
    QVERIFY(CatalogueFile::load(m_path).isEmpty());
    const QStringList entries = runOnce(m_path, {u"Утюг"_qs});
    QCOMPARE(CatalogueFile::save(m_path, entries), FileError::None);
    QCOMPARE(readBytes(m_path), cp1251Lines({u"Утюг"_qs}));
}

void TestCatalogueFile::emptyLineSortsFirstAndRoundTrips()
{
    // The empty line is put in the middle so that its move to the front shows the sort at work,
    // not the file order.
    const QByteArray bytes = cp1251Lines({u"Утюг"_qs, QString(), u"Телевизор"_qs});
    QVERIFY(writeBytes(m_path, bytes));
    const QStringList entries = runOnce(m_path, {});
    QCOMPARE(entries, (QStringList {QString(), u"Телевизор"_qs, u"Утюг"_qs}));
    QCOMPARE(CatalogueFile::save(m_path, entries), FileError::None);
    QCOMPARE(readBytes(m_path), cp1251Lines({QString(), u"Телевизор"_qs, u"Утюг"_qs}));
    QCOMPARE(CatalogueFile::load(m_path), entries);
}

void TestCatalogueFile::unreadableGivesNothing()
{
    // A folder standing under the file's name makes it impossible to open as a file, for reading
    // or writing.
    QVERIFY(QDir(m_tmp->path()).mkdir(QStringLiteral("Tovary.ini")));
    QVERIFY(CatalogueFile::load(m_path).isEmpty());
    const FileError e = CatalogueFile::save(m_path, {u"Утюг"_qs});
    QCOMPARE(FileMessages::saveFailed(QStringLiteral("Tovary.ini"), e), u"Файл \"Tovary.ini\" защищён от записи."_qs);
    // The failed save must not have removed the folder to put a file in its place.
    QVERIFY(QFileInfo(m_path).isDir());
}

void TestCatalogueFile::readOnlyFileKeepsBytes()
{
    const QByteArray original = testData(QStringLiteral("records/tovary_unsorted.ini"));
    QVERIFY(writeBytes(m_path, original));
    ::chmod(QFile::encodeName(m_path).constData(), 0444);
    const QStringList entries = runOnce(m_path, {u"Пылесос"_qs});
    // Read-only still means readable: three names loaded plus one added.
    QCOMPARE(entries.size(), 4);
    const FileError e = CatalogueFile::save(m_path, entries);
    QCOMPARE(e, FileError::WriteProtected);
    QCOMPARE(FileMessages::saveFailed(QStringLiteral("Tovary.ini"), e), u"Файл \"Tovary.ini\" защищён от записи."_qs);
    QCOMPARE(readBytes(m_path), original);
    // Hidden entries are listed too, so a temporary file left behind by the failed save would show
    // up.
    QCOMPARE(QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("Tovary.ini")});
}

// Two tills each added a name; whichever closes last, both names stay.
void TestCatalogueFile::twoTillsKeepEachOthersNames()
{
    QVERIFY(writeBytes(m_path, cp1251Lines({u"Утюг"_qs})));
    const QStringList first = runOnce(m_path, {u"Чайник"_qs});
    // Both lists are taken before either is saved, so this one knows nothing of Чайник. It holds
    // Пылесос, Утюг and утюг.
    const QStringList second = runOnce(m_path, {u"Пылесос"_qs, u"утюг"_qs});
    QCOMPARE(CatalogueFile::saveMerged(m_path, first), FileError::None);
    QCOMPARE(readBytes(m_path), cp1251Lines({u"Утюг"_qs, u"Чайник"_qs}));
    QCOMPARE(CatalogueFile::saveMerged(m_path, second), FileError::None);
    // Чайник survives from the file though the second list lacks it, and утюг adds no line because
    // it equals Утюг apart from case.
    QCOMPARE(readBytes(m_path), cp1251Lines({u"Пылесос"_qs, u"Утюг"_qs, u"Чайник"_qs}));
    // The lock is gone again, and nothing else was left beside the file.
    QCOMPARE(folderEntries(m_tmp->path()), QStringList {QFileInfo(m_path).fileName()});
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "test_catalogue_file.moc"
