/*
 * Exercises SafeFile's reads, replacing and appending writes, exclusive creation and protection
 * checks on real files, along with the clerk's messages that FileMessages builds from the
 * resulting errors. Every test function, and every data row of one, runs between init and cleanup,
 * which make and remove a temporary folder holding a Baza subfolder. Checks usually go two ways:
 * the FileError that came back, then the bytes, modes or folder listing left on disk. The
 * full-disk tests work on a separate SmallDisk and skip when it cannot be mounted.
 */
#include "file_messages.h"
#include "safe_file.h"
#include "small_disk.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows knows of a file's modes only its read-only flag, and QFile::link makes a
// shortcut file there, not a symbolic link.
#ifdef Q_OS_WIN
constexpr bool kLinux = false;
#else
// True on every platform but Windows, so it stands for permission bits and symbolic links in
// general.
constexpr bool kLinux = true;
#endif

// Gives -1 when stat fails, which equals no real mode, so a comparison with an expected mode fails
// too. stat follows a symbolic link, so the mode is the target's.
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // st_mode also holds the file type; the mask drops it. A regular file's 0100640 becomes 0640,
    // which the tests can compare directly.
    return static_cast<int>(st.st_mode & 07777);
}

// The result of chmod is not passed on; a test that depends on the mode finds out from its later
// checks. Like stat, chmod acts on a link's target.
void setMode(const QString& path, int mode)
{
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and again around each data row, so
    // no row sees files left by the one before.
    void init();
    void cleanup();

    void readsWholeFileAndHead();
    // A slot ending in _data supplies the rows for the slot of the same name without the suffix;
    // QFETCH there reads the columns by name.
    void readFailures_data();
    void readFailures();
    void replaceWritesAndKeepsPermissions();
    void replaceCreatesMissingFile();
    void replaceThroughLinkKeepsTheLink();
    void writeProtection_data();
    void writeProtection();
    void missingFolderIsNotWriteProtected();
    void appendAddsToTheEnd();
    void appendStartsOnNewLine_data();
    void appendStartsOnNewLine();
    void createNewIsExclusive();
    void existsProbe();
    void fullDiskKeepsOldFile();
    void fullDiskAppendKeepsOldLength();
    void messages_data();
    void messages();

private:
    // Owned by this class between init and cleanup; deleting it is what removes the folder from
    // disk.
    QTemporaryDir* m_tmp = nullptr;
    // Ends in a slash, so tests join a file name straight onto it.
    QString m_baza;
};

void TestSafeFile::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir(m_tmp->path()).mkdir(QStringLiteral("Baza")));
    m_baza = m_tmp->path() + QStringLiteral("/Baza/");
}

void TestSafeFile::cleanup()
{
    // Give write bits back so the folder can be removed.
    setMode(m_baza, 0755);
    // 0755 rather than 0644, because a folder among the entries needs its execute bits before its
    // contents can be reached and removed.
    for (const QString& e : folderEntries(m_baza))
        setMode(m_baza + e, 0755);
    delete m_tmp;
    m_tmp = nullptr;
}

void TestSafeFile::readsWholeFileAndHead()
{
    // Since 7 is odd, i * 7 runs through all 256 byte values before repeating: 0, 7, 14, and at i
    // = 37 it is 259, stored as 3. Zero bytes, CR and LF are thus all present, so stopping at a
    // zero or translating line ends would show up in the comparison.
    QByteArray big(200000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    QVERIFY(writeBytes(m_baza + QStringLiteral("a.dat"), big));
    const ReadResult all = SafeFile::readAll(m_baza + QStringLiteral("a.dat"));
    QCOMPARE(all.error, FileError::None);
    QCOMPARE(all.data, big);
    const ReadResult head = SafeFile::readHead(m_baza + QStringLiteral("a.dat"), 100);
    QCOMPARE(head.error, FileError::None);
    QCOMPARE(head.data, big.left(100));
    // An empty file is a successful read. Callers have to look at the error, since empty data
    // alone does not mean failure.
    QVERIFY(writeBytes(m_baza + QStringLiteral("empty.dat"), QByteArray()));
    const ReadResult empty = SafeFile::readAll(m_baza + QStringLiteral("empty.dat"));
    QCOMPARE(empty.error, FileError::None);
    QVERIFY(empty.data.isEmpty());
}

void TestSafeFile::readFailures_data()
{
    // Names are relative to the temporary folder, not to Baza, so that a row can also name a
    // folder that does not exist.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << QStringLiteral("Baza/00000005.dat") << int(FileError::NotFound);
    // The desktop tells a missing file from a missing path; only the first is "не найден."
    QTest::newRow("missing folder") << QStringLiteral("Nope/00000005.dat") << int(FileError::Other);
    // Here a parent of the path exists but is a plain file, which must not be reported as a
    // missing file. The test itself creates "plain" and "dir.dat" before reading.
    QTest::newRow("file as folder") << QStringLiteral("Baza/plain/00000005.dat") << int(FileError::Other);
    QTest::newRow("folder in place") << QStringLiteral("Baza/dir.dat") << int(FileError::WriteProtected);
}

void TestSafeFile::readFailures()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    QVERIFY(writeBytes(m_baza + QStringLiteral("plain"), "x"));
    QVERIFY(QDir(m_baza).mkdir(QStringLiteral("dir.dat")));
    const ReadResult r = SafeFile::readAll(m_tmp->path() + QLatin1Char('/') + name);
    QCOMPARE(int(r.error), error);
    // A failed read must not hand over partial data, and readHead has to classify the same path
    // exactly as readAll does.
    QVERIFY(r.data.isEmpty());
    QCOMPARE(int(SafeFile::readHead(m_tmp->path() + QLatin1Char('/') + name, 10).error), error);
}

void TestSafeFile::replaceWritesAndKeepsPermissions()
{
    const QString path = m_baza + QStringLiteral("00000001.dat");
    // Longer than its replacement on purpose: writing 5 bytes over these 28 without truncating
    // would leave a 23-byte tail.
    QVERIFY(writeBytes(path, QByteArray("old content that is longer\r\n")));
    if (kLinux)
        setMode(path, 0640);
    QCOMPARE(SafeFile::replace(path, "new\r\n"), FileError::None);
    QCOMPARE(readBytes(path), QByteArray("new\r\n"));
    if (kLinux)
        QCOMPARE(modeOf(path), 0640);
    // The card must be the sole entry, so a temporary file left beside it would fail here.
    QCOMPARE(folderEntries(m_baza), QStringList {QStringLiteral("00000001.dat")});
}

void TestSafeFile::replaceCreatesMissingFile()
{
    const QString path = m_tmp->path() + QStringLiteral("/Tovary.ini");
    QCOMPARE(SafeFile::replace(path, "a\r\n"), FileError::None);
    QCOMPARE(readBytes(path), QByteArray("a\r\n"));
    // With no earlier file there is no mode to carry over, yet the owner must be able to write to
    // the new file next time.
    QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
}

void TestSafeFile::replaceThroughLinkKeepsTheLink()
{
    const QString real = m_baza + QStringLiteral("real.dat");
    const QString link = m_baza + QStringLiteral("00000001.dat");
    if (!kLinux)
        QSKIP("no symbolic links made on Windows");
    QVERIFY(writeBytes(real, "old\r\n"));
    // The target comes first, then the name of the link. Renaming a new file onto the link's own
    // path would turn it into a regular file and leave real.dat old, so both are checked below.
    QVERIFY(QFile::link(real, link));
    QCOMPARE(SafeFile::replace(link, "new\r\n"), FileError::None);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readBytes(real), QByteArray("new\r\n"));
}

void TestSafeFile::writeProtection_data()
{
    // These strings select the setup branch in writeProtection. Any kind other than "file444" and
    // "folder" gets a read-only folder, and the prefix "card" also puts a card in it first.
    QTest::addColumn<QString>("kind");
    QTest::newRow("read-only file") << QStringLiteral("file444");
    QTest::newRow("folder in place of the file") << QStringLiteral("folder");
    // A folder's read-only flag stops nothing on Windows.
    if (kLinux) {
        QTest::newRow("read-only folder, new file") << QStringLiteral("folder555");
        // A purchase must not land in a card that saving would refuse to touch.
        QTest::newRow("read-only folder, existing card") << QStringLiteral("card in folder555");
    }
}

// Every write refuses, as root too, and nothing on disk changes.
void TestSafeFile::writeProtection()
{
    QFETCH(QString, kind);
    const QString path = m_baza + QStringLiteral("00000001.dat");
    const QByteArray old("Петров\r\n");
    if (kind == QStringLiteral("file444")) {
        QVERIFY(writeBytes(path, old));
        setMode(path, 0444);
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir(m_baza).mkdir(QStringLiteral("00000001.dat")));
    } else {
        if (kind.startsWith(QStringLiteral("card")))
            QVERIFY(writeBytes(path, old));
        // Set after the card is written, because a 0555 folder refuses new entries to an ordinary
        // user.
        setMode(m_baza, 0555);
    }
    const QStringList before = folderEntries(m_baza);

    // Root is not held back by permission bits, so for the refusals to hold there SafeFile has to
    // judge the modes itself rather than wait for the system to fail a write.
    QVERIFY(SafeFile::isWriteProtected(path));
    QCOMPARE(SafeFile::replace(path, "new\r\n"), FileError::WriteProtected);
    QCOMPARE(SafeFile::append(path, "more\r\n"), FileError::WriteProtected);
    const FileError created = SafeFile::createNew(path, "new\r\n");
    // Where something already stands at the path, both answers are true, and the test does not fix
    // which is found first.
    QVERIFY(created == FileError::WriteProtected || created == FileError::Exists);
    QCOMPARE(folderEntries(m_baza), before);
    if (kind == QStringLiteral("file444")) {
        QCOMPARE(readBytes(path), old);
        // A write that lifted the read-only mode to get through, or put back a different one,
        // would be caught here.
        QCOMPARE(modeOf(path), 0444);
    }
    if (kind.startsWith(QStringLiteral("card")))
        QCOMPARE(readBytes(path), old);
    QCOMPARE(FileMessages::saveFailed(QStringLiteral("00000001.dat"), SafeFile::replace(path, "x")),
             u"Файл \"00000001.dat\" защищён от записи."_qs);
}

void TestSafeFile::missingFolderIsNotWriteProtected()
{
    const QString path = m_tmp->path() + QStringLiteral("/NoBaza/00000001.dat");
    // Nothing can be written here either, but the cause is not protection, so the clerk must get
    // the general message.
    QVERIFY(!SafeFile::isWriteProtected(path));
    // All three calls run, in this order, while the list is being built; the loop then only
    // inspects their results.
    for (FileError e : {SafeFile::replace(path, "x"), SafeFile::append(path, "x"), SafeFile::createNew(path, "x")}) {
        QVERIFY(e != FileError::None);
        QCOMPARE(FileMessages::saveFailed(QStringLiteral("00000001.dat"), e),
                 u"Файл \"00000001.dat\" сохранить не возможно."_qs);
    }
    QVERIFY(!QFileInfo::exists(m_tmp->path() + QStringLiteral("/NoBaza")));
}

void TestSafeFile::appendAddsToTheEnd()
{
    const QString path = m_baza + QStringLiteral("00000001.dat");
    // The first append creates the file. The empty one further down succeeds and adds nothing.
    QCOMPARE(SafeFile::append(path, "one\r\n"), FileError::None);
    QCOMPARE(SafeFile::append(path, "two\r\n"), FileError::None);
    QCOMPARE(SafeFile::append(path, QByteArray()), FileError::None);
    QCOMPARE(readBytes(path), QByteArray("one\r\ntwo\r\n"));
}

void TestSafeFile::appendStartsOnNewLine_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("last line ends in CR LF") << QByteArray("990\r\n") << QByteArray("990\r\nrec\r\n");
    // A lone LF or CR already counts as a line end, so no CR LF is put in front of the record.
    // Only "990" with no end gains one, and an empty file gets no blank first line.
    QTest::newRow("lone LF") << QByteArray("990\n") << QByteArray("990\nrec\r\n");
    QTest::newRow("lone CR") << QByteArray("990\r") << QByteArray("990\rrec\r\n");
    QTest::newRow("last line without an end") << QByteArray("990") << QByteArray("990\r\nrec\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("rec\r\n");
}

void TestSafeFile::appendStartsOnNewLine()
{
    // A record appended to a file cut short must not run into its last line.
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, expected);
    const QString path = m_baza + QStringLiteral("00000001.dat");
    QVERIFY(writeBytes(path, old));
    // The third argument asks for the new-line check. Left out, as in the second half, "990"
    // becomes "990rec\r\n".
    QCOMPARE(SafeFile::append(path, "rec\r\n", true), FileError::None);
    QCOMPARE(readBytes(path), expected);
    // Without being asked, the bytes go on as they are.
    QVERIFY(writeBytes(path, old));
    QCOMPARE(SafeFile::append(path, "rec\r\n"), FileError::None);
    QCOMPARE(readBytes(path), old + "rec\r\n");
}

void TestSafeFile::createNewIsExclusive()
{
    const QString path = m_baza + QStringLiteral("00000001.dat");
    QCOMPARE(SafeFile::createNew(path, "first\r\n"), FileError::None);
    // The refused call must leave the first content alone and drop no file of its own in the
    // folder.
    QCOMPARE(SafeFile::createNew(path, "second\r\n"), FileError::Exists);
    QCOMPARE(readBytes(path), QByteArray("first\r\n"));
    QCOMPARE(folderEntries(m_baza), QStringList {QStringLiteral("00000001.dat")});
    QVERIFY(modeOf(path) & S_IWUSR);
}

void TestSafeFile::existsProbe()
{
    QVERIFY(writeBytes(m_baza + QStringLiteral("f.dat"), "x"));
    QVERIFY(QDir(m_baza).mkdir(QStringLiteral("d.dat")));
    QVERIFY(QFile::link(m_baza + QStringLiteral("gone"), m_baza + QStringLiteral("l.dat")));
    QVERIFY(SafeFile::exists(m_baza + QStringLiteral("f.dat")));
    QVERIFY(SafeFile::exists(m_baza + QStringLiteral("d.dat")));
    // The link's target does not exist, yet the name is taken. QFile::exists follows links and
    // would answer false here.
    QVERIFY(SafeFile::exists(m_baza + QStringLiteral("l.dat")));
    QVERIFY(!SafeFile::exists(m_baza + QStringLiteral("n.dat")));
    QVERIFY(!SafeFile::exists(m_tmp->path() + QStringLiteral("/NoBaza/n.dat")));
}

void TestSafeFile::fullDiskKeepsOldFile()
{
    SmallDisk disk(64);
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("full-disk test skipped: ") + disk.why()));
    const QString path = disk.path() + QStringLiteral("/00000001.dat");
    const QByteArray old(5000, 'o');
    QVERIFY(writeBytes(path, old));
    // Filled after the card is written, since the card needs the space. The "filler" file this
    // leaves is why the listings below expect two names.
    QVERIFY(disk.fill());

    QCOMPARE(SafeFile::replace(path, QByteArray(20000, 'n')), FileError::Other);
    QCOMPARE(readBytes(path), old);
    QCOMPARE(folderEntries(disk.path()), (QStringList {QStringLiteral("00000001.dat"), QStringLiteral("filler")}));
    QCOMPARE(FileMessages::saveFailed(QStringLiteral("00000001.dat"), FileError::Other),
             u"Файл \"00000001.dat\" сохранить не возможно."_qs);

    // A new card that runs out of space must be removed again, not left behind cut short.
    QCOMPARE(SafeFile::createNew(disk.path() + QStringLiteral("/00000002.dat"), QByteArray(20000, 'n')),
             FileError::Other);
    QCOMPARE(folderEntries(disk.path()), (QStringList {QStringLiteral("00000001.dat"), QStringLiteral("filler")}));
}

void TestSafeFile::fullDiskAppendKeepsOldLength()
{
    SmallDisk disk(64);
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("full-disk test skipped: ") + disk.why()));
    const QString path = disk.path() + QStringLiteral("/00000001.dat");
    // Not a whole page, so part of the record still fits and has to be cut off again.
    const QByteArray old(5000, 'o');
    QVERIFY(writeBytes(path, old));
    QVERIFY(disk.fill());

    // With 4096-byte pages, 5000 bytes end 904 into the second page, so up to 3192 bytes of the
    // record may land before the disk reports full. The append then has to bring the length back
    // to 5000.
    QCOMPARE(SafeFile::append(path, QByteArray(20000, 'a')), FileError::Other);
    QCOMPARE(readBytes(path), old);
    // A file the failed append would have created is not left behind.
    QCOMPARE(SafeFile::append(disk.path() + QStringLiteral("/00000002.dat"), QByteArray(20000, 'a')), FileError::Other);
    QVERIFY(!SafeFile::exists(disk.path() + QStringLiteral("/00000002.dat")));
}

void TestSafeFile::messages_data()
{
    // Each operation singles out one error: opening has its own text for NotFound, saving for
    // WriteProtected. Everything else falls to that operation's general message, so a protected
    // file that fails to open is not called protected.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("save");
    QTest::newRow("not found") << int(FileError::NotFound) << u"Файл \"00000005.dat\" не найден."_qs
                               << u"Файл \"00000005.dat\" сохранить не возможно."_qs;
    QTest::newRow("protected") << int(FileError::WriteProtected) << u"Файл \"00000005.dat\" открыть не возможно."_qs
                               << u"Файл \"00000005.dat\" защищён от записи."_qs;
    QTest::newRow("other") << int(FileError::Other) << u"Файл \"00000005.dat\" открыть не возможно."_qs
                           << u"Файл \"00000005.dat\" сохранить не возможно."_qs;
}

void TestSafeFile::messages()
{
    QFETCH(int, error);
    QFETCH(QString, open);
    QFETCH(QString, save);
    QCOMPARE(FileMessages::openFailed(QStringLiteral("00000005.dat"), FileError(error)), open);
    QCOMPARE(FileMessages::saveFailed(QStringLiteral("00000005.dat"), FileError(error)), save);
}

// Runs with a core application and needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
