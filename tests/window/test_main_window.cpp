#include "back_button.h"
#include "declare.h"
#include "fake_services.h"
#include "frm_forma.h"
#include "test_data.h"
#include "test_files.h"
#include "test_keys.h"
#include "usr_forma.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

QString u16(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString name(const char* latin)
{
    return QString::fromLatin1(latin);
}

ino_t inodeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// One run of the program on its own folder.
struct Run
{
    QTemporaryDir dir;
    Declare d;
    FakeServices fakes;
    std::unique_ptr<frmForma> w;

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QString catalogue() const { return path(name("Tovary.ini")); }
    QStringList goods() const
    {
        QStringList out;
        for (int i = 0; i < w->PokupkaTovar->count(); ++i)
            out.append(w->PokupkaTovar->itemText(i));
        return out;
    }
};

// Builds the folder (Baza/, optionally Tovary.ini and Petrov's card) and starts the program;
// null when the folder cannot be built.
std::unique_ptr<Run> start(const QByteArray& tovary = QByteArray(), bool withCard = false)
{
    auto run = std::make_unique<Run>();
    if (!run->dir.isValid() || !QDir(run->dir.path()).mkdir(name("Baza")))
        return nullptr;
    if (!tovary.isNull() && !writeBytes(run->catalogue(), tovary))
        return nullptr;
    if (withCard && !writeBytes(run->path(name("Baza/00000001.dat")), testData(name("records/card_petrov.dat"))))
        return nullptr;
    run->w = Main(run->d, run->fakes.services(run->dir.path()));
    return run;
}

// Records a purchase of `goods` for Petrov (whose card is in Baza) through the OK button.
void recordPurchase(frmForma* w, const QString& goods)
{
    w->PokupkaTxt[0]->setText(u16(u"Петров"));
    w->PokupkaTxt[1]->setText(name("1234567"));
    w->PokupkaTxt[2]->clear();
    w->PokupkaTovar->setEditText(goods);
    w->PokupkaTxt[5]->setText(name("100"));
    QTest::mouseClick(w->kOK, Qt::LeftButton);
}

QLineEdit* box(frmForma* w, const QString& objectName)
{
    if (objectName == QLatin1String("PokupkaTovar"))
        return w->PokupkaTovar->lineEdit();
    return w->findChild<QLineEdit*>(objectName);
}

bool focusInPanel(frmForma* w)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w->UsrForma1 || w->UsrForma1->isAncestorOf(focus));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpState();
    void windowFrame();
    void geometry_data();
    void geometry();
    void captionsFullyVisible();
    void texts_data();
    void texts();
    void monthLists();
    void maxLengths_data();
    void maxLengths();
    void menus();
    void popUpMenusStayOutOfTheBar();
    void shortcutsFromAnyBox_data();
    void shortcutsFromAnyBox();
    void panelShowAndHide();
    void menuWiring();
    void capitalisation_data();
    void capitalisation();
    void changedMark_data();
    void changedMark();
    void goodsBoxSortedOnLoad_data();
    void goodsBoxSortedOnLoad();
    void typingInGoodsBoxAddsNothing();
    void exitWithoutNewNameLeavesCatalogue();
    void newNameWrittenSortedAtExit_data();
    void newNameWrittenSortedAtExit();
    void readOnlyCatalogueKeepsItsBytes();
    void exitDropsUnsavedCardWithoutQuestion();
};

void TestMainWindow::startUpState()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();

    QVERIFY(w->isVisible());
    QCOMPARE(run->d.AppDir, run->dir.path() + QLatin1Char('/'));
    for (int i : {0, 1, 2, 3, 5, 6})
        QVERIFY2(w->BzDTxt[static_cast<size_t>(i)]->text().isEmpty(), qPrintable(QString::number(i)));
    QCOMPARE(w->BzDTxt[4]->text(), name("19"));
    QCOMPARE(w->BzDMesac->currentIndex(), 0);
    QCOMPARE(w->BzDMesac->currentText(), u16(u"Января"));
    // The program's own choice of the month counts as a change of the card.
    QVERIFY(w->CardChanged);
    QVERIFY(!w->Loading);
    QVERIFY(w->CurFile.isEmpty());
    QCOMPARE(w->BuyerRow, 0);
    QCOMPARE(w->PokupkiLst->count(), 0);

    // The load handler started a new purchase dated today.
    QVERIFY(w->NewPurchaseMode);
    QCOMPARE(w->PurchaseRow, 0);
    QCOMPARE(w->Label1[1]->text(), u16(u"Новая покупка"));
    QCOMPARE(w->PokupkaTxt[3]->text(), name("2"));
    QCOMPARE(w->PokupkaMesac->currentText(), u16(u"Марта"));
    QCOMPARE(w->PokupkaTxt[4]->text(), name("2006"));
    QCOMPARE(w->IzdelieLst->count(), 0);

    QCOMPARE(w->PokupkaTovar->count(), 0);
    QVERIFY(w->PokupkaTovar->currentText().isEmpty());
    QVERIFY(!run->d.TovaryChanged);
    QVERIFY(!w->UsrForma1->isVisible());
    QVERIFY(!w->Back1->isVisible());
    QVERIFY(run->fakes.messages.shown.isEmpty());
}

void TestMainWindow::windowFrame()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    QCOMPARE(w->windowTitle(), u16(u"Таллирол"));
    QVERIFY(!w->windowIcon().isNull());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w->centralWidget()->size(), QSize(583, 428));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size().height(), 428 + w->menuBar()->height() + w->statusBar()->height());
}

void TestMainWindow::geometry_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("rect");
    // Twips / 15 at 96 dpi, relative to the client area.
    QTest::newRow("BzDTxt0") << name("BzDTxt0") << QRect(92, 29, 178, 24);
    QTest::newRow("BzDTxt3") << name("BzDTxt3") << QRect(92, 110, 32, 24);
    QTest::newRow("BzDMesac") << name("BzDMesac") << QRect(128, 110, 91, 24);
    QTest::newRow("BzDTxt4") << name("BzDTxt4") << QRect(222, 110, 48, 24);
    QTest::newRow("BzDTxt6") << name("BzDTxt6") << QRect(92, 164, 178, 24);
    QTest::newRow("PokupkiLst") << name("PokupkiLst") << QRect(8, 208, 262, 212);
    QTest::newRow("Line1") << name("Line1") << QRect(280, 0, 1, 428);
    QTest::newRow("Line2") << name("Line2") << QRect(281, 0, 1, 428);
    QTest::newRow("Back1") << name("Back1") << QRect(288, 0, 27, 28);
    QTest::newRow("PokupkaTxt3") << name("PokupkaTxt3") << QRect(396, 110, 32, 24);
    QTest::newRow("PokupkaMesac") << name("PokupkaMesac") << QRect(432, 110, 91, 24);
    QTest::newRow("PokupkaTxt4") << name("PokupkaTxt4") << QRect(526, 110, 48, 24);
    QTest::newRow("PokupkaTovar") << name("PokupkaTovar") << QRect(396, 137, 179, 24);
    QTest::newRow("PokupkaTxt7") << name("PokupkaTxt7") << QRect(396, 218, 178, 24);
    QTest::newRow("IzdelieLst") << name("IzdelieLst") << QRect(288, 264, 289, 116);
    QTest::newRow("kOK") << name("kOK") << QRect(496, 388, 81, 33);
    QTest::newRow("UsrForma1") << name("UsrForma1") << QRect(128, 72, 321, 281);
    QTest::newRow("BzDLbl0 at its place") << name("BzDLbl0") << QRect(8, 32, -1, -1);
    QTest::newRow("BzDLbl6 at its place") << name("BzDLbl6") << QRect(8, 192, -1, -1);
    QTest::newRow("PokupkaLbl8 at its place") << name("PokupkaLbl8") << QRect(288, 248, -1, -1);
    QTest::newRow("Label11 at its place") << name("Label11") << QRect(320, 0, -1, -1);
}

void TestMainWindow::geometry()
{
    QFETCH(QString, control);
    QFETCH(QRect, rect);
    auto run = start();
    QVERIFY(run);
    QCOMPARE(run->w->logicalDpiX(), 96);
    auto* widget = run->w->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), run->w->centralWidget());
    if (rect.width() < 0) // labels size themselves
        QCOMPARE(widget->pos(), rect.topLeft());
    else
        QCOMPARE(widget->geometry(), rect);
}

void TestMainWindow::captionsFullyVisible()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    // Each label with the left edge of what lies to its right.
    QList<std::pair<QLabel*, int>> labels;
    for (int i = 0; i < 6; ++i)
        labels.append({w->BzDLbl[static_cast<size_t>(i)], w->BzDTxt[0]->x()});
    labels.append({w->BzDLbl[6], w->Line1->x()});
    for (int i = 0; i < 8; ++i)
        labels.append({w->PokupkaLbl[static_cast<size_t>(i)], w->PokupkaTxt[0]->x()});
    labels.append({w->PokupkaLbl[8], w->centralWidget()->width()});
    labels.append({w->Label1[0], w->Line1->x()});
    labels.append({w->Label1[1], w->centralWidget()->width()});

    for (const auto& [label, limit] : labels) {
        const QString what = label->objectName() + QLatin1Char(' ') + label->text();
        QVERIFY2(label->font().bold(), qPrintable(what));
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
        QVERIFY2(label->geometry().right() < limit, qPrintable(what));
        QVERIFY2(label->fontMetrics().inFont(QChar(u'Ж')), qPrintable(what));
    }
    // Both texts of the purchase heading show in full.
    w->Label1[1]->setText(u16(u"Совершённая покупка"));
    QVERIFY(w->Label1[1]->width() >= w->Label1[1]->sizeHint().width());
    QVERIFY(w->Label1[0]->font().pointSizeF() > w->BzDLbl[0]->font().pointSizeF());

    // The longest month name fits in the month list's text field.
    for (QComboBox* list : {w->BzDMesac, w->PokupkaMesac}) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->fontMetrics().horizontalAdvance(list->itemText(i)) <= field.width(),
                     qPrintable(list->itemText(i)));
    }
}

void TestMainWindow::texts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const std::pair<const char*, const char16_t*> rows[] = {
        {"Label10", u"Учётная карточка"},  {"Label11", u"Новая покупка"},
        {"BzDLbl0", u"Фамилия:"},          {"BzDLbl1", u"Имя:"},
        {"BzDLbl2", u"Отчество:"},         {"BzDLbl3", u"Дата рожд:"},
        {"BzDLbl4", u"Тел. дом.:"},        {"BzDLbl5", u"Тел. раб.:"},
        {"BzDLbl6", u"Список покупок:"},   {"PokupkaLbl0", u"Фамилия:"},
        {"PokupkaLbl1", u"Тел. дом.:"},    {"PokupkaLbl2", u"Тел. рабочий:"},
        {"PokupkaLbl3", u"Дата покупки:"}, {"PokupkaLbl4", u"Наим. товара:"},
        {"PokupkaLbl5", u"Сумма:"},        {"PokupkaLbl6", u"Изделие:"},
        {"PokupkaLbl7", u"Сер. номер:"},   {"PokupkaLbl8", u"Список изделий:"},
    };
    for (const auto& [control, text] : rows)
        QTest::newRow(control) << name(control) << u16(text);
}

void TestMainWindow::texts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    auto run = start();
    QVERIFY(run);
    auto* label = run->w->findChild<QLabel*>(control);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(run->w->kOK->text(), name("OK"));
    QCOMPARE(run->w->Back1->toolTip(), u16(u"Вернуть данные о новой покупке"));
}

void TestMainWindow::monthLists()
{
    auto run = start();
    QVERIFY(run);
    const QStringList months {u16(u"Января"),   u16(u"Февраля"), u16(u"Марта"),  u16(u"Апреля"),
                              u16(u"Мая"),      u16(u"Июня"),    u16(u"Июля"),   u16(u"Августа"),
                              u16(u"Сентября"), u16(u"Октября"), u16(u"Ноября"), u16(u"Декабря")};
    for (QComboBox* list : {run->w->BzDMesac, run->w->PokupkaMesac}) {
        QVERIFY(!list->isEditable());
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->itemText(i));
        QCOMPARE(shown, months);
    }
}

void TestMainWindow::maxLengths_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("maxLength"); // 0: no limit
    QTest::newRow("BzDTxt3") << name("BzDTxt3") << 2;
    QTest::newRow("BzDTxt4") << name("BzDTxt4") << 4;
    QTest::newRow("PokupkaTxt3") << name("PokupkaTxt3") << 2;
    QTest::newRow("PokupkaTxt4") << name("PokupkaTxt4") << 4;
    QTest::newRow("BzDTxt0") << name("BzDTxt0") << 0;
    QTest::newRow("BzDTxt5") << name("BzDTxt5") << 0;
    QTest::newRow("PokupkaTxt5") << name("PokupkaTxt5") << 0;
    QTest::newRow("PokupkaTovar") << name("PokupkaTovar") << 0;
}

void TestMainWindow::maxLengths()
{
    QFETCH(QString, control);
    QFETCH(int, maxLength);
    auto run = start();
    QVERIFY(run);
    QLineEdit* edit = box(run->w.get(), control);
    QVERIFY(edit);
    edit->clear();
    edit->setFocus();
    typeText(edit, name("123456"));
    QCOMPARE(edit->text(), maxLength ? name("123456").left(maxLength) : name("123456"));
    // The limit is the user's: a longer text the program puts in (from a card file)
    // stays whole, so it is written back as it was.
    edit->setText(name("1234567"));
    QCOMPARE(edit->text(), name("1234567"));
    if (maxLength) {
        typeText(edit, name("8"));
        QCOMPARE(edit->text(), name("1234567"));
        QGuiApplication::clipboard()->setText(name("99"));
        edit->clear();
        typeText(edit, name("1"));
        edit->paste();
        QCOMPARE(edit->text(), maxLength == 2 ? name("1") : name("199"));
    }
}

void TestMainWindow::menus()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();

    QStringList bar;
    for (QAction* a : w->menuBar()->actions())
        bar.append(a->text());
    QCOMPARE(bar, (QStringList {u16(u"Файл"), u16(u"Правка"), u16(u"Справка")}));

    struct Item
    {
        const char* objectName;
        const char16_t* caption;
        QKeySequence shortcut;
        bool visible;
    };
    const auto check = [w](QMenu* menu, const QList<Item>& items) {
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), items.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            QAction* a = actions.at(i);
            QCOMPARE(a->objectName(), name(item.objectName));
            if (QLatin1String(item.objectName) == QLatin1String("FileSep")) {
                QVERIFY(a->isSeparator());
                continue;
            }
            QCOMPARE(a->text(), u16(item.caption));
            QCOMPARE(a->shortcut(), item.shortcut);
            QCOMPARE(a->isVisible(), item.visible);
            QCOMPARE(w->findChild<QAction*>(name(item.objectName)), a);
        }
    };
    QCOMPARE(w->File->objectName(), name("File"));
    check(w->File,
          {{"FileNewKlient", u"Новый покупатель", QKeySequence(name("Ctrl+N")), true},
           {"FileSave", u"Сохранить", QKeySequence(name("Ctrl+S")), true},
           {"FileList", u"Таллирол", QKeySequence(name("F4")), true},
           {"FileSep", u"", QKeySequence(), true},
           {"FileExit", u"Выход", QKeySequence(), true}});
    QCOMPARE(w->Edit->objectName(), name("Edit"));
    check(w->Edit,
          {{"EditNewPokupka", u"Новая покупка", QKeySequence(), true}, {"EditFound", u"Поиск", QKeySequence(), false}});
    QCOMPARE(w->Help->objectName(), name("Help"));
    check(w->Help,
          {{"HelpCallHelp", u"Вызов справки", QKeySequence(), true},
           {"HelpAbout", u"О программе", QKeySequence(), true}});
}

void TestMainWindow::popUpMenusStayOutOfTheBar()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    const QList<QAction*> bar = w->menuBar()->actions();
    const std::tuple<QMenu*, const char*, const char16_t*, QAction*, const char*, const char16_t*> popUps[] = {
        {w->DelIzdelie0, "DelIzdelie0", u"DEL1", w->DelIzdelie1, "DelIzdelie1", u"Удалить изделие"},
        {w->DelPokupku0, "DelPokupku0", u"DEL2", w->DelPokupku1, "DelPokupku1", u"Удалить покупку"},
    };
    for (const auto& [menu, menuName, title, action, actionName, caption] : popUps) {
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), name(menuName));
        QCOMPARE(menu->title(), u16(title));
        QVERIFY(!bar.contains(menu->menuAction()));
        QVERIFY(!menu->isVisible());
        QCOMPARE(menu->actions(), QList<QAction*> {action});
        QCOMPARE(action->objectName(), name(actionName));
        QCOMPARE(action->text(), u16(caption));
    }
}

void TestMainWindow::shortcutsFromAnyBox_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    for (const char* focus : {"BzDTxt0", "BzDTxt4", "BzDMesac", "PokupkaTovar", "PokupkaTxt5", "PokupkiLst"}) {
        QTest::addRow("F4 in %s", focus) << name(focus) << QKeySequence(Qt::Key_F4) << name("FileList");
        QTest::addRow("Ctrl+S in %s", focus) << name(focus) << QKeySequence(Qt::CTRL | Qt::Key_S) << name("FileSave");
        QTest::addRow("Ctrl+N in %s", focus)
            << name(focus) << QKeySequence(Qt::CTRL | Qt::Key_N) << name("FileNewKlient");
    }
}

void TestMainWindow::shortcutsFromAnyBox()
{
    QFETCH(QString, focus);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    QWidget* target = w->findChild<QWidget*>(focus);
    QVERIFY(target);
    if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isEditable())
        target = combo->lineEdit();
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QSignalSpy triggered(w->findChild<QAction*>(action), &QAction::triggered);
    QTest::keySequence(target, keys);
    QCOMPARE(triggered.count(), 1);
}

void TestMainWindow::panelShowAndHide()
{
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->BzDTxt[0]->setFocus();
    QTRY_VERIFY(w->BzDTxt[0]->hasFocus());

    QTest::keyClick(w->BzDTxt[0], Qt::Key_F4);
    QVERIFY(w->UsrForma1->isVisible());
    QTRY_VERIFY(focusInPanel(w));
    // Above every other control of the window.
    QCOMPARE(w->centralWidget()->children().last(), w->UsrForma1);

    // Pressed again: still shown, the focus stays in the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QVERIFY(w->UsrForma1->isVisible());
    QTRY_VERIFY(focusInPanel(w));

    // Shown while the focus is elsewhere: it takes the focus back.
    w->PokupkaTxt[5]->setFocus();
    QTRY_VERIFY(w->PokupkaTxt[5]->hasFocus());
    QTest::keyClick(w->PokupkaTxt[5], Qt::Key_F4);
    QTRY_VERIFY(focusInPanel(w));

    w->UsrFormaV();
    QVERIFY(!w->UsrForma1->isVisible());

    // The panel asks to be hidden; the window does it.
    w->FileList->trigger();
    QVERIFY(w->UsrForma1->isVisible());
    Q_EMIT w->UsrForma1->hideRequested();
    QVERIFY(!w->UsrForma1->isVisible());
}

void TestMainWindow::menuWiring()
{
    auto run = start(QByteArray(), true);
    QVERIFY(run);
    frmForma* w = run->w.get();
    QCOMPARE(run->d.BuyerCount(), 1);

    w->HelpCallHelp->trigger();
    QCOMPARE(run->fakes.shell.opened, QStringList {run->d.AppDir + name("Help.htm")});

    // The panel's request opens the card of that row.
    Q_EMIT w->UsrForma1->openRequested(0);
    QCOMPARE(w->BzDTxt[0]->text(), u16(u"Петров"));
    QCOMPARE(w->CurFile, name("00000001.dat"));

    w->FileNewKlient->trigger();
    QVERIFY(w->BzDTxt[0]->text().isEmpty());

    w->PokupkaTxt[0]->setText(u16(u"Сидоров"));
    w->EditNewPokupka->trigger();
    QVERIFY(w->PokupkaTxt[0]->text().isEmpty());

    // OK with an empty surname is refused with a message.
    QTest::mouseClick(w->kOK, Qt::LeftButton);
    QCOMPARE(run->fakes.messages.shown.size(), 1);
    QCOMPARE(run->fakes.messages.shown.first().kind, FakeMessages::Shown::Error);

    w->FileExit->trigger();
    QVERIFY(!w->isVisible());
}

void TestMainWindow::capitalisation_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before"); // placed by the program, not typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("after");

    QTest::newRow("first letter") << name("BzDTxt0") << QString() << u16(u"и") << 0 << u16(u"И");
    QTest::newRow("whole surname") << name("BzDTxt0") << QString() << u16(u"иванов") << 0 << u16(u"Иванов");
    QTest::newRow("first name, Latin") << name("BzDTxt1") << QString() << name("anna") << 0 << name("Anna");
    QTest::newRow("patronymic, ё") << name("BzDTxt2") << QString() << u16(u"ёжикович") << 0 << u16(u"Ёжикович");
    QTest::newRow("deleted down to one letter") << name("BzDTxt0") << u16(u"ив") << QString() << 1 << u16(u"И");
    QTest::newRow("several letters at once stay")
        << name("BzDTxt0") << u16(u"иванов") << QString() << 0 << u16(u"иванов");
    QTest::newRow("later letters stay") << name("BzDTxt1") << u16(u"И") << u16(u"в") << 0 << u16(u"Ив");
    QTest::newRow("purchase surname") << name("PokupkaTxt0") << QString() << u16(u"петров") << 0 << u16(u"Петров");
    QTest::newRow("goods name") << name("PokupkaTovar") << QString() << u16(u"утюг") << 0 << u16(u"Утюг");
    QTest::newRow("item name stays") << name("PokupkaTxt6") << QString() << u16(u"монитор") << 0 << u16(u"монитор");
    QTest::newRow("serial number stays") << name("PokupkaTxt7") << QString() << name("a1") << 0 << name("a1");
    // Its capital has no Windows-1251 byte; the file could not hold it.
    QTest::newRow("micro sign stays") << name("BzDTxt0") << QString() << u16(u"µ") << 0 << u16(u"µ");
}

void TestMainWindow::capitalisation()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(QString, after);
    auto run = start();
    QVERIFY(run);
    QLineEdit* edit = box(run->w.get(), control);
    QVERIFY(edit);
    edit->setText(before);
    edit->end(false);
    typeText(edit, typed);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), after);
    QCOMPARE(edit->cursorPosition(), after.size());
}

void TestMainWindow::changedMark_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("marked");
    for (const char* card : {"BzDTxt0", "BzDTxt2", "BzDTxt3", "BzDTxt4", "BzDTxt6", "BzDMesac"}) {
        QTest::addRow("%s", card) << name(card) << false << true;
        QTest::addRow("%s while loading", card) << name(card) << true << false;
    }
    for (const char* purchase : {"PokupkaTxt0", "PokupkaTxt3", "PokupkaMesac", "PokupkaTovar"})
        QTest::addRow("%s", purchase) << name(purchase) << false << false;
}

void TestMainWindow::changedMark()
{
    QFETCH(QString, control);
    QFETCH(bool, loading);
    QFETCH(bool, marked);
    auto run = start();
    QVERIFY(run);
    frmForma* w = run->w.get();
    w->CardChanged = false;
    w->Loading = loading;
    if (auto* list = w->findChild<QComboBox*>(control); list && !list->isEditable()) {
        list->setCurrentIndex(5);
    } else if (loading) {
        // Opening a card fills the boxes by program.
        box(w, control)->setText(name("7"));
    } else {
        typeText(box(w, control), name("7"));
        QCOMPARE(box(w, control)->text().right(1), name("7"));
    }
    QCOMPARE(w->CardChanged, marked);
    w->Loading = false;
}

void TestMainWindow::goodsBoxSortedOnLoad_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("unsorted") << testData(name("records/tovary_unsorted.ini"))
                              << QStringList {u16(u"Телевизор"), u16(u"Утюг"), u16(u"Чайник")};
    // Case does not count; equal names both stay; an empty line is an empty entry on top.
    QTest::newRow("case, repeats, empty line")
        << QByteArray("\xF3\xF2\xFE\xE3\r\n\xC0\xE1\r\n\r\n\xD3\xF2\xFE\xE3\r\n\xE0\xE0\r\n\xF3\xF2\xFE\xE3")
        << QStringList {QString(), u16(u"аа"), u16(u"Аб"), u16(u"утюг"), u16(u"Утюг"), u16(u"утюг")};
}

void TestMainWindow::goodsBoxSortedOnLoad()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, entries);
    auto run = start(file);
    QVERIFY(run);
    QStringList got = run->goods();
    // Equal names may come in any order among themselves.
    QCOMPARE(got.size(), entries.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got.at(i).toLower(), entries.at(i).toLower());
    got.sort();
    entries.sort();
    QCOMPARE(got, entries);
    // Filling the list leaves the goods text as the new purchase left it: empty.
    QVERIFY(run->w->PokupkaTovar->currentText().isEmpty());
}

void TestMainWindow::typingInGoodsBoxAddsNothing()
{
    auto run = start(testData(name("records/tovary_unsorted.ini")));
    QVERIFY(run);
    frmForma* w = run->w.get();
    QVERIFY(!w->PokupkaTovar->completer());
    QCOMPARE(w->PokupkaTovar->insertPolicy(), QComboBox::NoInsert);
    QLineEdit* edit = w->PokupkaTovar->lineEdit();

    // No completion: "т" is a start of "Телевизор", but the text stays what was typed.
    typeText(edit, u16(u"т"));
    QCOMPARE(edit->text(), u16(u"Т"));
    typeText(edit, u16(u"ел"));
    QCOMPARE(edit->text(), u16(u"Тел"));

    edit->clear();
    typeText(edit, u16(u"пылесос"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(run->goods(), (QStringList {u16(u"Телевизор"), u16(u"Утюг"), u16(u"Чайник")}));
    QCOMPARE(w->PokupkaTovar->currentText(), u16(u"Пылесос"));
    QVERIFY(!run->d.TovaryChanged);
}

void TestMainWindow::exitWithoutNewNameLeavesCatalogue()
{
    const QByteArray unsorted = testData(name("records/tovary_unsorted.ini"));
    auto run = start(unsorted);
    QVERIFY(run);
    const ino_t before = inodeOf(run->catalogue());
    QVERIFY(before != 0);
    QVERIFY(run->w->close());
    QVERIFY(!run->w->isVisible());
    QCOMPARE(readBytes(run->catalogue()), unsorted);
    QCOMPARE(inodeOf(run->catalogue()), before);
    QVERIFY(run->fakes.messages.shown.isEmpty());
}

void TestMainWindow::newNameWrittenSortedAtExit_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("unsorted file") << testData(name("records/tovary_unsorted.ini"))
                                   << testData(name("window/tovary_pylesos.ini"));
    QTest::newRow("no file") << QByteArray() << testData(name("window/tovary_only_pylesos.ini"));
}

void TestMainWindow::newNameWrittenSortedAtExit()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    auto run = start(file, true);
    QVERIFY(run);
    recordPurchase(run->w.get(), u16(u"Пылесос"));
    QVERIFY2(run->fakes.messages.shown.isEmpty(), qPrintable(run->fakes.messages.last()));
    QVERIFY(run->d.TovaryChanged);

    QVERIFY(run->w->close());
    QCOMPARE(readBytes(run->catalogue()), expected);
    QVERIFY(run->fakes.messages.shown.isEmpty());
}

void TestMainWindow::readOnlyCatalogueKeepsItsBytes()
{
    const QByteArray unsorted = testData(name("records/tovary_unsorted.ini"));
    auto run = start(unsorted, true);
    QVERIFY(run);
    QVERIFY(QFile::setPermissions(run->catalogue(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    recordPurchase(run->w.get(), u16(u"Пылесос"));
    QVERIFY(run->d.TovaryChanged);
    run->fakes.messages.clear();

    // The program ends all the same.
    QVERIFY(run->w->close());
    QVERIFY(!run->w->isVisible());
    QCOMPARE(run->fakes.messages.shown.size(), 1);
    QCOMPARE(run->fakes.messages.shown.first().kind, FakeMessages::Shown::Error);
    QCOMPARE(run->fakes.messages.last(), u16(u"Файл \"Tovary.ini\" защищён от записи."));
    QCOMPARE(readBytes(run->catalogue()), unsorted);
}

void TestMainWindow::exitDropsUnsavedCardWithoutQuestion()
{
    auto run = start(QByteArray(), true);
    QVERIFY(run);
    const QString card = run->path(name("Baza/00000001.dat"));
    const QByteArray bytes = readBytes(card);
    Q_EMIT run->w->UsrForma1->openRequested(0);
    QCOMPARE(run->w->CurFile, name("00000001.dat"));
    typeText(run->w->BzDTxt[1], name("X"));
    QVERIFY(run->w->CardChanged);

    QVERIFY(run->w->close());
    QVERIFY(run->fakes.messages.shown.isEmpty());
    QCOMPARE(readBytes(card), bytes);
    QVERIFY(!QFile::exists(run->catalogue()));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
