/*
 * Checks how DataFolder picks, fills and judges the folders the program keeps its data in. The
 * tests of choose, prepare and check build a small tree in a temporary folder, make one call and
 * look at the result; cardFolder is compared as text alone, on paths no test makes. Functions
 * ending in _data supply rows that Qt Test hands one at a time to the test of the same name. No
 * state passes between tests. Where a test takes permissions away, it gives them back before
 * comparing, since a failed comparison returns at once.
 */
#include "data_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with text that is not empty also
// proves the file is there.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where absolute paths begin: Windows' start with a drive.
#ifdef Q_OS_WIN
const QString kRoot = u"C:"_s;
#else
const QString kRoot;
#endif

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void prepareMakesBazaAndHelp();
    void prepareKeepsDataAndFollowsHelp();
    void cardFolder_data();
    void cardFolder();
    void check_data();
    void check();
};

void TestDataFolder::choose_data()
{
    QTest::addColumn<QFile::Permissions>("programMode");
    QTest::addColumn<bool>("inHome");
    const QFile::Permissions read =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QTest::newRow("writable program folder") << (read | QFile::WriteOwner) << false;
    // As a package installs it: no owner write bit, which stops root's writes too here.
    QTest::newRow("read-only program folder") << read << true;
}

void TestDataFolder::choose()
{
    QFETCH(QFile::Permissions, programMode);
    QFETCH(bool, inHome);
#ifdef Q_OS_WIN
    if (inHome)
        QSKIP("a folder's read-only flag does not stop writes into it on Windows");
#endif
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(u"program"_s);
    const QString home = root.filePath(u"home"_s);
    // Baza goes in before the permissions change, while program still takes new entries. It stands
    // there in both rows, so having a Baza does not by itself settle the choice.
    QVERIFY(QDir().mkpath(program + u"/Baza"_s));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QFile::setPermissions(program, programMode));

    const QString chosen = DataFolder::choose(program, home);

    // The write bit comes back before the comparison: without it the temporary folder could not
    // remove Baza from program when the test ends.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen, inHome ? home + u"/Tallyroll"_s : program);
}

void TestDataFolder::prepareMakesBazaAndHelp()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(u"program"_s);
    // Neither home nor Tallyroll exists yet, so prepare has the whole path to make.
    const QString data = root.filePath(u"home/Tallyroll"_s);
    QVERIFY(QDir().mkpath(program));
    write(program + u"/Help.htm"_s, "<html>help</html>");

    QVERIFY(DataFolder::prepare(data, program));

    QVERIFY(QDir(data + u"/Baza"_s).exists());
    QVERIFY(QDir(data + u"/Baza"_s).isEmpty());
    QCOMPARE(read(data + u"/Help.htm"_s), QByteArray("<html>help</html>"));
}

void TestDataFolder::prepareKeepsDataAndFollowsHelp()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(u"program"_s);
    const QString data = root.filePath(u"Tallyroll"_s);
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(data + u"/Baza"_s));
    write(data + u"/Baza/00000001.dat"_s, "card\r\n");
    write(data + u"/Tovary.ini"_s, "goods\r\n");
    // Both pages are eight bytes long, so a check of size alone would take the old one for
    // current.
    write(data + u"/Help.htm"_s, "old page");
    write(program + u"/Help.htm"_s, "new page");

    QVERIFY(DataFolder::prepare(data, program));

    QCOMPARE(read(data + u"/Baza/00000001.dat"_s), QByteArray("card\r\n"));
    QCOMPARE(read(data + u"/Tovary.ini"_s), QByteArray("goods\r\n"));
    QCOMPARE(read(data + u"/Help.htm"_s), QByteArray("new page"));
    // Baza is a folder and is filtered out; a visible file left over from replacing the page would
    // show here as a third name.
    QCOMPARE(QDir(data).entryList(QDir::Files), QStringList({u"Help.htm"_s, u"Tovary.ini"_s}));
}

void TestDataFolder::cardFolder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("folder");
    QTest::newRow("unset: Baza in the data folder") << QString() << kRoot + u"/srv/till/Baza"_s;
    QTest::newRow("absolute") << kRoot + u"/mnt/shop/Baza"_s << kRoot + u"/mnt/shop/Baza"_s;
    QTest::newRow("blanks around") << u"  "_s + kRoot + u"/mnt/shop/Baza/  "_s << kRoot + u"/mnt/shop/Baza"_s;
    QTest::newRow("relative") << u"common/Baza"_s << kRoot + u"/srv/till/common/Baza"_s;
    // "shop/.." cancels itself and "." drops out, leaving /mnt/shop/Baza.
    QTest::newRow("dots") << kRoot + u"/mnt/./shop/../shop/Baza"_s << kRoot + u"/mnt/shop/Baza"_s;
#ifdef Q_OS_WIN
    QTest::newRow("share") << u"\\\\server\\shop\\Baza"_s << u"//server/shop/Baza"_s;
#endif
}

void TestDataFolder::cardFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, folder);
    QCOMPARE(DataFolder::cardFolder(setting, kRoot + u"/srv/till"_s), folder);
}

void TestDataFolder::check_data()
{
    QTest::addColumn<QString>("relative"); // inside the scratch folder
    QTest::addColumn<int>("state");
    QTest::newRow("empty folder") << u"empty"_s << int(DataFolder::FolderState::Usable);
    QTest::newRow("folder with cards") << u"cards"_s << int(DataFolder::FolderState::Usable);
    QTest::newRow("nothing there") << u"gone"_s << int(DataFolder::FolderState::Missing);
    QTest::newRow("a file") << u"cards/00000001.dat"_s << int(DataFolder::FolderState::Missing);
    // The system gives a different error for a path through a file than for a name that is absent;
    // both count as Missing.
    QTest::newRow("inside a file") << u"cards/00000001.dat/Baza"_s << int(DataFolder::FolderState::Missing);
    QTest::newRow("no listing allowed") << u"closed"_s << int(DataFolder::FolderState::Unreadable);
}

void TestDataFolder::check()
{
    QFETCH(QString, relative);
    QFETCH(int, state);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir().mkpath(root.filePath(u"empty"_s)));
    QVERIFY(QDir().mkpath(root.filePath(u"cards"_s)));
    write(root.filePath(u"cards/00000001.dat"_s), "card\r\n");
    const QString closed = root.filePath(u"closed"_s);
    QVERIFY(QDir().mkpath(closed));
    QVERIFY(QFile::setPermissions(closed, QFile::WriteOwner));
    // Even an empty folder lists "." and ".." under QDir's default filter, so any entry here means
    // the missing read bit does not hold this user back, as with root.
    if (relative == u"closed"_s && !QDir(closed).entryList().isEmpty())
        QSKIP("this user may list any folder");

    const DataFolder::FolderState got = DataFolder::check(root.filePath(relative));

    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(int(got), state);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_data_folder.moc"
