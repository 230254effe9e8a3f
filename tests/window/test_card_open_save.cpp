#include "card_file.h"
#include "declare.h"
#include "fake_services.h"
#include "frm_forma.h"
#include "test_data.h"
#include "test_files.h"
#include "test_keys.h"
#include "usr_forma.h"
#include "window_texts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <memory>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList petrovLines()
{
    return {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s,   QString(), u"7"_s,    u" 2 "_s,       u"1970"_s,
            u"15"_s,     u" 5 "_s,  u"2005"_s,      u"Телевизор"_s, u"2500"_s, u" 4 "_s,  u"Телевизор"_s, u"A100200"_s,
            u"Пульт"_s,  u"P-17"_s, u"3"_s,         u" 0 "_s,       u"2006"_s, u"Утюг"_s, u"990"_s,       u" 0 "_s};
}

// A program folder with a Baza, the fakes and the window built on it.
struct Env
{
    QTemporaryDir dir;
    Declare d;
    FakeServices fake;
    std::unique_ptr<frmForma> w;

    Env() { QDir(dir.path()).mkdir(u"Baza"_s); }
    QString baza() const { return dir.path() + u"/Baza/"_s; }
    QString path(const QString& name) const { return baza() + name; }
    void put(const QString& name, const QByteArray& bytes) const { writeBytesOrDie(path(name), bytes); }
    QByteArray file(const QString& name) const { return readBytes(path(name)); }
    QStringList cardFiles() const
    {
        return QDir(baza()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    void start()
    {
        w = std::make_unique<frmForma>(d, fake.services(dir.path()));
        w->LoadTovary();
    }
    bool show()
    {
        w->show();
        return QTest::qWaitForWindowActive(w.get());
    }
    QLineEdit* box(int i) const { return w->findChild<QLineEdit*>(u"BzDTxt"_s + QString::number(i)); }
    QComboBox* month() const { return w->findChild<QComboBox*>(u"BzDMesac"_s); }
    QListWidget* list() const { return w->findChild<QListWidget*>(u"PokupkiLst"_s); }
    void trigger(const QString& action) const
    {
        QAction* a = w->findChild<QAction*>(action);
        if (!a)
            qFatal("no action %s", qPrintable(action));
        a->trigger();
    }
    void save() const { trigger(u"FileSave"_s); }
    void retype(int i, const QString& text) const
    {
        QLineEdit* b = box(i);
        b->setFocus();
        b->end(false);
        while (!b->text().isEmpty())
            QTest::keyClick(b, Qt::Key_Backspace);
        typeText(b, text);
    }
    bool open(const QString& name) const
    {
        const int row = d.BuyerIndex.findFile(name);
        if (row < 0)
            return false;
        w->OpenFile(row);
        return true;
    }
    QStringList listLines() const
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            out.append(list()->item(i)->text());
        return out;
    }
    // Every index row shows what its own file holds.
    QString indexMismatch() const
    {
        for (int r = 0; r < d.BuyerCount(); ++r) {
            const BuyerEntry& e = d.BuyerIndex.row(r);
            const IndexFields f = CardFile::decodeIndexFields(readBytes(path(e.FileName)));
            if (e.Surname != f.surname || e.FullName != f.surname + u' ' + f.name + u' ' + f.patronymic ||
                e.HomePhone != f.homePhone || e.WorkPhone != f.workPhone)
                return e.FileName + u": "_s + e.FullName;
        }
        return {};
    }
};

QString msg(const char16_t* text)
{
    return QString::fromUtf16(text);
}

const QString kChangedElsewhere = msg(CardTexts::kChangedElsewhere);

// The purchase another till appends: 4 February 2006, Пылесос for 3100, one item.
QByteArray vacuumRecord()
{
    return cp1251Lines({u"4"_s, u" 1 "_s, u"2006"_s, u"Пылесос"_s, u"3100"_s, u" 2 "_s, u"Пылесос"_s, u"V-9"_s});
}

const char kChildArg[] = "--new-buyer";

} // namespace

class TestCardOpenSave : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typedCardIsWrittenExactly();
    void openSampleShowsEveryField();
    void openShortOrOddFile_data();
    void openShortOrOddFile();
    void openDiscardsEdits();
    void vanishedFileKeepsCardAndPurchases();
    void cannotOpen_data();
    void cannotOpen();
    void writeFailures_data();
    void writeFailures();
    void checkCard_data();
    void checkCard();
    void newNameSkipsTakenFiles();
    void newBuyerStartsEmpty();
    void staleRowAfterRebuildIsFoundAgain();
    void unchangedNewCardStillGetsItsRow();
    void twoTillsCreateBuyersAtOnce();
    void purchasesAppendedElsewhereAreKept_data();
    void purchasesAppendedElsewhereAreKept();
    void cardChangedElsewhereIsNotOverwritten_data();
    void cardChangedElsewhereIsNotOverwritten();
    void cardLockedElsewhereIsNotWritten();
    void deletedWhileOpenIsWrittenAgain();
};

void TestCardOpenSave::typedCardIsWrittenExactly()
{
    Env e;
    e.start();
    QVERIFY(e.show());
    typeText(e.box(0), u"Сидоров"_s);
    typeText(e.box(1), u"Пётр"_s);
    typeText(e.box(2), u"Ильич"_s);
    typeText(e.box(3), u"5"_s);
    e.month()->setCurrentIndex(4);
    e.retype(4, u"1980"_s);
    typeText(e.box(5), u"1234567"_s);
    e.save();

    QCOMPARE(e.fake.messages.texts(), QStringList());
    QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
    QCOMPARE(e.file(u"00000001.dat"_s),
             cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"1234567"_s, QString(), u"5"_s, u" 4 "_s, u"1980"_s}));
    QCOMPARE(e.w->CurFile, u"00000001.dat"_s);
    QCOMPARE(e.d.BuyerCount(), 1);
    QCOMPARE(e.w->BuyerRow, 0);
    QCOMPARE(e.d.BuyerIndex.row(0).FullName, u"Сидоров Пётр Ильич"_s);
    QCOMPARE(e.d.BuyerIndex.row(0).HomePhone, u"1234567"_s);
    QVERIFY(!e.w->CardChanged);

    // The second save rewrites the same file and adds no row.
    typeText(e.box(6), u"55"_s);
    e.save();
    QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
    QCOMPARE(e.d.BuyerCount(), 1);
    QCOMPARE(e.d.BuyerIndex.row(0).WorkPhone, u"55"_s);
}

void TestCardOpenSave::openSampleShowsEveryField()
{
    Env e;
    const QByteArray sample = testData(u"window/open_save_petrov.dat"_s);
    QCOMPARE(sample, cp1251Lines(petrovLines()));
    e.put(u"00000003.dat"_s,
          cp1251Lines({u"Андреев"_s, u"Олег"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"1960"_s}));
    e.put(u"00000005.dat"_s, sample);
    e.start();
    QVERIFY(e.show());
    e.box(1)->setFocus();
    const int row = e.d.BuyerIndex.findFile(u"00000005.dat"_s);
    e.w->OpenFile(row);

    QCOMPARE(e.fake.messages.texts(), QStringList());
    const QStringList boxes {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"7"_s, u"1970"_s, u"1234567"_s, QString()};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.box(i)->text(), boxes[i]);
    QCOMPARE(e.month()->currentIndex(), 2);
    QCOMPARE(e.month()->currentText(), u"Марта"_s);
    QCOMPARE(e.listLines(), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));
    QCOMPARE(e.d.Purchases.size(), size_t(2));
    QCOMPARE(e.d.Purchases[0].ListCount(), 4);
    QCOMPARE(e.d.Purchases[0].itemLines(), (QStringList {u"Телевизор"_s, u"A100200"_s, u"Пульт"_s, u"P-17"_s}));
    QCOMPARE(e.d.Purchases[0].Mesac, 5);
    QCOMPARE(e.d.Purchases[1].ListCount(), 0);
    QCOMPARE(e.d.Purchases[1].Summa, u"990"_s);
    QCOMPARE(e.w->PurchaseRow, 2);
    QVERIFY(e.w->NewPurchaseMode);
    QVERIFY(!e.w->CardChanged);
    QVERIFY(!e.w->Loading);
    QCOMPARE(e.w->BuyerRow, row);
    QCOMPARE(e.w->CurFile, u"00000005.dat"_s);
    QCOMPARE(QApplication::focusWidget(), e.box(0));

    // Saved untouched: the same bytes, and the index is left alone.
    const QString indexed = e.d.BuyerIndex.row(row).FullName;
    e.save();
    QCOMPARE(e.file(u"00000005.dat"_s), sample);
    QCOMPARE(e.d.BuyerCount(), 2);
    QCOMPARE(e.d.BuyerIndex.row(row).FullName, indexed);

    // Only the work phone edited: the whole file again with that line changed.
    typeText(e.box(6), u"7654321"_s);
    QVERIFY(e.w->CardChanged);
    e.save();
    QStringList changed = petrovLines();
    changed[4] = u"7654321"_s;
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(changed));
    QCOMPARE(e.d.BuyerIndex.row(row).WorkPhone, u"7654321"_s);
    QCOMPARE(e.d.BuyerIndex.row(row).FileName, u"00000005.dat"_s);
    QVERIFY(!e.w->CardChanged);
}

void TestCardOpenSave::openShortOrOddFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("boxes"); // BzDTxt(0..6)
    QTest::addColumn<int>("month"); // the selection before opening is 9
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("savedAs"); // empty: saved back unchanged

    const QStringList card {u"Орлов"_s, u"Пётр"_s, QString(), u"12"_s, u"1955"_s, u"111"_s, u"222"_s};
    const QStringList cardLines {u"Орлов"_s, u"Пётр"_s, QString(), u"111"_s, u"222"_s, u"12"_s};
    QTest::newRow("eight lines") << cp1251Lines(cardLines + QStringList {u" 11 "_s, u"1955"_s}) << card << 11
                                 << QStringList() << QByteArray();
    QTest::newRow("month 12 keeps the selection")
        << cp1251Lines(cardLines + QStringList {u" 12 "_s, u"1955"_s}) << card << 9 << QStringList()
        << cp1251Lines(cardLines + QStringList {u" 9 "_s, u"1955"_s});
    QTest::newRow("day and year longer than typing allows")
        << cp1251Lines(
               QStringList {u"Орлов"_s, u"Пётр"_s, QString(), u"111"_s, u"222"_s, u"123"_s, u" 4 "_s, u"19550"_s})
        << QStringList {u"Орлов"_s, u"Пётр"_s, QString(), u"123"_s, u"19550"_s, u"111"_s, u"222"_s} << 4
        << QStringList() << QByteArray();
    QTest::newRow("month -1 clears the selection")
        << cp1251Lines(cardLines + QStringList {u"-1 "_s, u"1955"_s}) << card << -1 << QStringList() << QByteArray();
    QTest::newRow("month without blanks")
        << cp1251Lines(cardLines + QStringList {u"3"_s, u"1955"_s}) << card << 3 << QStringList()
        << cp1251Lines(cardLines + QStringList {u" 3 "_s, u"1955"_s});
    QTest::newRow("sum 0150")
        << cp1251Lines(cardLines +
                       QStringList {u" 0 "_s, u"1955"_s, u"1"_s, u" 0 "_s, u"2006"_s, u"Чайник"_s, u"0150"_s, u" 0 "_s})
        << card << 0 << QStringList {u" 1 Чайник"_s}
        << cp1251Lines(cardLines +
                       QStringList {u" 0 "_s, u"1955"_s, u"1"_s, u" 0 "_s, u"2006"_s, u"Чайник"_s, u"150"_s, u" 0 "_s});
    QTest::newRow("three lines, no line end")
        << QByteArray("Ivanov\r\nI\r\nP")
        << QStringList {u"Ivanov"_s, u"I"_s, u"P"_s, QString(), QString(), QString(), QString()} << 9 << QStringList()
        << QByteArray();
    QTest::newRow("one-letter names upper-cased")
        << cp1251Lines({u"я"_s, u"ю"_s, u"э"_s, QString(), QString(), u"1"_s, u" 1 "_s, u"1990"_s})
        << QStringList {u"Я"_s, u"Ю"_s, u"Э"_s, u"1"_s, u"1990"_s, QString(), QString()} << 1 << QStringList()
        << QByteArray();
    QTest::newRow("item count beyond the end")
        << cp1251Lines(cardLines +
                       QStringList {u" 0 "_s, u"1955"_s, u"1"_s, u" 0 "_s, u"2006"_s, u"Чайник"_s, u"150"_s, u" 40 "_s,
                                    u"Чайник"_s})
        << card << 0 << QStringList {u" 1 Чайник"_s} << QByteArray();
}

void TestCardOpenSave::openShortOrOddFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, boxes);
    QFETCH(int, month);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, savedAs);

    Env e;
    e.put(u"00000001.dat"_s, bytes);
    e.start();
    e.month()->setCurrentIndex(9);
    QVERIFY(e.open(u"00000001.dat"_s));
    QCOMPARE(e.fake.messages.texts(), QStringList());
    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.box(i)->text(), boxes[i]);
    QCOMPARE(e.month()->currentIndex(), month);
    QCOMPARE(e.listLines(), lines);
    QCOMPARE(e.w->PurchaseRow, int(lines.size()));
    QVERIFY(!e.d.Purchases.empty());
    QVERIFY(!e.w->CardChanged);
    if (lines.isEmpty()) {
        QCOMPARE(e.d.Purchases.size(), size_t(1));
        QCOMPARE(e.d.Purchases[0], TovarCls());
    }

    if (savedAs.isEmpty())
        return;
    e.save();
    QCOMPARE(e.fake.messages.texts(), QStringList());
    QCOMPARE(e.file(u"00000001.dat"_s), savedAs);
}

void TestCardOpenSave::openDiscardsEdits()
{
    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    typeText(e.box(0), u"ский"_s);
    QVERIFY(e.w->CardChanged);
    QVERIFY(e.open(u"00000005.dat"_s));
    QCOMPARE(e.box(0)->text(), u"Петров"_s);
    QVERIFY(!e.w->CardChanged);
    QCOMPARE(e.list()->count(), 2);
}

void TestCardOpenSave::vanishedFileKeepsCardAndPurchases()
{
    Env e;
    const QByteArray petrov = cp1251Lines(petrovLines());
    e.put(u"00000005.dat"_s, petrov);
    e.put(u"00000006.dat"_s,
          cp1251Lines({u"Ушёл"_s, u"Ян"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"1950"_s}));
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    const int gone = e.d.BuyerIndex.findFile(u"00000006.dat"_s);
    QVERIFY(QFile::remove(e.path(u"00000006.dat"_s)));

    e.w->OpenFile(gone);
    QCOMPARE(e.fake.messages.texts(), QStringList {u"Файл \"00000006.dat\" не найден."_s});
    QCOMPARE(e.d.BuyerCount(), 1);
    QCOMPARE(e.d.BuyerIndex.findFile(u"00000006.dat"_s), -1);
    QCOMPARE(e.box(0)->text(), u"Петров"_s);
    QCOMPARE(e.w->CurFile, u"00000005.dat"_s);
    QCOMPARE(e.listLines(), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));
    QVERIFY(!e.w->CardChanged);

    // The card's own file keeps its purchases when it is saved now.
    e.save();
    QCOMPARE(e.file(u"00000005.dat"_s), petrov);
    QCOMPARE(e.fake.messages.texts().size(), 1);
}

void TestCardOpenSave::cannotOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("buyersAfter");
    QTest::newRow("Baza folder gone") << u"no Baza"_s << 0;
    QTest::newRow("a folder in place of the file") << u"folder"_s << 0;
}

void TestCardOpenSave::cannotOpen()
{
    // Anything but a missing file in its folder is told as "cannot open".
    QFETCH(QString, how);
    QFETCH(int, buyersAfter);
    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    const int row = e.d.BuyerIndex.findFile(u"00000005.dat"_s);
    QVERIFY(QFile::remove(e.path(u"00000005.dat"_s)));
    if (how == u"no Baza"_s)
        QVERIFY(QDir(e.dir.path()).rmdir(u"Baza"_s));
    else
        QVERIFY(QDir(e.dir.path() + u"/Baza"_s).mkdir(u"00000005.dat"_s));

    e.w->OpenFile(row);
    QCOMPARE(e.fake.messages.texts(), QStringList {u"Файл \"00000005.dat\" открыть не возможно."_s});
    QCOMPARE(e.d.BuyerCount(), buyersAfter);
    QVERIFY(e.w->CurFile.isEmpty());
}

void TestCardOpenSave::writeFailures_data()
{
    QTest::addColumn<bool>("opened"); // an opened card, else a new buyer
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");

    QTest::newRow("read-only card") << true << u"chmod 444"_s << u"Файл \"00000005.dat\" защищён от записи."_s;
    QTest::newRow("name taken by a folder") << true << u"folder"_s << u"Файл \"00000005.dat\" защищён от записи."_s;
    QTest::newRow("new buyer, no Baza") << false << u"no Baza"_s << u"Файл \"00000001.dat\" сохранить не возможно."_s;
}

void TestCardOpenSave::writeFailures()
{
    QFETCH(bool, opened);
    QFETCH(QString, how);
    QFETCH(QString, message);

    Env e;
    const QByteArray petrov = cp1251Lines(petrovLines());
    if (opened)
        e.put(u"00000005.dat"_s, petrov);
    e.start();
    if (opened)
        QVERIFY(e.open(u"00000005.dat"_s));
    else
        e.w->FileNewKlient_Click();
    const int rows = e.d.BuyerCount();
    const QString indexed = opened ? e.d.BuyerIndex.row(0).FullName : QString();

    e.retype(0, u"Кузнецов"_s);
    e.retype(1, u"Илья"_s);
    e.retype(3, u"9"_s);
    if (how == u"chmod 444"_s) {
        QVERIFY(QFile::setPermissions(e.path(u"00000005.dat"_s),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (how == u"folder"_s) {
        QVERIFY(QFile::remove(e.path(u"00000005.dat"_s)));
        QVERIFY(QDir(e.baza()).mkdir(u"00000005.dat"_s));
    } else {
        QVERIFY(QDir(e.baza()).removeRecursively());
    }
    const QString before = opened ? e.w->CurFile : QString();
    e.save();

    QCOMPARE(e.fake.messages.texts(), QStringList {message});
    QCOMPARE(e.w->CurFile, before);
    QVERIFY(e.w->CardChanged);
    QCOMPARE(e.d.BuyerCount(), rows);
    if (opened)
        QCOMPARE(e.d.BuyerIndex.row(0).FullName, indexed);
    if (how == u"chmod 444"_s) {
        QCOMPARE(e.file(u"00000005.dat"_s), petrov);
        QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
    }
    QCOMPARE(e.box(0)->text(), u"Кузнецов"_s);
}

void TestCardOpenSave::checkCard_data()
{
    QTest::addColumn<QStringList>("typed"); // surname, first name, day, year
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");

    QTest::newRow("empty card") << QStringList {QString(), QString(), QString(), u"19"_s}
                                << u"Введите фамилию покупателя."_s << 0;
    QTest::newRow("no first name") << QStringList {u"Ли"_s, QString(), u"1"_s, u"1990"_s}
                                   << u"Введите имя покупателя."_s << 1;
    QTest::newRow("no day, no year") << QStringList {u"Ли"_s, u"Ян"_s, QString(), QString()}
                                     << u"Введите день рождения покупателя."_s << 3;
    QTest::newRow("year erased") << QStringList {u"Ли"_s, u"Ян"_s, u"1"_s, QString()}
                                 << u"Введите год рождения покупателя"_s << 4;
    QTest::newRow("blanks and 19 pass") << QStringList {u" "_s, u" "_s, u"1"_s, u"19"_s} << QString() << 0;
}

void TestCardOpenSave::checkCard()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(int, focus);

    Env e;
    e.start();
    QVERIFY(e.show());
    const int boxes[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        e.retype(boxes[i], typed[i]);
    e.box(6)->setFocus();
    e.save();

    if (message.isEmpty()) {
        QCOMPARE(e.fake.messages.texts(), QStringList());
        QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
        return;
    }
    QCOMPARE(e.fake.messages.texts(), QStringList {message});
    QCOMPARE(QApplication::focusWidget(), e.box(focus));
    QCOMPARE(e.cardFiles(), QStringList());
    QVERIFY(e.w->CurFile.isEmpty());
    QCOMPARE(e.d.BuyerCount(), 0);
}

void TestCardOpenSave::newNameSkipsTakenFiles()
{
    Env e;
    for (int i = 1; i <= 5; ++i)
        e.put(CardFile::fileNameFor(i), cp1251Lines({u"Buyer"_s + QString::number(i), u"N"_s}));
    e.start();
    QCOMPARE(e.d.BuyerCount(), 5);
    // A sixth file that the index does not know yet.
    e.put(u"00000006.dat"_s, cp1251Lines({u"Late"_s}));
    e.retype(0, u"Новиков"_s);
    e.retype(1, u"Пётр"_s);
    e.retype(3, u"1"_s);
    e.save();

    QCOMPARE(e.fake.messages.texts(), QStringList());
    QCOMPARE(e.w->CurFile, u"00000007.dat"_s);
    QCOMPARE(e.d.BuyerCount(), 6);
    QCOMPARE(e.w->BuyerRow, 5);
    QCOMPARE(e.d.BuyerIndex.row(5).FileName, u"00000007.dat"_s);
    QCOMPARE(e.d.BuyerIndex.row(5).Surname, u"Новиков"_s);
    QCOMPARE(e.file(u"00000006.dat"_s), cp1251Lines({u"Late"_s}));
    QCOMPARE(e.file(u"00000007.dat"_s),
             cp1251Lines({u"Новиков"_s, u"Пётр"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"19"_s}));
}

void TestCardOpenSave::newBuyerStartsEmpty()
{
    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    QVERIFY(e.show());
    QVERIFY(e.open(u"00000005.dat"_s));
    typeText(e.box(6), u"99"_s);
    e.trigger(u"FileNewKlient"_s);

    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.box(i)->text(), i == 4 ? u"19"_s : QString());
    QCOMPARE(e.month()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), e.box(0));
    QVERIFY(e.w->CurFile.isEmpty());
    QCOMPARE(e.list()->count(), 0);
    QVERIFY(e.d.Purchases.empty());
    QCOMPARE(e.w->PurchaseRow, 0);
    QVERIFY(e.w->CardChanged);

    e.retype(0, u"Новиков"_s);
    e.retype(1, u"Пётр"_s);
    e.retype(3, u"1"_s);
    e.save();
    QCOMPARE(e.fake.messages.texts(), QStringList());
    QCOMPARE(e.w->CurFile, u"00000002.dat"_s);
    QCOMPARE(e.file(u"00000002.dat"_s),
             cp1251Lines({u"Новиков"_s, u"Пётр"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"19"_s}));
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(petrovLines()));
}

void TestCardOpenSave::staleRowAfterRebuildIsFoundAgain()
{
    Env e;
    for (int i = 1; i <= 4; ++i)
        e.put(CardFile::fileNameFor(i),
              cp1251Lines({u"Фам"_s + QString::number(i), u"Имя"_s, QString(), QString::number(i), QString(), u"1"_s,
                           u" 0 "_s, u"1970"_s}));
    e.start();
    // The card listed last is opened; the rebuild below renumbers the rows.
    const QString opened = e.d.BuyerIndex.row(3).FileName;
    e.w->OpenFile(3);
    QCOMPARE(e.w->CurFile, opened);
    const QString gone = e.d.BuyerIndex.row(0).FileName;
    QVERIFY(QFile::remove(e.path(gone)));
    e.put(u"00000009.dat"_s, cp1251Lines({u"Новый"_s, u"Сосед"_s}));
    // A failed open rebuilds the index.
    e.w->OpenFile(0);
    QCOMPARE(e.fake.messages.texts(), QStringList {u"Файл \""_s + gone + u"\" не найден."_s});
    QCOMPARE(e.d.BuyerCount(), 4);
    QCOMPARE(e.w->BuyerRow, e.d.BuyerIndex.findFile(opened));

    e.retype(0, u"Изменён"_s);
    e.save();
    QCOMPARE(e.indexMismatch(), QString());
    QCOMPARE(e.d.BuyerIndex.row(e.d.BuyerIndex.findFile(opened)).Surname, u"Изменён"_s);

    // The panel's reload (F5) renumbers without telling the window.
    QVERIFY(QFile::remove(e.path(u"00000009.dat"_s)));
    e.w->panel()->LoadBaza();
    e.retype(0, u"Ещё раз"_s);
    e.save();
    QCOMPARE(e.d.BuyerCount(), 3);
    QCOMPARE(e.indexMismatch(), QString());
}

void TestCardOpenSave::unchangedNewCardStillGetsItsRow()
{
    Env e;
    e.put(u"00000001.dat"_s,
          cp1251Lines({u"Первый"_s, u"А"_s, QString(), u"1"_s, QString(), u"1"_s, u" 0 "_s, u"1970"_s}));
    e.start();
    QVERIFY(e.open(u"00000001.dat"_s));
    e.w->FileNewKlient_Click();
    e.retype(0, u"Второй"_s);
    e.retype(1, u"Б"_s);
    e.retype(3, u"2"_s);
    e.w->CardChanged = false;
    e.save();
    QCOMPARE(e.w->CurFile, u"00000002.dat"_s);
    QCOMPARE(e.d.BuyerCount(), 2);
    QCOMPARE(e.w->BuyerRow, 1);
    QCOMPARE(e.d.BuyerIndex.row(1).FileName, u"00000002.dat"_s);
    QCOMPARE(e.indexMismatch(), QString());

    e.retype(0, u"Третий"_s);
    e.save();
    QCOMPARE(e.d.BuyerIndex.row(0).Surname, u"Первый"_s);
    QCOMPARE(e.d.BuyerIndex.row(1).Surname, u"Третий"_s);
    QCOMPARE(e.indexMismatch(), QString());
}

// Each till builds its window on the shared folder, types its buyer and waits; all save
// at once on "go", so they probe the same first free name.
void TestCardOpenSave::twoTillsCreateBuyersAtOnce()
{
    Env e;
    e.put(u"00000001.dat"_s, cp1251Lines({u"Старый"_s, u"Я"_s}));
    constexpr int kTills = 4;
    std::vector<std::unique_ptr<QProcess>> tills;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (int i = 0; i < kTills; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kChildArg), e.dir.path(), u"Касса"_s + QString::number(i)});
        tills.push_back(std::move(p));
    }
    for (auto& p : tills) {
        while (!p->canReadLine())
            QVERIFY2(p->waitForReadyRead(60000), "till did not get ready");
        QCOMPARE(p->readLine(), QByteArray("ready\n"));
    }
    // Straight into the pipes: QProcess would otherwise hold the bytes until it waits for
    // that one till, and the tills would save one after another.
    for (auto& p : tills) {
        p->write("go\n");
        QVERIFY(p->waitForBytesWritten(60000));
    }
    for (auto& p : tills) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }

    const QStringList files = e.cardFiles();
    QCOMPARE(files.size(), kTills + 1);
    QSet<QString> names;
    for (const QString& f : files) {
        const CardData data = CardFile::decode(e.file(f));
        names.insert(data.card.surname);
        if (f != u"00000001.dat"_s)
            QCOMPARE(data.card.name, data.card.surname + u"-имя"_s);
    }
    QCOMPARE(names.size(), kTills + 1);
}

void TestCardOpenSave::purchasesAppendedElsewhereAreKept_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("recordedShown");
    QTest::addColumn<bool>("firstWriteRefused");
    QTest::newRow("one record") << 1 << false << false;
    QTest::newRow("two records") << 2 << false << false;
    QTest::newRow("while a recorded purchase is shown") << 1 << true << false;
    QTest::newRow("taken in, then the write refused") << 1 << false << true;
}

void TestCardOpenSave::purchasesAppendedElsewhereAreKept()
{
    QFETCH(int, records);
    QFETCH(bool, recordedShown);
    QFETCH(bool, firstWriteRefused);

    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    if (recordedShown) {
        // Only the mode matters to the save; what the panel shows is the purchase code's.
        e.w->NewPurchaseMode = false;
        e.w->PurchaseRow = 1;
    }

    // Another program appends whole records to the card's file.
    QByteArray added;
    for (int i = 0; i < records; ++i)
        added += vacuumRecord();
    QTemporaryDir scratch;
    QVERIFY(writeBytes(scratch.path() + u"/record"_s, added));
    QProcess other;
    other.start(u"/bin/sh"_s,
                {u"-c"_s, u"cat \"$0\" >> \"$1\""_s, scratch.path() + u"/record"_s, e.path(u"00000005.dat"_s)});
    QVERIFY(other.waitForFinished());
    QCOMPARE(other.exitCode(), 0);

    e.retype(6, u"5"_s);
    const QFileDevice::Permissions permissions = QFile::permissions(e.path(u"00000005.dat"_s));
    if (firstWriteRefused) {
        QVERIFY(QFile::setPermissions(e.path(u"00000005.dat"_s), QFileDevice::ReadOwner));
        e.save();
        QCOMPARE(e.fake.messages.texts(), QStringList {u"Файл \"00000005.dat\" защищён от записи."_s});
        QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(petrovLines()) + added);
        QCOMPARE(e.list()->count(), 2 + records);
        QVERIFY(QFile::setPermissions(e.path(u"00000005.dat"_s), permissions));
        e.fake.messages.clear();
    }
    e.save();
    QCOMPARE(e.fake.messages.texts(), QStringList());
    QStringList expected = petrovLines();
    expected[4] = u"5"_s;
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(expected) + added);
    QCOMPARE(e.list()->count(), 2 + records);
    QCOMPARE(e.list()->item(2)->text(), u" 3 Пылесос"_s);
    QCOMPARE(e.d.purchase(2).itemLines(), (QStringList {u"Пылесос"_s, u"V-9"_s}));
    QCOMPARE(e.w->PurchaseRow, recordedShown ? 1 : 2 + records);

    // The next save does not take them in twice.
    e.retype(6, u"6"_s);
    e.save();
    QCOMPARE(e.list()->count(), 2 + records);
    expected[4] = u"6"_s;
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(expected) + added);
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
}

void TestCardOpenSave::cardChangedElsewhereIsNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("elsewhere");
    QStringList renamed = petrovLines();
    renamed[0] = u"Петровский"_s;
    QTest::newRow("card line changed") << cp1251Lines(renamed);
    QTest::newRow("purchase removed") << cp1251Lines(petrovLines().mid(0, 18));
    QTest::newRow("half a record appended") << cp1251Lines(petrovLines()) + cp1251Lines({u"4"_s, u" 1 "_s, u"2006"_s});
    QTest::newRow("emptied") << QByteArray();
}

void TestCardOpenSave::cardChangedElsewhereIsNotOverwritten()
{
    QFETCH(QByteArray, elsewhere);

    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    e.put(u"00000005.dat"_s, elsewhere);
    e.retype(6, u"5"_s);
    e.save();

    QCOMPARE(e.fake.messages.texts(), QStringList {kChangedElsewhere});
    QCOMPARE(e.file(u"00000005.dat"_s), elsewhere);
    QCOMPARE(e.box(6)->text(), u"5"_s);
    QCOMPARE(e.list()->count(), 2);
    QVERIFY(e.w->CardChanged);
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
}

void TestCardOpenSave::cardLockedElsewhereIsNotWritten()
{
    Env e;
    const QByteArray petrov = cp1251Lines(petrovLines());
    e.put(u"00000005.dat"_s, petrov);
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    e.retype(6, u"5"_s);
    {
        QLockFile other(e.path(u"00000005.dat.lock"_s));
        QVERIFY(other.tryLock(0));
        e.save();
        QCOMPARE(e.fake.messages.texts(), QStringList {msg(CardTexts::kBusyElsewhere)});
        QCOMPARE(e.file(u"00000005.dat"_s), petrov);
    }
    // Once the other till is done, the save goes through and leaves no lock behind.
    e.save();
    QCOMPARE(e.fake.messages.texts().size(), 1);
    QStringList expected = petrovLines();
    expected[4] = u"5"_s;
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(expected));
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
}

void TestCardOpenSave::deletedWhileOpenIsWrittenAgain()
{
    Env e;
    e.put(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    e.start();
    QVERIFY(e.open(u"00000005.dat"_s));
    QVERIFY(QFile::remove(e.path(u"00000005.dat"_s)));
    e.w->panel()->LoadBaza();
    QCOMPARE(e.d.BuyerCount(), 0);
    e.save();
    QCOMPARE(e.fake.messages.texts(), QStringList());
    QCOMPARE(e.file(u"00000005.dat"_s), cp1251Lines(petrovLines()));
    // Its row is back, so the buyer does not vanish from the list.
    QCOMPARE(e.d.BuyerCount(), 1);
    QCOMPARE(e.d.BuyerIndex.row(0).FileName, u"00000005.dat"_s);
    QCOMPARE(e.indexMismatch(), QString());
}

// One till of twoTillsCreateBuyersAtOnce: program folder, surname.
static int newBuyerTill(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    Declare d;
    FakeServices fake;
    frmForma w(d, fake.services(QString::fromLocal8Bit(argv[2])));
    w.LoadTovary();
    const QString surname = QString::fromLocal8Bit(argv[3]);
    w.BzDTxt[0]->setText(surname);
    w.BzDTxt[1]->setText(surname + u"-имя"_s);
    w.BzDTxt[3]->setText(u"1"_s);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    w.FileSave_Click();
    return fake.messages.shown.isEmpty() && !w.CurFile.isEmpty() ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], kChildArg) == 0)
        return newBuyerTill(argc, argv);
    QApplication app(argc, argv);
    TestCardOpenSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_card_open_save.moc"
