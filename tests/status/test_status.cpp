/*
 * Checks the sentence that confirms a purchase and how long a status bar message lasts. The
 * confirmation rows vary only the buyer's name and the item count, while the second test sends
 * real key and mouse events to two windows and watches the bar of one.
 */
#include "purchase_confirmation.h"
#include "status_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestStatus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void confirmation_data();
    void confirmation();
    void messageStaysUntilNextAction();
};

void TestStatus::confirmation_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("shown");

    // The full name is surname, first name and patronymic joined by single spaces; the last two
    // shrink to initials.
    QTest::newRow("whole name") << u"Петров"_s << u"Петров Иван Сергеевич"_s << 2
                                << u"Покупка записана: Петров И. С., 22 декабря 2026, Телевизор, изделий: 2"_s;
    // The trailing space is what an empty patronymic leaves behind, and it must not yield a second
    // initial.
    QTest::newRow("no patronymic") << u"Петров"_s << u"Петров Иван "_s << 0
                                   << u"Покупка записана: Петров И., 22 декабря 2026, Телевизор, изделий: 0"_s;
    // Two spaces in a row mark the empty first name, so the only initial comes from the
    // patronymic.
    QTest::newRow("no first name") << u"Петров"_s << u"Петров  Сергеевич"_s << 1
                                   << u"Покупка записана: Петров С., 22 декабря 2026, Телевизор, изделий: 1"_s;
    QTest::newRow("surname only") << u"Петров"_s << u"Петров  "_s << 1
                                  << u"Покупка записана: Петров, 22 декабря 2026, Телевизор, изделий: 1"_s;
    // The hyphen does not split the surname: it is shown whole and adds no initial.
    QTest::newRow("double surname")
        << u"Римский-Корсаков"_s << u"Римский-Корсаков Николай Андреевич"_s << 12
        << u"Покупка записана: Римский-Корсаков Н. А., 22 декабря 2026, Телевизор, изделий: 12"_s;
    // A row whose full name does not begin with its surname names the surname alone.
    QTest::newRow("full name from another card")
        << u"Петров"_s << u"Сидоров Пётр Ильич"_s << 2
        << u"Покупка записана: Петров, 22 декабря 2026, Телевизор, изделий: 2"_s;
}

void TestStatus::confirmation()
{
    QFETCH(QString, surname);
    QFETCH(QString, fullName);
    QFETCH(int, items);
    QFETCH(QString, shown);
    // Date and goods are the same for each row; the month goes in capitalised and is expected in
    // lower case.
    QCOMPARE(purchaseConfirmation(surname, fullName, u"22"_s, u"Декабря"_s, u"2026"_s, u"Телевизор"_s, items), shown);
}

void TestStatus::messageStaysUntilNextAction()
{
    QMainWindow window;
    auto* box = new QLineEdit(&window);
    window.setCentralWidget(box);
    QStatusBar* bar = installStatusBar(&window);
    QCOMPARE(bar->objectName(), u"StatusBar"_s);
    QCOMPARE(window.statusBar(), bar);
    // A permanent widget sits apart from temporary messages, so clearing a message should not
    // touch it.
    auto* progress = new QLabel(u"Загрузка"_s);
    bar->addPermanentWidget(progress);
    // A second window of the same program, whose input must not count as the clerk's next action
    // in the first.
    QMainWindow other;
    auto* otherBox = new QLineEdit(&other);
    other.setCentralWidget(otherBox);
    window.show();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    bar->showMessage(u"Покупка записана"_s);
    // Input for another window leaves it.
    QTest::keyClick(otherBox, Qt::Key_A);
    QTest::mouseClick(otherBox, Qt::LeftButton);
    QCOMPARE(bar->currentMessage(), u"Покупка записана"_s);
    // The clerk's next key press in the window clears it; the permanent label stays.
    QTest::keyClick(box, Qt::Key_A);
    QCOMPARE(bar->currentMessage(), QString());
    // Asks whether the label itself was hidden, relative to its window.
    QVERIFY(progress->isVisibleTo(&window));
    QCOMPARE(progress->text(), u"Загрузка"_s);
    // And so does a click.
    bar->showMessage(u"Покупка записана"_s);
    // The message had to be shown again first, because the key press had already cleared it.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(bar->currentMessage(), QString());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestStatus)
#include "test_status.moc"
