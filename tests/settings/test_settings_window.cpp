/*
 * Drives the settings dialog inside the running main window with key presses, as a clerk would,
 * and checks what it leaves behind. SettingsEnv starts the window, installs the settings menu and
 * runs the modal dialog; a test passes openDialog() a lambda that works the dialog while it is up.
 * Once the dialog has closed, the test compares three places: the settings in memory, Settings.ini
 * as load() reads it, and the messages shown. State to prepare, such as preset values or a card
 * folder for the shop, has to be set before start().
 */
#include "main_window.h"
#include "modal_dialog.h"
#include "settings_dialog.h"
#include "settings_file.h"
#include "settings_menu.h"
#include "test_files.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The menu works on this object's settings and the folder callback captures its address, so an
// instance must stay where it is for as long as the window is in use.
struct SettingsEnv
{
    WindowFixture f;
    // Shared with the menu: values set before start() appear in the dialog, and values accepted
    // there appear here.
    AppSettings settings;
    // What the folder dialog answers, and the folder it was opened at.
    QString chosenFolder;
    QStringList folderDialogStarts;

    bool start()
    {
        if (!f.start())
            return false;
        // Needs the window, so it comes after the fixture has started. The callback stands in for
        // the system's folder dialog: it notes the starting folder and answers at once.
        installSettingsMenu(*f.window(), settings, f.fakes.services(f.programDir()),
                            [this](QWidget*, const QString&, const QString& start) {
                                folderDialogStarts.append(start);
                                return chosenFolder;
                            });
        return true;
    }

    // Opens Файл -> "Настройки…" and hands the dialog to `fill`, which ends it; true when
    // the dialog came up.
    bool openDialog(const std::function<void(SettingsDialog*)>& fill)
    {
        // Shared with the callback, which keeps its own copy of the pointer and sets the flag
        // while the dialog runs.
        auto seen = std::make_shared<bool>(false);
        // Has to be in place before the menu action is triggered, because the trigger does not
        // return until the modal dialog has ended.
        const ModalWatch watch = ModalWatch::forDialog<SettingsDialog>([seen, fill](SettingsDialog* dlg) {
            *seen = true;
            fill(dlg);
            // A dialog still open after `fill` would keep the trigger waiting and hang the test,
            // so it is cancelled. A `fill` that just reads values may therefore leave the closing
            // to this line.
            if (dlg->isVisible())
                dlg->reject();
            return true;
        });
        f.trigger(u"FileSettings"_s);
        return *seen;
    }
};

// The dialog's boxes in the order the clerk reaches them.
QLineEdit* box(SettingsDialog* dlg, const QString& name)
{
    // Gives null when the dialog has no line edit of that name, and callers use the result without
    // checking, so the names must match the dialog's.
    return dlg->findChild<QLineEdit*>(name);
}

} // namespace

// A check that fails inside a `fill` lambda returns from the lambda and not from the test. Values
// seen in the dialog are therefore copied into locals, which the test body compares after the
// dialog has closed.
class TestSettingsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clerkSetsEverythingByKeyboard();
    void warrantyConditionsByKeyboard();
    void sellerByKeyboard();
    void escapeChangesNothing();
    void dialogShowsWhatIsSet();
    void unwritableFolderKeepsValuesForTheRun();
    void cardFolderThatCannotBeListedIsRefused_data();
    void cardFolderThatCannotBeListedIsRefused();
    void cardFolderChosenWithTheFolderDialog();
    void programReadsAndWritesCardsInTheSetFolder();
    void tooLongConditionsAreCutAndTold();
};

void TestSettingsWindow::clerkSetsEverythingByKeyboard()
{
    SettingsEnv env;
    QVERIFY(env.start());
    QString title;
    QString note;
    QStringList focus; // where each Tab took the focus
    QString scale;
    // Looks the widget up anew at each call, so keys go wherever the previous Tab really led, and
    // a wrong tab order shows up in `focus`.
    const auto focused = [] { return QApplication::focusWidget(); };
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        title = dlg->windowTitle();
        note = dlg->findChild<QLabel*>(u"ScaleNote"_s)->text();
        const QStringList typed {u"ООО «Ёлка»"_s, u"г. Тверь, ул. Советская, д. 5"_s,
                                 // An ИНН is digits only, twelve at most.
                                 u"69a01012345678"_s, u"+7 4822 12-34-56"_s};
        for (const QString& text : typed) {
            focus.append(focused()->objectName());
            typeText(focused(), text);
            QTest::keyClick(focused(), Qt::Key_Tab);
        }
        focus.append(focused()->objectName());
        // Two steps down from the default A4 reach the 80 mm roll; the same two steps in the scale
        // box go from 100 through 125 to 150.
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Tab);
        focus.append(focused()->objectName());
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Down);
        // If the focus is not on a combo box, `scale` stays empty and the comparison after the
        // dialog fails.
        if (auto* box = qobject_cast<QComboBox*>(focused()))
            scale = box->currentText();
        QTest::keyClick(focused(), Qt::Key_Return);
    }));
    QCOMPARE(focus,
             (QStringList {u"ShopName"_s, u"ShopAddress"_s, u"ShopInn"_s, u"ShopPhone"_s, u"ReceiptPaper"_s,
                           u"WindowScale"_s}));
    QCOMPARE(scale, u"150 %"_s);
    QCOMPARE(title, u"Настройки"_s);
    QVERIFY2(note.contains(u"следующего запуска"_s), qPrintable(note));

    // The ИНН typed as 69a01012345678 loses its letter, which leaves thirteen digits, and the last
    // is refused: 690101234567.
    const AppSettings expected {u"ООО «Ёлка»"_s,      u"г. Тверь, ул. Советская, д. 5"_s,
                                u"690101234567"_s,    u"+7 4822 12-34-56"_s,
                                ReceiptPaper::Roll80, 150};
    QCOMPARE(env.settings, expected);
    // On disk beside the program, never among the cards.
    QCOMPARE(SettingsFile::load(env.f.programDir()), expected);
    QVERIFY(QFile::exists(env.f.path(u"Settings.ini"_s)));
    QCOMPARE(env.f.cardFiles(), QStringList());
    QVERIFY(env.f.messages().shown.isEmpty());
}

// The conditions come after the window scale; Enter starts a paragraph, Tab goes on to OK.
void TestSettingsWindow::warrantyConditionsByKeyboard()
{
    SettingsEnv env;
    QVERIFY(env.start());
    QString shown;
    QString focusedAfterTabs;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        shown = dlg->findChild<QPlainTextEdit*>(u"WarrantyConditions"_s)->toPlainText();
        // Six Tabs pass name, address, ИНН, phone, paper and scale, and land on the conditions.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusedAfterTabs = QApplication::focusWidget()->objectName();
        // Selects the default text so that typing replaces it instead of adding to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeText(QApplication::focusWidget(), u"Гарантия 1 год."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typeText(QApplication::focusWidget(), u"Ремонт в мастерской."_s);
        // Tab leaves the box rather than typing a tab character. By the order sellerByKeyboard()
        // walks, the focus is then on the seller, where Enter saves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    QCOMPARE(shown, AppSettings().warrantyConditions);
    QVERIFY2(shown.startsWith(u"Гарантийный срок исчисляется со дня продажи изделия.\n"_s), qPrintable(shown));
    QCOMPARE(focusedAfterTabs, u"WarrantyConditions"_s);
    QCOMPARE(env.settings.warrantyConditions, u"Гарантия 1 год.\nРемонт в мастерской."_s);
    QCOMPARE(SettingsFile::load(env.f.programDir()).warrantyConditions, env.settings.warrantyConditions);
}

// The seller comes last, after the conditions; Enter there saves.
void TestSettingsWindow::sellerByKeyboard()
{
    SettingsEnv env;
    QVERIFY(env.start());
    QString focused;
    QString label;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        // One Tab more than it takes to reach the conditions.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focused = QApplication::focusWidget()->objectName();
        // Finds the label through the form layout, which proves that it belongs to this box. If
        // there is none, `label` stays empty and the comparison below fails.
        if (auto* form = dlg->findChild<QFormLayout*>())
            if (auto* l = qobject_cast<QLabel*>(form->labelForField(QApplication::focusWidget())))
                label = l->text();
        typeText(QApplication::focusWidget(), u"Иванова А. П."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    QCOMPARE(focused, u"ReceiptSeller"_s);
    QCOMPARE(label, u"&Продавец на чеке:"_s);
    QCOMPARE(env.settings.seller, u"Иванова А. П."_s);
    QCOMPARE(SettingsFile::load(env.f.programDir()).seller, env.settings.seller);
    // Shown again as set.
    QString shown;
    // Nothing here ends the dialog; openDialog() cancels it after the text has been read.
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) { shown = box(dlg, u"ReceiptSeller"_s)->text(); }));
    QCOMPARE(shown, u"Иванова А. П."_s);
}

void TestSettingsWindow::escapeChangesNothing()
{
    SettingsEnv env;
    QVERIFY(env.start());
    QVERIFY(env.openDialog([](SettingsDialog* dlg) {
        typeText(box(dlg, u"ShopName"_s), u"Ромашка"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    QCOMPARE(env.settings, AppSettings {});
    // Cancelling must not even create a file with the defaults.
    QVERIFY(!QFile::exists(env.f.path(u"Settings.ini"_s)));
}

void TestSettingsWindow::dialogShowsWhatIsSet()
{
    SettingsEnv env;
    // Set before start(), as if read from the file, with values that differ from the defaults so
    // that a box left unfilled is noticed.
    env.settings = AppSettings {u"Ромашка"_s, u"Тверь"_s, u"6901012345"_s, u"123"_s, ReceiptPaper::A5, 200};
    QVERIFY(env.start());
    QStringList shown;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        for (const char* name : {"ShopName", "ShopAddress", "ShopInn", "ShopPhone"})
            shown.append(box(dlg, QString::fromLatin1(name))->text());
        shown.append(dlg->findChild<QComboBox*>(u"ReceiptPaper"_s)->currentText());
        shown.append(dlg->findChild<QComboBox*>(u"WindowScale"_s)->currentText());
        dlg->reject();
    }));
    QCOMPARE(shown, (QStringList {u"Ромашка"_s, u"Тверь"_s, u"6901012345"_s, u"123"_s, u"A5"_s, u"200 %"_s}));
}

void TestSettingsWindow::unwritableFolderKeepsValuesForTheRun()
{
#ifdef Q_OS_WIN
    QSKIP("a folder's read-only flag does not stop writes into it on Windows, and there is no file yet");
#endif
    SettingsEnv env;
    QVERIFY(env.start());
    const QByteArray folder = QFile::encodeName(env.f.programDir());
    // Without write permission on the folder no new file can be created in it, and Settings.ini
    // does not exist yet.
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
    // The result is kept and checked later: a failing QVERIFY here would return before the folder
    // is made writable again.
    const bool shown = env.openDialog([](SettingsDialog* dlg) {
        typeText(box(dlg, u"ShopName"_s), u"Ромашка"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ::chmod(folder.constData(), 0755);
    QVERIFY(shown);
    QCOMPARE(env.f.messages().texts(),
             QStringList {u"Файл \"Settings.ini\" защищён от записи. Настройки действуют до выхода из программы."_s});
    QVERIFY(!QFile::exists(env.f.path(u"Settings.ini"_s)));
    // Kept for this run: the dialog opens with them again.
    QCOMPARE(env.settings.shopName, u"Ромашка"_s);
    QString again;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        again = box(dlg, u"ShopName"_s)->text();
        dlg->reject();
    }));
    QCOMPARE(again, u"Ромашка"_s);
}

void TestSettingsWindow::cardFolderThatCannotBeListedIsRefused_data()
{
    QTest::addColumn<QString>("typed"); // "<tmp>" stands for a scratch folder beside the program
    QTest::addColumn<QString>("message");
    QTest::newRow("missing share") << u"\\\\server\\shop\\Baza"_s
                                   << u"Папка \"\\\\server\\shop\\Baza\" не найдена. Папка карточек не изменена."_s;
    // The message quotes the folder as it was typed, not the full path it resolves to.
    QTest::newRow("missing, relative") << u"Общая/Baza"_s
                                       << u"Папка \"Общая/Baza\" не найдена. Папка карточек не изменена."_s;
    QTest::newRow("a file") << u"Settings.txt"_s << u"Папка \"Settings.txt\" не найдена. Папка карточек не изменена."_s;
    QTest::newRow("no access") << u"closed"_s << u"Нет доступа к папке \"closed\". Папка карточек не изменена."_s;
}

// A folder that cannot be listed is told, the dialog stays open on it, nothing is kept;
// a folder that can be, typed next, is saved.
void TestSettingsWindow::cardFolderThatCannotBeListedIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    SettingsEnv env;
    QVERIFY(env.start());
    QVERIFY(writeBytes(env.f.path(u"Settings.txt"_s), "x"));
    const QString closed = env.f.path(u"closed"_s);
    QVERIFY(QDir().mkpath(closed));
    QVERIFY(QFile::setPermissions(closed, QFile::WriteOwner));
    // An entry list without filters includes "." and "..", so even an empty folder gives a
    // non-empty list if it can be read. A non-empty list here means permissions do not bind this
    // user, as with root, and the case cannot be tested.
    if (typed == u"closed"_s && !QDir(closed).entryList().isEmpty()) {
        QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("this user may list any folder");
    }
    const QString good = env.f.path(u"Baza"_s);

    QString stillOpenOn;
    bool stayedOpen = false;
    const bool shown = env.openDialog([&](SettingsDialog* dlg) {
        auto* folder = box(dlg, u"CardFolder"_s);
        folder->setFocus();
        typeText(folder, typed);
        QTest::keyClick(folder, Qt::Key_Return);
        // Read right after Enter: the refusal must have left the dialog open, with the focus back
        // on the folder box.
        stayedOpen = dlg->isVisible();
        stillOpenOn = QApplication::focusWidget()->objectName();
        // Typing replaces the selected folder.
        typeText(QApplication::focusWidget(), good);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // Restored before the checks, any of which may end the test early, so that the scratch folder
    // can be listed and removed again.
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(shown);
    QVERIFY(stayedOpen);
    QCOMPARE(stillOpenOn, u"CardFolder"_s);
    // Exactly one message: the refusal of the first folder, and none for the second.
    QCOMPARE(env.f.messages().texts(), QStringList {message});
    QCOMPARE(env.settings.cardFolder, good);
    QCOMPARE(SettingsFile::load(env.f.programDir()).cardFolder, good);
}

void TestSettingsWindow::cardFolderChosenWithTheFolderDialog()
{
    SettingsEnv env;
    QTemporaryDir share;
    // The folder is expected to be stored just as the folder dialog gave it, in the platform's own
    // separators.
    env.chosenFolder = QDir::toNativeSeparators(share.path());
    QVERIFY(env.start());
    QString note;
    QString placeholder;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        note = dlg->findChild<QLabel*>(u"CardFolderNote"_s)->text();
        auto* folder = box(dlg, u"CardFolder"_s);
        placeholder = folder->placeholderText();
        folder->setFocus();
        QTest::keyClick(folder, Qt::Key_Tab);
        // If this fails, the lambda returns with the dialog still open, and openDialog() cancels
        // it.
        QCOMPARE(QApplication::focusWidget()->objectName(), u"CardFolderChoose"_s);
        // Space presses the button. The callback answers at once with `chosenFolder`, and the
        // focus must then return to the box so that Enter saves.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(QApplication::focusWidget(), folder);
        QTest::keyClick(folder, Qt::Key_Return);
    }));
    QCOMPARE(placeholder, QDir::toNativeSeparators(env.f.path(u"Baza"_s)));
    QVERIFY2(note.contains(u"со следующего запуска"_s), qPrintable(note));
    // Opened at the folder in use.
    QCOMPARE(env.folderDialogStarts, QStringList {env.f.path(u"Baza"_s)});
    QCOMPARE(env.settings.cardFolder, env.chosenFolder);
    QCOMPARE(SettingsFile::load(env.f.programDir()).cardFolder, env.chosenFolder);
    QVERIFY(env.f.messages().shown.isEmpty());
}

// The start reads the cards from the folder Settings.ini names and saves new ones there;
// Baza beside the program is left alone.
void TestSettingsWindow::programReadsAndWritesCardsInTheSetFolder()
{
    QTemporaryDir share;
    QVERIFY(share.isValid());
    const QByteArray petrov =
        cp1251Lines({u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1112233"_s, QString(), u"5"_s, u" 4 "_s, u"1980"_s});
    // The set folder holds Петров and the program's own Baza holds Сидоров, so the buyers' list
    // tells which of the two was read.
    QVERIFY(writeBytes(share.filePath(u"00000007.dat"_s), petrov));

    SettingsEnv env;
    env.f.putCard(
        u"00000001.dat"_s,
        cp1251Lines({u"Сидоров"_s, u"Пётр"_s, u"Ильич"_s, u"1234567"_s, QString(), u"5"_s, u" 4 "_s, u"1980"_s}));
    AppSettings set;
    set.cardFolder = QDir::toNativeSeparators(share.path());
    QCOMPARE(SettingsFile::save(env.f.programDir(), set), FileError::None);
    // As main() starts the program.
    env.f.shop().cardFolder = SettingsFile::cardFolder(SettingsFile::load(env.f.programDir()), env.f.programDir());
    QVERIFY(env.start());
    // Retries until the list matches or the time runs out, so the cards may arrive after start()
    // has returned.
    QTRY_COMPARE(env.f.buyerLines(), QStringList {u" 1 Петров Иван Сергеевич"_s});

    env.f.newBuyer();
    typeText(env.f.cardBox(0), u"Кузнецов"_s);
    typeText(env.f.cardBox(1), u"Илья"_s);
    typeText(env.f.cardBox(2), u"Ильич"_s);
    typeText(env.f.cardBox(3), u"5"_s);
    typeText(env.f.cardBox(5), u"7654321"_s);
    env.f.save();

    QCOMPARE(env.f.messages().texts(), QStringList());
    // The new card is 00000002.dat although 00000007.dat is there, so its number is not one past
    // the highest in the folder.
    QCOMPARE(folderEntries(share.path()), (QStringList {u"00000002.dat"_s, u"00000007.dat"_s}));
    // Saving a new buyer must leave the other card's bytes untouched.
    QCOMPARE(readBytes(share.filePath(u"00000007.dat"_s)), petrov);
    QCOMPARE(env.f.cardFiles(), QStringList {u"00000001.dat"_s});
    QCOMPARE(env.f.buyerLines().size(), 2);
}

void TestSettingsWindow::tooLongConditionsAreCutAndTold()
{
    SettingsEnv env;
    QVERIFY(env.start());
    int shopNameRoom = 0;
    QVERIFY(env.openDialog([&](SettingsDialog* dlg) {
        // A line edit refuses further typing at its maximum length, so the one-line texts are
        // limited while they are entered.
        shopNameRoom = box(dlg, u"ShopName"_s)->maxLength();
        // QPlainTextEdit has no maximum length of its own, so the box takes all 5000 characters
        // and the cut to 4000 comes when the dialog is accepted.
        dlg->findChild<QPlainTextEdit*>(u"WarrantyConditions"_s)->setPlainText(QString(5000, u'Я'));
        // Sent to the shop's name because Enter in the conditions would start a new paragraph
        // instead of saving.
        QTest::keyClick(box(dlg, u"ShopName"_s), Qt::Key_Return);
    }));
    QCOMPARE(shopNameRoom, 200);
    QCOMPARE(env.f.messages().texts(),
             QStringList {
                 u"Слишком длинные тексты настроек сокращены: до 200 знаков, условия гарантии — до 4000 знаков."_s});
    // The cut text is kept in memory as well as on disk, so this run and the next one use the same
    // conditions.
    QCOMPARE(env.settings.warrantyConditions, QString(4000, u'Я'));
    QCOMPARE(SettingsFile::load(env.f.programDir()).warrantyConditions, QString(4000, u'Я'));
}

// Creates a full QApplication, which widgets and keyboard focus need.
QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
