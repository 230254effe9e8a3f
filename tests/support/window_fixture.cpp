/*
 * Builds a throwaway program folder, starts the window on it and works that window through key
 * presses, clicks and direct settings of its controls. Files go in first, then start() fills
 * m_window; control lookups pass through find() and root(), which end the run while there is no
 * window. Opening a card is a chain: openCard() turns a file name into an index row, openRow()
 * turns that row into a list position and presses Enter there. The window and the fixture share
 * m_shop, so both see the same buyer index.
 */
#include "window_fixture.h"

#include "buyer_list_panel.h"
#include "change_journal.h"
#include "change_notes.h"
#include "main_window.h"
#include "window_texts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <utility>

// With no length given, fromUtf16 reads up to the terminating zero, so text must have one.
QString msg(const char16_t* text)
{
    return QString::fromUtf16(text);
}

WindowFixture::WindowFixture()
{
    // A constructor has no result to return, so a failure ends the run before a test can work in a
    // half-made folder.
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("Baza")))
        qFatal("cannot build a program folder");
}

// Defined here because unique_ptr needs the complete MainWindow to delete it, and the header only
// declares that class. Members go in reverse order: the window first, then the shop, then the
// folder.
WindowFixture::~WindowFixture() = default;

QString WindowFixture::programDir() const
{
    return m_dir.path();
}

QString WindowFixture::path(const QString& relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString WindowFixture::cardPath(const QString& fileName) const
{
    return path(QStringLiteral("Baza/") + fileName);
}

void WindowFixture::putCard(const QString& fileName, const QByteArray& bytes) const
{
    writeBytesOrDie(cardPath(fileName), bytes);
}

void WindowFixture::putCards(const QString& fixtureFolder) const
{
    const QDir folder(qEnvironmentVariable("TALLYROLL_TEST_DATA") + QLatin1Char('/') + fixtureFolder);
    // Only plain files directly in the folder are copied, not subfolders or hidden files. A
    // missing folder lists as empty, so nothing is copied and nothing is reported.
    for (const QString& name : folder.entryList(QDir::Files))
        putCard(name, readBytes(folder.filePath(name)));
}

QByteArray WindowFixture::card(const QString& fileName) const
{
    return readBytes(cardPath(fileName));
}

QStringList WindowFixture::cardFiles() const
{
    // The change journal beside the cards is none of them; its notes land behind the writes.
    (void)ChangeNotes::finish();
    // QDir leaves hidden files out unless asked, and a leftover lock or temporary file may be one.
    QStringList files =
        QDir(path(QStringLiteral("Baza"))).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeOne(QLatin1String(ChangeJournal::kFileName));
    return files;
}

QString WindowFixture::cataloguePath() const
{
    return path(QStringLiteral("Tovary.ini"));
}

void WindowFixture::putCatalogue(const QByteArray& bytes) const
{
    writeBytesOrDie(cataloguePath(), bytes);
}

QByteArray WindowFixture::catalogue() const
{
    return readBytes(cataloguePath());
}

QObject* WindowFixture::root() const
{
    if (!m_window)
        qFatal("the window is asked for a control before start()");
    // After takeWindow() the pointer is null again, so lookups stop the run then as they do before
    // start().
    return m_window.get();
}

bool WindowFixture::start(bool waitForCatalogue)
{
    // The && keeps the order: the catalogue is waited for, up to 60 seconds, only once the window
    // is active. start(false) returns straight after activation.
    m_window = Main(m_shop, fakes.services(m_dir.path()));
    // The goods names are read behind the window; a test starts once they are in.
    return QTest::qWaitForWindowActive(m_window.get()) &&
        (!waitForCatalogue || QTest::qWaitFor([this] { return catalogueLoaded(); }, 60000));
}

bool WindowFixture::catalogueLoaded() const
{
    // A null m_catalogueLoad counts as finished. Without a window the answer is false, so the wait
    // in start() cannot end early on a missing one.
    return m_window && m_window->m_catalogueLoad == nullptr;
}

std::unique_ptr<MainWindow> WindowFixture::takeWindow()
{
    return std::move(m_window);
}

const PurchaseDraft& WindowFixture::draft() const
{
    // Called only for its check, so that a missing window ends the run with a message instead of a
    // null dereference.
    root();
    return m_window->m_draft;
}

const GoodsCatalogue& WindowFixture::goodsCatalogue() const
{
    root();
    return m_window->m_catalogue;
}

QWidget* WindowFixture::widget(const QString& objectName) const
{
    return find<QWidget>(objectName);
}

QLineEdit* WindowFixture::box(const QString& objectName) const
{
    // This name belongs to the combo box, so a search for a QLineEdit would look for the wrong
    // type; the edit is reached through its owner.
    if (objectName == QLatin1String("PokupkaTovar"))
        return goodsEdit();
    return find<QLineEdit>(objectName);
}

QLineEdit* WindowFixture::cardBox(int i) const
{
    return box(QStringLiteral("BzDTxt%1").arg(i));
}

QLineEdit* WindowFixture::purchaseBox(int i) const
{
    return box(QStringLiteral("PokupkaTxt%1").arg(i));
}

QComboBox* WindowFixture::birthMonth() const
{
    return find<QComboBox>(QStringLiteral("BzDMesac"));
}

QComboBox* WindowFixture::purchaseMonth() const
{
    return find<QComboBox>(QStringLiteral("PokupkaMesac"));
}

QComboBox* WindowFixture::goodsBox() const
{
    return find<QComboBox>(QStringLiteral("PokupkaTovar"));
}

QLineEdit* WindowFixture::goodsEdit() const
{
    return goodsBox()->lineEdit();
}

QListWidget* WindowFixture::purchaseList() const
{
    return find<QListWidget>(QStringLiteral("PokupkiLst"));
}

QListWidget* WindowFixture::itemList() const
{
    return find<QListWidget>(QStringLiteral("IzdelieLst"));
}

QPushButton* WindowFixture::okButton() const
{
    return find<QPushButton>(QStringLiteral("kOK"));
}

QLabel* WindowFixture::purchaseHeading() const
{
    return find<QLabel>(QStringLiteral("Label11"));
}

QWidget* WindowFixture::backButton() const
{
    return widget(QStringLiteral("Back1"));
}

BuyerListPanel* WindowFixture::panel() const
{
    return find<BuyerListPanel>(QStringLiteral("UsrForma1"));
}

QListView* WindowFixture::buyerList() const
{
    return find<QListView>(QStringLiteral("FIOLst"));
}

QAction* WindowFixture::action(const QString& objectName) const
{
    return find<QAction>(objectName);
}

QStringList WindowFixture::lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

int WindowFixture::selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // Asks for the selection, not the current row: a list can have a current row with nothing
    // selected, which gives -1 here.
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

QStringList WindowFixture::goods() const
{
    QStringList out;
    const QComboBox* goods = goodsBox();
    for (int i = 0; i < goods->count(); ++i)
        out.append(goods->itemText(i));
    return out;
}

QStringList WindowFixture::buyerLines() const
{
    QStringList out;
    const QAbstractItemModel* model = buyerList()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        out.append(model->index(i, 0).data().toString());
    return out;
}

QStringList WindowFixture::buyerDetails() const
{
    QStringList out;
    for (const char* name : {"TelTxt1", "TelTxt2", "FileTxt"})
        out.append(find<QLabel>(QString::fromLatin1(name))->text());
    return out;
}

bool WindowFixture::newPurchaseShown() const
{
    return purchaseHeading()->text() == msg(WindowTexts::kNewPurchaseHeading);
}

void WindowFixture::enter(QWidget* widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

void WindowFixture::retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->end(false);
    // Backspace removes the character before the cursor, which is why the cursor goes to the end
    // first. Erasing and typing both go through key events, so the box's key handling takes part,
    // unlike with setText.
    while (!box->text().isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

void WindowFixture::trigger(const QString& actionName) const
{
    // Qt ignores trigger() on a disabled action, so the call then has no effect and gives no sign
    // of it.
    action(actionName)->trigger();
}

void WindowFixture::clickOk() const
{
    QTest::mouseClick(okButton(), Qt::LeftButton);
}

bool WindowFixture::openRow(int row) const
{
    trigger(QStringLiteral("FileList"));
    QListView* list = buyerList();
    const int shown = list->model()->rowCount();
    for (int position = 0; position < shown; ++position) {
        // List positions follow the view's order, not the index's. If position 0 shows row 7,
        // openRow(7) selects position 0.
        if (m_shop.buyers.viewRow(position) != row)
            continue;
        // The line must be current before Enter is sent, since the key carries no position of its
        // own.
        list->setCurrentIndex(list->model()->index(position, 0));
        enter(list);
        return true;
    }
    return false;
}

bool WindowFixture::openCard(const QString& fileName) const
{
    const int row = m_shop.buyers.findFile(fileName);
    // A negative row means the file is not in the index; the panel is then not even opened.
    return row >= 0 && openRow(row);
}

void WindowFixture::select(QListWidget* list, int line)
{
    list->setCurrentRow(line);
    list->setFocus();
}

void WindowFixture::showPurchase(int line) const
{
    QListWidget* list = purchaseList();
    select(list, line);
    enter(list);
}

void WindowFixture::addItem(const QString& name, const QString& serialNumber) const
{
    QLineEdit* item = purchaseBox(6);
    QLineEdit* serial = purchaseBox(7);
    item->setFocus();
    item->setText(name);
    // Enter follows each box in turn, the name before the serial number, so the second Enter finds
    // both texts in place.
    enter(item);
    serial->setFocus();
    serial->setText(serialNumber);
    enter(serial);
}

void WindowFixture::fillPurchase(const QString& surname,
                                 const QString& homePhone,
                                 const QString& workPhone,
                                 const QString& tovar,
                                 const QString& summa) const
{
    // setText and setEditText send no key events. The month is left as it was, and nothing is
    // confirmed: neither Enter nor OK is pressed here.
    purchaseBox(0)->setText(surname);
    purchaseBox(1)->setText(homePhone);
    purchaseBox(2)->setText(workPhone);
    goodsBox()->setEditText(tovar);
    purchaseBox(5)->setText(summa);
}
