/*
 * Qt tests for the message boxes and for opening addresses through the shell service. The box
 * tests queue a zero-delay timer and then make the blocking service call; the timer runs inside
 * the box's own event loop, records or presses something, and so lets the call return. The shell
 * test registers a probe object as handler for a made-up address scheme, so no real program starts
 * and the working folder can be read at the moment of opening.
 */
#include "message_service.h"
#include "shell_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Stands in for the desktop's handler of one address scheme: notes the working folder the
// handler would start in.
class FolderProbe : public QObject
{
    Q_OBJECT
public:
    QStringList folders;
    QList<QUrl> urls;
public Q_SLOTS:
    // Looked up by name through the string "handle" given to setUrlHandler, so it must stay a slot
    // with this name and a single QUrl parameter.
    void handle(const QUrl& url)
    {
        urls.append(url);
        // The canonical form resolves symbolic links, so a temporary folder reached through a link
        // still compares equal to the expected path.
        folders.append(QFileInfo(QDir::currentPath()).canonicalFilePath());
    }
};

// The real message boxes: what the clerk sees must be exactly the program's boxes.
class TestServices : public QObject
{
    Q_OBJECT

    struct SeenBox
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList buttonTexts;
    };

    // Looks at the box once it is up, then presses `press`.
    static void inspectNextBox(SeenBox& seen, QMessageBox::StandardButton press)
    {
        // Must be armed before the service call, which blocks until the box closes. `seen` is
        // captured by reference and has to outlive that call.
        QTimer::singleShot(0, [&seen, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            for (QAbstractButton* b : box->buttons())
                seen.buttonTexts.append(b->text());
            // Without a default button, `defaultButton` stays NoButton.
            if (auto* def = box->defaultButton())
                seen.defaultButton = box->standardButton(def);
            // Clicking closes the box, so everything is read beforehand. `press` must be one of
            // the box's standard buttons, because button() returns null for others.
            box->button(press)->click();
        });
    }

private Q_SLOTS:
    void errorBox()
    {
        QtMessageService service;
        SeenBox seen;
        inspectNextBox(seen, QMessageBox::Ok);
        service.error(nullptr, QStringLiteral("Введите имя покупателя."));
        QCOMPARE(seen.title, QStringLiteral("Таллирол"));
        QCOMPARE(seen.text, QStringLiteral("Введите имя покупателя."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void questionBox_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }

    void questionBox()
    {
        QFETCH(int, press);
        QFETCH(bool, expected);
        QtMessageService service;
        SeenBox seen;
        inspectNextBox(seen, QMessageBox::StandardButton(press));
        const bool answer = service.ask(nullptr, QStringLiteral("Удалить товар  2 Утюг?"));
        QCOMPARE(answer, expected);
        QCOMPARE(seen.title, QStringLiteral("Запрос"));
        QCOMPARE(seen.text, QStringLiteral("Удалить товар  2 Утюг?"));
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seen.defaultButton, QMessageBox::No);
        // Button order follows the platform's layout, so the texts are sorted before comparing;
        // "Да" sorts ahead of "Нет".
        seen.buttonTexts.sort();
        QCOMPARE(seen.buttonTexts, (QStringList {QStringLiteral("Да"), QStringLiteral("Нет")}));
    }

    void shellStartsInProgramFolder();

    void questionEnterAnswersNo()
    {
        // No is the default: a clerk who just presses Enter deletes nothing.
        QtMessageService service;
        QTimer::singleShot(0, [] {
            if (auto* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!service.ask(nullptr, QStringLiteral("Удалить изделие  1 Монитор №123?")));
    }
};

void TestServices::shellStartsInProgramFolder()
{
    QTemporaryDir program;
    QVERIFY(program.isValid());
    // Taken before openIn, as the reference for both the second opening and the final check.
    const QString before = QDir::currentPath();
    FolderProbe probe;
    const QString scheme = QStringLiteral("tallyroll-probe");
    QDesktopServices::setUrlHandler(scheme, &probe, "handle");
    const QString target = scheme + QStringLiteral("://site/page");

    QtShellService shell;
    shell.openIn(target, program.path());
    shell.open(target);
    // Unregistered before the checks, since a failing QCOMPARE leaves the function at once.
    QDesktopServices::unsetUrlHandler(scheme);

    QCOMPARE(probe.urls, (QList<QUrl> {QUrl(target), QUrl(target)}));
    // openIn must run the handler in the program folder, and the plain open after it in the
    // starting folder.
    QCOMPARE(probe.folders,
             (QStringList {QFileInfo(program.path()).canonicalFilePath(), QFileInfo(before).canonicalFilePath()}));
    // The program's own working folder is back as it was.
    QCOMPARE(QDir::currentPath(), before);
}

QTEST_MAIN(TestServices)
#include "test_services.moc"
