/*
 * Tests opening and saving buyer cards through the real window, down to the bytes of the card
 * files. A test usually puts files into an Env, starts the window, opens or types a card, saves,
 * and then compares the files, the rows of the buyer index and the messages shown to the clerk.
 * Files put before start() are in the index; files changed later stand for another till's work and
 * are unknown to the window until it reads them. The program also plays a second part: started
 * with kChildArg it is a single till that twoTillsCreateBuyersAtOnce runs as a separate process.
 */
#include "card_format.h"
#include "main_window.h"
#include "window_fixture.h"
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
#include <QTest>
#include <iostream>
#include <memory>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList petrovLines()
{
    return {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s,   QString(), u"7"_s,    u" 2 "_s,       u"1970"_s,
            u"15"_s,     u" 5 "_s,  u"2005"_s,      u"Телевизор"_s, u"2500"_s, u" 4 "_s,  u"Телевизор"_s, u"A100200"_s,
            u"Пульт"_s,  u"P-17"_s, u"3"_s,         u" 0 "_s,       u"2006"_s, u"Утюг"_s, u"990"_s,       u" 0 "_s};
}

// The window fixture with shortcuts for this test. Card boxes are numbered in the order on screen,
// not in the file: 0 surname, 1 name, 2 patronymic, 3 day, 4 year, 5 home phone, 6 work phone.
struct Env : WindowFixture
{
    QString baza() const { return path(u"Baza/"_s); }
    // Takes a box number and hides the base method, which therefore has to be called by its
    // qualified name.
    void retype(int i, const QString& text) const { WindowFixture::retype(cardBox(i), text); }
    QStringList listLines() const { return lines(purchaseList()); }
    // F5 in the buyer list rebuilds the index behind the window's back.
    void reloadList() const
    {
        trigger(u"FileList"_s);
        QTest::keyClick(buyerList(), Qt::Key_F5);
        QTest::keyClick(buyerList(), Qt::Key_Escape);
    }
    // Every index row shows what its own file holds.
    QString indexMismatch() const
    {
        // Returns the first row that differs from its file, as file name and full name, or an
        // empty string when the rows agree. The full name is joined with blanks even when the
        // patronymic is empty, so such a name ends in a blank.
        const Shop& d = shop();
        for (int r = 0; r < d.buyerCount(); ++r) {
            const BuyerEntry& e = d.buyers.row(r);
            const IndexFields f = CardFile::decodeIndexFields(card(e.fileName));
            if (e.surname != f.surname || e.fullName != f.surname + u' ' + f.name + u' ' + f.patronymic ||
                e.homePhone != f.homePhone || e.workPhone != f.workPhone)
                return e.fileName + u": "_s + e.fullName;
        }
        return {};
    }
};

const QString kChangedElsewhere = msg(CardTexts::kChangedElsewhere);

// The purchase another till appends: 4 February 2006, Пылесос for 3100, one item.
QByteArray vacuumRecord()
{
    // The sixth line counts the item lines after it, so the record is whole: 6 + 2 = 8 lines. Keep
    // the count in step when items are added here.
    return cp1251Lines({u"4"_s, u" 1 "_s, u"2006"_s, u"Пылесос"_s, u"3100"_s, u" 2 "_s, u"Пылесос"_s, u"V-9"_s});
}

// main() looks for this before Qt Test sees the arguments, as Qt Test does not know it.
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
    void newCardAfterAnOpenedOneGetsItsOwnRow();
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
    QVERIFY(e.start());
    // typeText adds to what a box holds, which is enough for the empty boxes. The year box starts
    // with 19, so it is retyped whole below.
    typeText(e.cardBox(0), u"Сидоров"_s);
    typeText(e.cardBox(1), u"Пётр"_s);
    typeText(e.cardBox(2), u"Ильич"_s);
    typeText(e.cardBox(3), u"5"_s);
    e.birthMonth()->setCurrentIndex(4);
    e.retype(4, u"1980"_s);
    typeText(e.cardBox(5), u"1234567"_s);
    e.save();

    QCOMPARE(e.messages().texts(), QStringList());
    QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
    // The phone was typed after the day and year but stands before them in the file. The month is
    // the index in the list with a blank on either side, and the work phone left empty still takes
    // a line.
    QCOMPARE(e.card(u"00000001.dat"_s),
             cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"1234567"_s, QString(), u"5"_s, u" 4 "_s, u"1980"_s}));
    QCOMPARE(e.shop().buyerCount(), 1);
    QCOMPARE(e.shop().buyers.row(0).fullName, u"Сидоров Пётр Ильич"_s);
    QCOMPARE(e.shop().buyers.row(0).homePhone, u"1234567"_s);
    QCOMPARE(e.buyerLines(), QStringList {u" 1 Сидоров Пётр Ильич"_s});

    // The second save rewrites the same file and adds no row.
    typeText(e.cardBox(6), u"55"_s);
    e.save();
    QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
    QCOMPARE(e.shop().buyerCount(), 1);
    QCOMPARE(e.shop().buyers.row(0).workPhone, u"55"_s);
    QCOMPARE(e.card(u"00000001.dat"_s),
             cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"1234567"_s, u"55"_s, u"5"_s, u" 4 "_s, u"1980"_s}));
}

void TestCardOpenSave::openSampleShowsEveryField()
{
    Env e;
    // The sample file and petrovLines() have to stay the same, since other tests use the lines in
    // place of the file.
    const QByteArray sample = testData(u"window/open_save_petrov.dat"_s);
    QCOMPARE(sample, cp1251Lines(petrovLines()));
    // A second buyer, so that taking the wrong row or file would show.
    e.putCard(u"00000003.dat"_s,
              cp1251Lines({u"Андреев"_s, u"Олег"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"1960"_s}));
    e.putCard(u"00000005.dat"_s, sample);
    QVERIFY(e.start());
    // Puts the focus elsewhere first, so the check below proves that opening a card moves it to
    // the surname.
    e.cardBox(1)->setFocus();
    const int row = e.shop().buyers.findFile(u"00000005.dat"_s);
    QVERIFY(e.openRow(row));

    QCOMPARE(e.messages().texts(), QStringList());
    const QStringList boxes {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"7"_s, u"1970"_s, u"1234567"_s, QString()};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.cardBox(i)->text(), boxes[i]);
    // The list of months counts from 0, so the 2 in the file selects March.
    QCOMPARE(e.birthMonth()->currentIndex(), 2);
    QCOMPARE(e.birthMonth()->currentText(), u"Марта"_s);
    QCOMPARE(e.listLines(), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));
    QCOMPARE(e.draft().purchases().size(), size_t(2));
    // Counts lines, not items: two items of a name and a serial number each.
    QCOMPARE(e.draft().purchases()[0].itemLineCount(), 4);
    QCOMPARE(e.draft().purchases()[0].itemLines(), (QStringList {u"Телевизор"_s, u"A100200"_s, u"Пульт"_s, u"P-17"_s}));
    QCOMPARE(e.draft().purchases()[0].month, 5);
    QCOMPARE(e.draft().purchases()[1].itemLineCount(), 0);
    QCOMPARE(e.draft().purchases()[1].sum, u"990"_s);
    // Opening a card leads to the panel for a new purchase, not to one of the recorded ones.
    QVERIFY(e.newPurchaseShown());
    QVERIFY(!e.backButton()->isVisible());
    QCOMPARE(QApplication::focusWidget(), e.cardBox(0));

    // Saved untouched: the same bytes, and the index is left alone.
    const QString indexed = e.shop().buyers.row(row).fullName;
    e.save();
    QCOMPARE(e.card(u"00000005.dat"_s), sample);
    QCOMPARE(e.shop().buyerCount(), 2);
    QCOMPARE(e.shop().buyers.row(row).fullName, indexed);

    // Only the work phone edited: the whole file again with that line changed.
    typeText(e.cardBox(6), u"7654321"_s);
    e.save();
    QStringList changed = petrovLines();
    changed[4] = u"7654321"_s;
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(changed));
    QCOMPARE(e.shop().buyers.row(row).workPhone, u"7654321"_s);
    QCOMPARE(e.shop().buyers.row(row).fileName, u"00000005.dat"_s);
    // The save went into the file that was opened and made no other.
    QCOMPARE(e.cardFiles(), (QStringList {u"00000003.dat"_s, u"00000005.dat"_s}));
}

void TestCardOpenSave::openShortOrOddFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("boxes"); // BzDTxt(0..6)
    QTest::addColumn<int>("month"); // the selection before opening is 9
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("savedAs"); // empty: saved back unchanged

    // The same person twice: card in the order of the boxes, cardLines in the order of the file.
    // cardLines stops before the month, which the rows add together with the year and any
    // purchases.
    const QStringList card {u"Орлов"_s, u"Пётр"_s, QString(), u"12"_s, u"1955"_s, u"111"_s, u"222"_s};
    const QStringList cardLines {u"Орлов"_s, u"Пётр"_s, QString(), u"111"_s, u"222"_s, u"12"_s};
    QTest::newRow("eight lines") << cp1251Lines(cardLines + QStringList {u" 11 "_s, u"1955"_s}) << card << 11
                                 << QStringList() << QByteArray();
    // The list has entries 0 to 11, so 12 selects nothing new. The 9 chosen before opening stays
    // and is what the save writes.
    QTest::newRow("month 12 keeps the selection")
        << cp1251Lines(cardLines + QStringList {u" 12 "_s, u"1955"_s}) << card << 9 << QStringList()
        << cp1251Lines(cardLines + QStringList {u" 9 "_s, u"1955"_s});
    // The limits on typing do not cut what comes from a file: three digits of day and five of year
    // are shown whole.
    QTest::newRow("day and year longer than typing allows")
        << cp1251Lines(
               QStringList {u"Орлов"_s, u"Пётр"_s, QString(), u"111"_s, u"222"_s, u"123"_s, u" 4 "_s, u"19550"_s})
        << QStringList {u"Орлов"_s, u"Пётр"_s, QString(), u"123"_s, u"19550"_s, u"111"_s, u"222"_s} << 4
        << QStringList() << QByteArray();
    // An index of -1 is a combo box with nothing selected, unlike 12, which leaves the old
    // selection.
    QTest::newRow("month -1 clears the selection")
        << cp1251Lines(cardLines + QStringList {u"-1 "_s, u"1955"_s}) << card << -1 << QStringList() << QByteArray();
    // The bare number is read as well, but a save writes it with its blanks again.
    QTest::newRow("month without blanks")
        << cp1251Lines(cardLines + QStringList {u"3"_s, u"1955"_s}) << card << 3 << QStringList()
        << cp1251Lines(cardLines + QStringList {u" 3 "_s, u"1955"_s});
    // The sum is written back as a number, so the leading zero goes: 0150 becomes 150.
    QTest::newRow("sum 0150")
        << cp1251Lines(cardLines +
                       QStringList {u" 0 "_s, u"1955"_s, u"1"_s, u" 0 "_s, u"2006"_s, u"Чайник"_s, u"0150"_s, u" 0 "_s})
        << card << 0 << QStringList {u" 1 Чайник"_s}
        << cp1251Lines(cardLines +
                       QStringList {u" 0 "_s, u"1955"_s, u"1"_s, u" 0 "_s, u"2006"_s, u"Чайник"_s, u"150"_s, u" 0 "_s});
    // The lines that the file does not have leave their boxes empty, and with no month line the
    // selection stays at 9.
    QTest::newRow("three lines, no line end")
        << QByteArray("Ivanov\r\nI\r\nP")
        << QStringList {u"Ivanov"_s, u"I"_s, u"P"_s, QString(), QString(), QString(), QString()} << 9 << QStringList()
        << QByteArray();
    QTest::newRow("one-letter names upper-cased")
        << cp1251Lines({u"я"_s, u"ю"_s, u"э"_s, QString(), QString(), u"1"_s, u" 1 "_s, u"1990"_s})
        << QStringList {u"Я"_s, u"Ю"_s, u"Э"_s, u"1"_s, u"1990"_s, QString(), QString()} << 1 << QStringList()
        << QByteArray();
    // The count promises 40 lines where one is left. The purchase is still listed, and opening
    // shows no message.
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
    e.putCard(u"00000001.dat"_s, bytes);
    QVERIFY(e.start());
    // A value that no row has in its file, so a month that was read can be told from a selection
    // left alone.
    e.birthMonth()->setCurrentIndex(9);
    QVERIFY(e.openCard(u"00000001.dat"_s));
    QCOMPARE(e.messages().texts(), QStringList());
    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.cardBox(i)->text(), boxes[i]);
    QCOMPARE(e.birthMonth()->currentIndex(), month);
    QCOMPARE(e.listLines(), lines);
    QVERIFY(e.newPurchaseShown());
    // One purchase for each line, and none for a card without purchases.
    QCOMPARE(e.draft().purchaseCount(), static_cast<int>(lines.size()));

    if (savedAs.isEmpty())
        return;
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    QCOMPARE(e.card(u"00000001.dat"_s), savedAs);
}

void TestCardOpenSave::openDiscardsEdits()
{
    Env e;
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    // Added at the end of the surname, so Петров becomes Петровский and the card has an edit to
    // lose.
    typeText(e.cardBox(0), u"ский"_s);
    QCOMPARE(e.cardBox(0)->text(), u"Петровский"_s);
    // Asked first; No drops the edit.
    e.messages().setNextAnswer(Answer::No);
    QVERIFY(e.openCard(u"00000005.dat"_s));
    // The question names the buyer as typed in the boxes, not as stored in the file.
    QCOMPARE(e.messages().texts(), QStringList {u"Сохранить изменения в карточке Петровский Иван Сергеевич?"_s});
    e.messages().clear();
    QCOMPARE(e.cardBox(0)->text(), u"Петров"_s);
    QCOMPARE(e.purchaseList()->count(), 2);
    // Nothing of the edit is left to save.
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(petrovLines()));
    QCOMPARE(e.buyerLines(), QStringList {u" 1 Петров Иван Сергеевич"_s});
}

void TestCardOpenSave::vanishedFileKeepsCardAndPurchases()
{
    Env e;
    const QByteArray petrov = cp1251Lines(petrovLines());
    e.putCard(u"00000005.dat"_s, petrov);
    e.putCard(u"00000006.dat"_s,
              cp1251Lines({u"Ушёл"_s, u"Ян"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"1950"_s}));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    // The row is looked up while the file still exists, because the failed open below drops it
    // from the index.
    const int gone = e.shop().buyers.findFile(u"00000006.dat"_s);
    QVERIFY(QFile::remove(e.cardPath(u"00000006.dat"_s)));

    // True here does not mean that the card was opened; the failure shows in the message.
    QVERIFY(e.openRow(gone));
    QCOMPARE(e.messages().texts(), QStringList {u"Файл \"00000006.dat\" не найден."_s});
    // The failed open has rebuilt the index, and the buyer without a file is gone from it.
    QCOMPARE(e.shop().buyerCount(), 1);
    QCOMPARE(e.shop().buyers.findFile(u"00000006.dat"_s), -1);
    // The card opened before stays on screen with its purchases, and it is still the one that a
    // save writes.
    QCOMPARE(e.cardBox(0)->text(), u"Петров"_s);
    QCOMPARE(e.listLines(), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));

    // The card's own file keeps its purchases when it is saved now.
    typeText(e.cardBox(6), u"5"_s);
    e.save();
    QStringList expected = petrovLines();
    expected[4] = u"5"_s;
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(expected));
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
    // Still the one message about the lost file: the save added none.
    QCOMPARE(e.messages().texts().size(), 1);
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
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    // The index is built while the file is still there, so the row exists when its file is taken
    // away.
    QVERIFY(e.start());
    const int row = e.shop().buyers.findFile(u"00000005.dat"_s);
    QVERIFY(QFile::remove(e.cardPath(u"00000005.dat"_s)));
    // rmdir removes empty folders only, which is why the card file is deleted first.
    if (how == u"no Baza"_s)
        QVERIFY(QDir(e.programDir()).rmdir(u"Baza"_s));
    else
        QVERIFY(QDir(e.programDir() + u"/Baza"_s).mkdir(u"00000005.dat"_s));

    QVERIFY(e.openRow(row));
    QCOMPARE(e.messages().texts(), QStringList {u"Файл \"00000005.dat\" открыть не возможно."_s});
    // The index is rebuilt after this failure too: neither a folder gone nor a folder named like a
    // card gives a row.
    QCOMPARE(e.shop().buyerCount(), buyersAfter);
    QVERIFY(e.cardBox(0)->text().isEmpty());

    // No card is open: a save writes a new file, not the one that could not be opened.
    if (how == u"no Baza"_s)
        QVERIFY(QDir(e.programDir()).mkdir(u"Baza"_s));
    else
        QVERIFY(QDir(e.baza()).rmdir(u"00000005.dat"_s));
    // The obstacle is out of the way now, so the old name could be written again. The new file
    // shows that the window did not keep 00000005.dat as the name of its card.
    e.retype(0, u"Ли"_s);
    e.retype(1, u"Ян"_s);
    e.retype(3, u"1"_s);
    e.save();
    QCOMPARE(e.messages().texts().size(), 1);
    QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
}

void TestCardOpenSave::writeFailures_data()
{
    QTest::addColumn<bool>("opened"); // an opened card, else a new buyer
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");

    QTest::newRow("read-only card") << true << u"chmod 444"_s << u"Файл \"00000005.dat\" защищён от записи."_s;
    // A folder under the card's name is told in the same words as a write-protected file.
    QTest::newRow("name taken by a folder") << true << u"folder"_s << u"Файл \"00000005.dat\" защищён от записи."_s;
    // A new buyer has no file yet, so the message names the one that the save was about to make.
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
        e.putCard(u"00000005.dat"_s, petrov);
    QVERIFY(e.start());
    if (opened)
        QVERIFY(e.openCard(u"00000005.dat"_s));
    else
        e.newBuyer();
    // Remembered before the edits: a failed save must leave the number of rows and the listed name
    // as they were.
    const int rows = e.shop().buyerCount();
    const QString indexed = opened ? e.shop().buyers.row(0).fullName : QString();

    e.retype(0, u"Кузнецов"_s);
    e.retype(1, u"Илья"_s);
    e.retype(3, u"9"_s);
    if (how == u"chmod 444"_s) {
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000005.dat"_s),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (how == u"folder"_s) {
        // The file has to go first, as a folder cannot be made under a name in use.
        QVERIFY(QFile::remove(e.cardPath(u"00000005.dat"_s)));
        QVERIFY(QDir(e.baza()).mkdir(u"00000005.dat"_s));
    } else {
        QVERIFY(QDir(e.baza()).removeRecursively());
    }
    e.save();

    QCOMPARE(e.messages().texts(), QStringList {message});
    QCOMPARE(e.shop().buyerCount(), rows);
    if (opened)
        QCOMPARE(e.shop().buyers.row(0).fullName, indexed);
    // In the other two cases there is no file left to compare with: a folder has its name, or the
    // whole Baza folder is gone.
    if (how == u"chmod 444"_s) {
        QCOMPARE(e.card(u"00000005.dat"_s), petrov);
        QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
    }
    // What was typed stays in the boxes, so the clerk can try again without typing it a second
    // time.
    QCOMPARE(e.cardBox(0)->text(), u"Кузнецов"_s);

    // Once the cause is mended, saving again writes the same file and lists the buyer
    // with what was typed.
    if (how == u"chmod 444"_s)
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000005.dat"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    else if (how == u"folder"_s)
        QVERIFY(QDir(e.baza()).rmdir(u"00000005.dat"_s));
    else
        QVERIFY(QDir(e.programDir()).mkdir(u"Baza"_s));
    e.messages().clear();
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    // The name is the one that the failed save tried, so the failure did not use up a number.
    const QString written = opened ? u"00000005.dat"_s : u"00000001.dat"_s;
    QCOMPARE(e.cardFiles(), QStringList {written});
    QCOMPARE(CardFile::decode(e.card(written)).card.surname, u"Кузнецов"_s);
    QVERIFY2(e.buyerLines().first().startsWith(u" 1 Кузнецов Илья"_s), qPrintable(e.buyerLines().first()));
}

void TestCardOpenSave::checkCard_data()
{
    // An empty message in a row means that the save goes through; focus is then not looked at.
    QTest::addColumn<QStringList>("typed"); // surname, first name, day, year
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");

    QTest::newRow("empty card") << QStringList {QString(), QString(), QString(), u"19"_s}
                                << u"Введите фамилию покупателя."_s << 0;
    QTest::newRow("no first name") << QStringList {u"Ли"_s, QString(), u"1"_s, u"1990"_s}
                                   << u"Введите имя покупателя."_s << 1;
    // Two boxes are empty but one message comes: the day, box 3, is checked before the year, box
    // 4.
    QTest::newRow("no day, no year") << QStringList {u"Ли"_s, u"Ян"_s, QString(), QString()}
                                     << u"Введите день рождения покупателя."_s << 3;
    QTest::newRow("year erased") << QStringList {u"Ли"_s, u"Ян"_s, u"1"_s, QString()}
                                 << u"Введите год рождения покупателя"_s << 4;
    // The check is for empty text, not for sense: a blank passes as a name, and so does the 19
    // that the year box starts with.
    QTest::newRow("blanks and 19 pass") << QStringList {u" "_s, u" "_s, u"1"_s, u"19"_s} << QString() << 0;
}

void TestCardOpenSave::checkCard()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(int, focus);

    Env e;
    QVERIFY(e.start());
    // The boxes that have to be filled in. Patronymic and phones are not among them, so the number
    // of a box and its place in typed differ: typed[2] goes to box 3.
    const int boxes[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        e.retype(boxes[i], typed[i]);
    // Starts from a box that no row expects, so the focus checked below was moved by the save.
    e.cardBox(6)->setFocus();
    e.save();

    if (message.isEmpty()) {
        QCOMPARE(e.messages().texts(), QStringList());
        QCOMPARE(e.cardFiles(), QStringList {u"00000001.dat"_s});
        return;
    }
    QCOMPARE(e.messages().texts(), QStringList {message});
    QCOMPARE(QApplication::focusWidget(), e.cardBox(focus));
    // A refused card leaves neither a file nor a row.
    QCOMPARE(e.cardFiles(), QStringList());
    QCOMPARE(e.shop().buyerCount(), 0);
}

void TestCardOpenSave::newNameSkipsTakenFiles()
{
    Env e;
    // Two lines are enough for a file to be listed as a buyer.
    for (int i = 1; i <= 5; ++i)
        e.putCard(CardFile::fileNameFor(i), cp1251Lines({u"Buyer"_s + QString::number(i), u"N"_s}));
    QVERIFY(e.start());
    QCOMPARE(e.shop().buyerCount(), 5);
    // A sixth file that the index does not know yet.
    e.putCard(u"00000006.dat"_s, cp1251Lines({u"Late"_s}));
    e.retype(0, u"Новиков"_s);
    e.retype(1, u"Пётр"_s);
    e.retype(3, u"1"_s);
    e.save();

    QCOMPARE(e.messages().texts(), QStringList());
    // With five buyers listed the next name would be 00000006.dat. That file exists although the
    // index does not know it, so the save moves on to 7.
    QCOMPARE(e.cardFiles().last(), u"00000007.dat"_s);
    // The save adds its own row and does not read the folder again: 5 + 1 = 6, with the late file
    // still not listed.
    QCOMPARE(e.shop().buyerCount(), 6);
    QCOMPARE(e.shop().buyers.row(5).fileName, u"00000007.dat"_s);
    QCOMPARE(e.shop().buyers.row(5).surname, u"Новиков"_s);
    QCOMPARE(e.card(u"00000006.dat"_s), cp1251Lines({u"Late"_s}));
    // The boxes that were not touched give the values of a new card: month 0, year 19 and empty
    // lines for patronymic and phones.
    QCOMPARE(e.card(u"00000007.dat"_s),
             cp1251Lines({u"Новиков"_s, u"Пётр"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"19"_s}));
}

void TestCardOpenSave::newBuyerStartsEmpty()
{
    Env e;
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    typeText(e.cardBox(6), u"99"_s);
    e.trigger(u"FileNewKlient"_s);

    // The year alone is not empty: a new card begins with the 19 of the century.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(e.cardBox(i)->text(), i == 4 ? u"19"_s : QString());
    QCOMPARE(e.birthMonth()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), e.cardBox(0));
    QCOMPARE(e.purchaseList()->count(), 0);
    QVERIFY(e.draft().purchases().empty());
    QVERIFY(e.newPurchaseShown());

    e.retype(0, u"Новиков"_s);
    e.retype(1, u"Пётр"_s);
    e.retype(3, u"1"_s);
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    // One buyer was listed, so the new file is number 2, although the existing one is number 5.
    // The number does not follow the highest name.
    QCOMPARE(e.cardFiles(), (QStringList {u"00000002.dat"_s, u"00000005.dat"_s}));
    QCOMPARE(e.card(u"00000002.dat"_s),
             cp1251Lines({u"Новиков"_s, u"Пётр"_s, QString(), QString(), QString(), u"1"_s, u" 0 "_s, u"19"_s}));
    // The 99 typed before the new buyer was started has not reached the old card, whose work phone
    // line is still empty.
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(petrovLines()));
}

void TestCardOpenSave::staleRowAfterRebuildIsFoundAgain()
{
    Env e;
    // Number i serves as surname, file name and phone, so a row mixed up with another one would
    // show in indexMismatch().
    for (int i = 1; i <= 4; ++i)
        e.putCard(CardFile::fileNameFor(i),
                  cp1251Lines({u"Фам"_s + QString::number(i), u"Имя"_s, QString(), QString::number(i), QString(),
                               u"1"_s, u" 0 "_s, u"1970"_s}));
    QVERIFY(e.start());
    // The card listed last is opened; the rebuild below renumbers the rows.
    const QString opened = e.shop().buyers.row(3).fileName;
    QVERIFY(e.openRow(3));
    QCOMPARE(e.cardBox(0)->text(), e.shop().buyers.row(3).surname);
    // Deleting the file of the first row moves up the rows after it, the opened card's among them.
    const QString gone = e.shop().buyers.row(0).fileName;
    QVERIFY(QFile::remove(e.cardPath(gone)));
    e.putCard(u"00000009.dat"_s, cp1251Lines({u"Новый"_s, u"Сосед"_s}));
    // A failed open rebuilds the index.
    QVERIFY(e.openRow(0));
    QCOMPARE(e.messages().texts(), QStringList {u"Файл \""_s + gone + u"\" не найден."_s});
    // One buyer gone and one new: 4 - 1 + 1. The equal count would hide a wrong row, so the rows
    // are compared with their files below.
    QCOMPARE(e.shop().buyerCount(), 4);

    // The save finds the card's row again: that row shows the change, no other.
    e.retype(0, u"Изменён"_s);
    e.save();
    QCOMPARE(e.indexMismatch(), QString());
    // The row is looked up by file name, the one thing about the card that the rebuild does not
    // change.
    QCOMPARE(e.shop().buyers.row(e.shop().buyers.findFile(opened)).surname, u"Изменён"_s);

    // The panel's reload (F5) renumbers without telling the window.
    QVERIFY(QFile::remove(e.cardPath(u"00000009.dat"_s)));
    e.reloadList();
    e.retype(0, u"Ещё раз"_s);
    e.save();
    // The file put in for the neighbour is deleted again, which leaves the three older cards.
    QCOMPARE(e.shop().buyerCount(), 3);
    QCOMPARE(e.indexMismatch(), QString());
}

void TestCardOpenSave::newCardAfterAnOpenedOneGetsItsOwnRow()
{
    Env e;
    e.putCard(u"00000001.dat"_s,
              cp1251Lines({u"Первый"_s, u"А"_s, QString(), u"1"_s, QString(), u"1"_s, u" 0 "_s, u"1970"_s}));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000001.dat"_s));
    // From here on the row of the opened card must not be used: a save that still held it would
    // put Второй over Первый.
    e.newBuyer();
    e.retype(0, u"Второй"_s);
    e.retype(1, u"Б"_s);
    e.retype(3, u"2"_s);
    e.save();
    QCOMPARE(e.cardFiles(), (QStringList {u"00000001.dat"_s, u"00000002.dat"_s}));
    QCOMPARE(e.shop().buyerCount(), 2);
    // The new buyer is appended after the existing row.
    QCOMPARE(e.shop().buyers.row(1).fileName, u"00000002.dat"_s);
    QCOMPARE(e.indexMismatch(), QString());

    // A second save of the same new card has to find row 1 again and neither change row 0 nor add
    // a third.
    e.retype(0, u"Третий"_s);
    e.save();
    QCOMPARE(e.shop().buyers.row(0).surname, u"Первый"_s);
    QCOMPARE(e.shop().buyers.row(1).surname, u"Третий"_s);
    QCOMPARE(e.indexMismatch(), QString());
}

// Each till builds its window on the shared folder, types its buyer and waits; all save
// at once on "go", so they probe the same first free name.
void TestCardOpenSave::twoTillsCreateBuyersAtOnce()
{
    Env e;
    e.putCard(u"00000001.dat"_s, cp1251Lines({u"Старый"_s, u"Я"_s}));
    constexpr int kTills = 4;
    std::vector<std::unique_ptr<QProcess>> tills;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The children draw into memory, so they need no screen and cannot take the focus from
    // anything.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    for (int i = 0; i < kTills; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Errors of a till appear in the output of the test, while its standard output stays in
        // the pipe for the ready line.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program again; main() sends it to newBuyerTill() because of the first
        // argument. The surnames Касса0 to Касса3 tell the tills apart in the files.
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kChildArg), e.programDir(), u"Касса"_s + QString::number(i)});
        tills.push_back(std::move(p));
    }
    for (auto& p : tills) {
        // A read may bring part of a line, so the loop waits until a whole one is there. No till
        // gets its go before the last of them has built its window and typed its buyer.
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
        // A till ends with 0 when its save showed no message.
        QCOMPARE(p->exitCode(), 0);
    }

    const QStringList files = e.cardFiles();
    // One file for each till and the one put there first. Had two tills taken the same name, one
    // would have written over the other and a file would be lacking.
    QCOMPARE(files.size(), kTills + 1);
    QSet<QString> names;
    for (const QString& f : files) {
        const CardData data = CardFile::decode(e.card(f));
        names.insert(data.card.surname);
        // Each till derives the first name from its surname, so a file with lines of two tills
        // would not match. The first card was not written by a till and has no such name.
        if (f != u"00000001.dat"_s)
            QCOMPARE(data.card.name, data.card.surname + u"-имя"_s);
    }
    // A set keeps equal surnames once, so five different buyers must have come through.
    QCOMPARE(names.size(), kTills + 1);
}

void TestCardOpenSave::purchasesAppendedElsewhereAreKept_data()
{
    // records is how many purchases the other program appends. recordedShown has Утюг on the panel
    // during the save, and firstWriteRefused makes the first save fail on a read-only file.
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
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    if (recordedShown)
        e.showPurchase(1);

    // Whole records appended to the card's file behind the program's back, as another
    // program would.
    QByteArray added;
    for (int i = 0; i < records; ++i)
        added += vacuumRecord();
    {
        // In a block of its own, so the file is closed and its bytes are written out before the
        // window saves.
        QFile other(e.cardPath(u"00000005.dat"_s));
        QVERIFY(other.open(QIODevice::Append));
        QCOMPARE(other.write(added), added.size());
    }

    e.retype(6, u"5"_s);
    // Kept so that the same rights can be put back after the refused write.
    const QFileDevice::Permissions permissions = QFile::permissions(e.cardPath(u"00000005.dat"_s));
    if (firstWriteRefused) {
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000005.dat"_s), QFileDevice::ReadOwner));
        e.save();
        QCOMPARE(e.messages().texts(), QStringList {u"Файл \"00000005.dat\" защищён от записи."_s});
        // The refused save has not changed the file, yet the list already shows the appended
        // purchases. The save after it must therefore know that they are taken in, or it would add
        // them again.
        QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(petrovLines()) + added);
        QCOMPARE(e.purchaseList()->count(), 2 + records);
        QVERIFY(QFile::setPermissions(e.cardPath(u"00000005.dat"_s), permissions));
        e.messages().clear();
    }
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    QStringList expected = petrovLines();
    expected[4] = u"5"_s;
    // The edited card with its own purchases comes first and the appended records follow byte for
    // byte.
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(expected) + added);
    QCOMPARE(e.purchaseList()->count(), 2 + records);
    // Appended purchases go to the end of the list: two were there, so the first new one is number
    // 3.
    QCOMPARE(e.purchaseList()->item(2)->text(), u" 3 Пылесос"_s);
    QCOMPARE(e.draft().purchase(2).itemLines(), (QStringList {u"Пылесос"_s, u"V-9"_s}));

    // The next save does not take them in twice.
    e.retype(6, u"6"_s);
    e.save();
    QCOMPARE(e.purchaseList()->count(), 2 + records);
    expected[4] = u"6"_s;
    // The records are there once, although the card has been written again since they were taken
    // in.
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(expected) + added);
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});

    if (!recordedShown) {
        QVERIFY(e.newPurchaseShown());
        return;
    }
    // The purchase shown is still Утюг: OK stores into it, not into a taken-in one.
    QVERIFY(!e.newPurchaseShown());
    QCOMPARE(e.goodsBox()->currentText(), u"Утюг"_s);
    // Box 5 of the purchase panel is the sum, as the 1000 read back from the file below shows.
    e.purchaseBox(5)->setText(u"1000"_s);
    e.clickOk();
    QCOMPARE(e.messages().texts(), QStringList());
    // Read from the disk, since OK stores the purchase in the file without a further save. The new
    // sum must be in purchase 1, with Пылесос in purchase 2 untouched.
    const std::vector<Purchase> onDisk = CardFile::decode(e.card(u"00000005.dat"_s)).purchases;
    QCOMPARE(onDisk.size(), size_t(2 + records));
    QCOMPARE(onDisk[1].goods, u"Утюг"_s);
    QCOMPARE(onDisk[1].sum, u"1000"_s);
    QCOMPARE(onDisk[2].goods, u"Пылесос"_s);
    QCOMPARE(onDisk[2].sum, u"3100"_s);
}

void TestCardOpenSave::cardChangedElsewhereIsNotOverwritten_data()
{
    // What another program leaves in the file while the card is open. Unlike whole records added
    // at the end, these changes cannot be joined with the edit, so the save is refused.
    QTest::addColumn<QByteArray>("elsewhere");
    QStringList renamed = petrovLines();
    renamed[0] = u"Петровский"_s;
    QTest::newRow("card line changed") << cp1251Lines(renamed);
    QTest::newRow("purchase removed") << cp1251Lines(petrovLines().mid(0, 18));
    // Three lines of the six that a purchase needs, so this is no whole record to take in.
    QTest::newRow("half a record appended") << cp1251Lines(petrovLines()) + cp1251Lines({u"4"_s, u" 1 "_s, u"2006"_s});
    QTest::newRow("emptied") << QByteArray();
}

void TestCardOpenSave::cardChangedElsewhereIsNotOverwritten()
{
    QFETCH(QByteArray, elsewhere);

    Env e;
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    // Written after the card was opened, so the window still holds the old content when it saves.
    e.putCard(u"00000005.dat"_s, elsewhere);
    e.retype(6, u"5"_s);
    e.save();

    QCOMPARE(e.messages().texts(), QStringList {kChangedElsewhere});
    // The other program's content stays as it is, and below the typed phone stays in its box, so
    // neither side's work is lost.
    QCOMPARE(e.card(u"00000005.dat"_s), elsewhere);
    QCOMPARE(e.cardBox(6)->text(), u"5"_s);
    QCOMPARE(e.purchaseList()->count(), 2);
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
}

void TestCardOpenSave::cardLockedElsewhereIsNotWritten()
{
    Env e;
    const QByteArray petrov = cp1251Lines(petrovLines());
    e.putCard(u"00000005.dat"_s, petrov);
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    e.retype(6, u"5"_s);
    {
        // The lock on a card is a file beside it with .lock added to the full name. Held here, it
        // makes the window meet a card in use by another till.
        QLockFile other(e.cardPath(u"00000005.dat.lock"_s));
        // Does not wait: in a fresh folder the lock has to be free at once.
        QVERIFY(other.tryLock(0));
        e.save();
        QCOMPARE(e.messages().texts(), QStringList {msg(CardTexts::kBusyElsewhere)});
        QCOMPARE(e.card(u"00000005.dat"_s), petrov);
    }
    // Once the other till is done, the save goes through and leaves no lock behind.
    e.save();
    // The count is still the one from the refused save, so this save went through without a
    // message.
    QCOMPARE(e.messages().texts().size(), 1);
    QStringList expected = petrovLines();
    expected[4] = u"5"_s;
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(expected));
    QCOMPARE(e.cardFiles(), QStringList {u"00000005.dat"_s});
}

void TestCardOpenSave::deletedWhileOpenIsWrittenAgain()
{
    Env e;
    e.putCard(u"00000005.dat"_s, cp1251Lines(petrovLines()));
    QVERIFY(e.start());
    QVERIFY(e.openCard(u"00000005.dat"_s));
    QVERIFY(QFile::remove(e.cardPath(u"00000005.dat"_s)));
    // Rebuilds the index, so the open card has lost its row as well as its file.
    e.reloadList();
    QCOMPARE(e.shop().buyerCount(), 0);
    // Nothing was typed, yet the save has to write: the card and its purchases now exist in the
    // window alone.
    e.save();
    QCOMPARE(e.messages().texts(), QStringList());
    QCOMPARE(e.card(u"00000005.dat"_s), cp1251Lines(petrovLines()));
    // Its row is back, so the buyer does not vanish from the list.
    QCOMPARE(e.shop().buyerCount(), 1);
    QCOMPARE(e.shop().buyers.row(0).fileName, u"00000005.dat"_s);
    QCOMPARE(e.indexMismatch(), QString());
}

// One till of twoTillsCreateBuyersAtOnce: program folder, surname.
static int newBuyerTill(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The arguments are the program, kChildArg, the folder and the surname. The 2 is not 0, so the
    // parent's check of the exit code fails on a wrong call.
    if (argc < 4)
        return 2;
    // Declared before the window, so they are destroyed after it.
    Shop d;
    FakeServices fake;
    const auto w = Main(d, fake.services(QString::fromLocal8Bit(argv[2])));
    const QString surname = QString::fromLocal8Bit(argv[3]);
    // Finds a box by its object name; the names used here have to exist in the window, as the
    // pointer is used without a check.
    const auto box = [&w](const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    box("BzDTxt0")->setText(surname);
    box("BzDTxt1")->setText(surname + u"-имя"_s);
    // The day must be filled in for the card to pass the check on saving. The year already holds
    // 19, which is enough.
    box("BzDTxt3")->setText(u"1"_s);
#ifdef _WIN32
    // The parent reads the line as it is: no CR slipped in before the LF.
    _setmode(1, _O_BINARY);
#endif
    // endl also flushes; without that the line could stay in the buffer while the parent waits for
    // it.
    std::cout << "ready" << std::endl;
    std::string line;
    // Blocks until the parent writes its line. What the line says is not looked at.
    std::getline(std::cin, line);
    w->findChild<QAction*>(u"FileSave"_s)->trigger();
    // A save that fails tells the clerk; the parent checks the files.
    return fake.messages.shown.isEmpty() ? 0 : 1;
}

int main(int argc, char** argv)
{
    // Decided before anything else is created, since newBuyerTill() makes its own QApplication and
    // a process can have just one.
    if (argc >= 2 && qstrcmp(argv[1], kChildArg) == 0)
        return newBuyerTill(argc, argv);
    QApplication app(argc, argv);
    TestCardOpenSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_card_open_save.moc"
