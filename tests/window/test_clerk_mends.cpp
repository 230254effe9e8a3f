#include "declare.h"
#include "fake_services.h"
#include "frm_forma.h"
#include "test_data.h"
#include "test_files.h"
#include "test_keys.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A program folder with Petrov's card as 00000001.dat; the window is driven only
// through its controls, found by name.
struct Env
{
    QTemporaryDir dir;
    Declare d;
    FakeServices fake;
    std::unique_ptr<frmForma> w;

    explicit Env(const QByteArray& petrov = testData(u"records/card_petrov.dat"_s))
    {
        QDir(dir.path()).mkdir(u"Baza"_s);
        put(u"00000001.dat"_s, petrov);
    }
    QString path(const QString& name) const { return dir.path() + u"/Baza/"_s + name; }
    void put(const QString& name, const QByteArray& bytes) const { writeBytesOrDie(path(name), bytes); }
    QByteArray file(const QString& name) const { return readBytes(path(name)); }
    bool start()
    {
        w = Main(d, fake.services(dir.path()));
        return QTest::qWaitForWindowActive(w.get());
    }
    template <typename T = QLineEdit>
    T* find(const QString& name) const
    {
        T* found = w->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    QLineEdit* p(int i) const { return find(u"PokupkaTxt%1"_s.arg(i)); }
    QComboBox* goods() const { return find<QComboBox>(u"PokupkaTovar"_s); }
    QListWidget* purchases() const { return find<QListWidget>(u"PokupkiLst"_s); }
    QListWidget* items() const { return find<QListWidget>(u"IzdelieLst"_s); }
    void trigger(const QString& action) const { find<QAction>(action)->trigger(); }
    // F4, the buyer's line, Enter: as the clerk opens a card.
    void open(const QString& surname) const
    {
        trigger(u"FileList"_s);
        auto* list = find<QListView>(u"FIOLst"_s);
        const QAbstractItemModel* model = list->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex at = model->index(r, 0);
            if (at.data().toString().contains(surname)) {
                list->setCurrentIndex(at);
                QTest::keyClick(list, Qt::Key_Return);
                return;
            }
        }
        qFatal("no buyer %s in the list", qPrintable(surname));
    }
    // Types a purchase for Petrov into the panel: surname, phones, goods, sum, items.
    void typePurchase(const QString& summa, const QStringList& itemPairs = {}) const
    {
        p(0)->setFocus(Qt::MouseFocusReason);
        typeText(p(0), u"Петров"_s);
        typeText(p(1), u"1234567"_s);
        goods()->lineEdit()->setFocus(Qt::MouseFocusReason);
        typeText(goods()->lineEdit(), u"Телевизор"_s);
        p(5)->setFocus(Qt::MouseFocusReason);
        typeText(p(5), summa);
        for (qsizetype i = 0; i + 1 < itemPairs.size(); i += 2) {
            p(6)->setFocus(Qt::MouseFocusReason);
            typeText(p(6), itemPairs[i]);
            QTest::keyClick(p(6), Qt::Key_Return);
            typeText(p(7), itemPairs[i + 1]);
            QTest::keyClick(p(7), Qt::Key_Return);
        }
    }
    QStatusBar* bar() const { return find<QStatusBar>(u"StatusBar"_s); }
    void pressOk() const { QTest::mouseClick(find<QPushButton>(u"kOK"_s), Qt::LeftButton); }
    static QStringList lines(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
};

} // namespace

class TestClerkMends : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void trailingEmptyLinesAreNoPurchase();
    void sumMustBeNumber_data();
    void sumMustBeNumber();
    void recordedSumMustBeNumber();
    void helpAndLinkStartInProgramFolder();
    void statusBarUnderClientArea();
    void recordedPurchaseIsConfirmed();
    void failedAppendStaysInStatusBar();
};

void TestClerkMends::trailingEmptyLinesAreNoPurchase()
{
    const QByteArray sample = testData(u"records/card_petrov.dat"_s);
    Env e(sample + "\r\n\r\n");
    QVERIFY(e.start());
    e.open(u"Петров"_s);
    QCOMPARE(Env::lines(e.purchases()), (QStringList {u" 1 Телевизор"_s, u" 2 Утюг"_s}));
    QTest::keyClick(e.w.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(e.fake.messages.shown.isEmpty());
    QCOMPARE(e.file(u"00000001.dat"_s), sample);
}

void TestClerkMends::sumMustBeNumber_data()
{
    QTest::addColumn<QString>("summa");
    QTest::addColumn<bool>("taken");

    QTest::newRow("points between thousands") << u"1.000.000"_s << false;
    QTest::newRow("commas between thousands") << u"1,000,000"_s << false;
    QTest::newRow("point and comma") << u"1.000,50"_s << false;
    QTest::newRow("separator alone") << u","_s << false;
    QTest::newRow("two separators") << u"15..5"_s << false;
    QTest::newRow("whole") << u"1500"_s << true;
    QTest::newRow("comma fraction") << u"1500,50"_s << true;
    QTest::newRow("point fraction") << u"99.5"_s << true;
}

void TestClerkMends::sumMustBeNumber()
{
    QFETCH(QString, summa);
    QFETCH(bool, taken);

    Env e;
    QVERIFY(e.start());
    const QByteArray before = e.file(u"00000001.dat"_s);
    e.typePurchase(summa, {u"Телевизор"_s, u"T-1"_s});
    e.pressOk();

    if (!taken) {
        QCOMPARE(e.fake.messages.texts(), QStringList {u"Введите сумму числом, например 1500 или 1500,50."_s});
        QCOMPARE(e.fake.messages.shown.first().kind, FakeMessages::Shown::Error);
        QCOMPARE(QApplication::focusWidget(), e.p(5));
        QCOMPARE(e.file(u"00000001.dat"_s), before);
        // Everything typed is still there to be corrected.
        QCOMPARE(e.p(0)->text(), u"Петров"_s);
        QCOMPARE(e.p(5)->text(), summa);
        QCOMPARE(Env::lines(e.items()), QStringList {u" 1 Телевизор №T-1"_s});
        return;
    }
    QVERIFY(e.fake.messages.shown.isEmpty());
    // Read back, the sum is the one typed.
    e.open(u"Петров"_s);
    QCOMPARE(e.purchases()->count(), 3);
    e.purchases()->setCurrentRow(2);
    e.purchases()->setFocus();
    QTest::keyClick(e.purchases(), Qt::Key_Return);
    QCOMPARE(e.p(5)->text(), summa);
}

void TestClerkMends::recordedSumMustBeNumber()
{
    Env e;
    QVERIFY(e.start());
    const QByteArray before = e.file(u"00000001.dat"_s);
    e.open(u"Петров"_s);
    e.purchases()->setCurrentRow(0);
    e.purchases()->setFocus();
    QTest::keyClick(e.purchases(), Qt::Key_Return);
    QCOMPARE(e.p(5)->text(), u"2500"_s);
    e.p(5)->setFocus(Qt::MouseFocusReason);
    e.p(5)->end(false);
    typeText(e.p(5), u".000,5"_s);
    e.pressOk();
    QCOMPARE(e.fake.messages.texts(), QStringList {u"Введите сумму числом, например 1500 или 1500,50."_s});
    QCOMPARE(QApplication::focusWidget(), e.p(5));
    QCOMPARE(e.file(u"00000001.dat"_s), before);
    QCOMPARE(e.p(5)->text(), u"2500.000,5"_s);
}

void TestClerkMends::helpAndLinkStartInProgramFolder()
{
    Env e;
    QVERIFY(e.start());
    const QString folder = e.dir.path();
    e.trigger(u"HelpCallHelp"_s);
    QCOMPARE(e.fake.shell.opened, QStringList {folder + u"/Help.htm"_s});
    QCOMPARE(e.fake.shell.workingDirs, QStringList {folder});

    // The About box's link, clicked as the clerk does, then OK.
    bool clicked = false;
    QTimer::singleShot(0, e.w.get(), [&clicked] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* link = box->findChild<QLabel*>(u"Label1"_s)) {
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            clicked = true;
        }
        box->accept();
    });
    e.trigger(u"HelpAbout"_s);
    QTRY_VERIFY(clicked);
    QCOMPARE(e.fake.shell.opened.size(), 2);
    QCOMPARE(e.fake.shell.workingDirs, (QStringList {folder, folder}));
}

void TestClerkMends::statusBarUnderClientArea()
{
    Env e;
    QVERIFY(e.start());
    QWidget* client = e.w->centralWidget();
    QCOMPARE(client->size(), QSize(583, 428));
    QVERIFY(e.bar()->isVisible());
    QVERIFY(e.bar()->height() > 0);
    // Right under the client area, as wide as the window, which grew by its height alone.
    const int menu = e.w->menuBar()->height();
    QCOMPARE(client->geometry().top(), menu);
    QCOMPARE(e.bar()->geometry(), QRect(0, menu + 428, 583, e.bar()->height()));
    QCOMPARE(e.w->size(), QSize(583, menu + 428 + e.bar()->height()));
    QCOMPARE(e.w->minimumSize(), e.w->size());
    QCOMPARE(e.w->maximumSize(), e.w->size());
    QVERIFY(!e.bar()->isSizeGripEnabled());
}

void TestClerkMends::recordedPurchaseIsConfirmed()
{
    Env e;
    e.fake.clock.day = QDate(2026, 12, 22);
    QVERIFY(e.start());
    const QByteArray before = e.file(u"00000001.dat"_s);
    QCOMPARE(e.bar()->currentMessage(), QString());
    e.typePurchase(u"2500"_s, {u"Телевизор"_s, u"T-1"_s, u"Пульт"_s, u"P-2"_s});
    e.pressOk();
    QVERIFY(e.fake.messages.shown.isEmpty());
    QVERIFY(e.file(u"00000001.dat"_s) != before);
    QCOMPARE(e.bar()->currentMessage(), u"Покупка записана: Петров И. С., 22 Декабря 2026, Телевизор, изделий: 2"_s);
    // It stays while nothing happens, and goes with the clerk's next key press.
    QCoreApplication::processEvents();
    QCOMPARE(e.bar()->currentMessage(), u"Покупка записана: Петров И. С., 22 Декабря 2026, Телевизор, изделий: 2"_s);
    typeText(e.p(0), u"С"_s);
    QCOMPARE(e.bar()->currentMessage(), QString());
}

void TestClerkMends::failedAppendStaysInStatusBar()
{
    Env e;
    QVERIFY(e.start());
    QVERIFY(QFile::setPermissions(e.path(u"00000001.dat"_s), QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = e.file(u"00000001.dat"_s);
    e.typePurchase(u"2500"_s);
    e.pressOk();
    const QString message = u"Файл \"00000001.dat\" защищён от записи."_s;
    QCOMPARE(e.fake.messages.texts(), QStringList {message});
    QCOMPARE(e.bar()->currentMessage(), message);
    QCOMPARE(e.file(u"00000001.dat"_s), before);
}

QTEST_MAIN(TestClerkMends)
#include "test_clerk_mends.moc"
