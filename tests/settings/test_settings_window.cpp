#include "main_window.h"
#include "modal_dialog.h"
#include "settings_dialog.h"
#include "settings_file.h"
#include "settings_menu.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct SettingsEnv
{
    WindowFixture f;
    AppSettings settings;

    bool start()
    {
        if (!f.start())
            return false;
        installSettingsMenu(*f.window(), settings, f.fakes.services(f.programDir()));
        return true;
    }

    // Opens Файл -> "Настройки…" and hands the dialog to `fill`, which ends it; true when
    // the dialog came up.
    bool openDialog(const std::function<void(SettingsDialog*)>& fill)
    {
        auto seen = std::make_shared<bool>(false);
        const ModalWatch watch = ModalWatch::forDialog<SettingsDialog>([seen, fill](SettingsDialog* dlg) {
            *seen = true;
            fill(dlg);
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
    return dlg->findChild<QLineEdit*>(name);
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clerkSetsEverythingByKeyboard();
    void warrantyConditionsByKeyboard();
    void escapeChangesNothing();
    void dialogShowsWhatIsSet();
    void unwritableFolderKeepsValuesForTheRun();
};

void TestSettingsWindow::clerkSetsEverythingByKeyboard()
{
    SettingsEnv env;
    QVERIFY(env.start());
    QString title;
    QString note;
    QStringList focus; // where each Tab took the focus
    QString scale;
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
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Tab);
        focus.append(focused()->objectName());
        QTest::keyClick(focused(), Qt::Key_Down);
        QTest::keyClick(focused(), Qt::Key_Down);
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
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        focusedAfterTabs = QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        typeText(QApplication::focusWidget(), u"Гарантия 1 год."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        typeText(QApplication::focusWidget(), u"Ремонт в мастерской."_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    QCOMPARE(shown, AppSettings().warrantyConditions);
    QVERIFY2(shown.startsWith(u"Гарантийный срок исчисляется со дня продажи изделия.\n"_s), qPrintable(shown));
    QCOMPARE(focusedAfterTabs, u"WarrantyConditions"_s);
    QCOMPARE(env.settings.warrantyConditions, u"Гарантия 1 год.\nРемонт в мастерской."_s);
    QCOMPARE(SettingsFile::load(env.f.programDir()).warrantyConditions, env.settings.warrantyConditions);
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
    QVERIFY(!QFile::exists(env.f.path(u"Settings.ini"_s)));
}

void TestSettingsWindow::dialogShowsWhatIsSet()
{
    SettingsEnv env;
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
    QVERIFY(::chmod(folder.constData(), 0555) == 0);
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

QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
