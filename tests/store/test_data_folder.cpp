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

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void prepareMakesBazaAndHelp();
    void prepareKeepsDataAndFollowsHelp();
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
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(u"program"_s);
    const QString home = root.filePath(u"home"_s);
    QVERIFY(QDir().mkpath(program + u"/Baza"_s));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QFile::setPermissions(program, programMode));

    const QString chosen = DataFolder::choose(program, home);

    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(chosen, inHome ? home + u"/Tallyroll"_s : program);
}

void TestDataFolder::prepareMakesBazaAndHelp()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(u"program"_s);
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
    write(data + u"/Help.htm"_s, "old page");
    write(program + u"/Help.htm"_s, "new page");

    QVERIFY(DataFolder::prepare(data, program));

    QCOMPARE(read(data + u"/Baza/00000001.dat"_s), QByteArray("card\r\n"));
    QCOMPARE(read(data + u"/Tovary.ini"_s), QByteArray("goods\r\n"));
    QCOMPARE(read(data + u"/Help.htm"_s), QByteArray("new page"));
    QCOMPARE(QDir(data).entryList(QDir::Files), QStringList({u"Help.htm"_s, u"Tovary.ini"_s}));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_data_folder.moc"
