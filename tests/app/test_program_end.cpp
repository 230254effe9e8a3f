#include "card_lock.h"
#include "card_store.h"
#include "change_journal.h"
#include "main_window.h"
#include "modal_dialog.h"
#include "program_end.h"
#include "settings_dialog.h"
#include "settings_file.h"
#include "settings_menu.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

// The child: a run of the program on its own folder, ended as main() ends it. It records
// a purchase of goods new to the catalogue while another till adds a name of its own, sets
// the shop's name, and closes the window. Prints the program folder first.
[[noreturn]] void runTill(int& argc, char** argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    // Never freed: the run ends without destructors, and the parent removes the folder.
    auto* f = new WindowFixture;
    auto* settings = new AppSettings;
    f->putCatalogue(cp1251Lines({u"Утюг"_s}));
    f->putCard(u"00000001.dat"_s, testData(u"records/card_petrov.dat"_s));
    std::printf("%s\n", QFile::encodeName(f->programDir()).constData());
    std::fflush(stdout);
    if (!f->start())
        std::_Exit(3);
    installSettingsMenu(*f->window(), *settings, f->fakes.services(f->programDir()));

    f->fillPurchase(u"Петров"_s, u"1234567"_s, QString(), u"Пылесос"_s, u"100"_s);
    f->clickOk();
    if (!writeBytes(f->cataloguePath(), cp1251Lines({u"Утюг"_s, u"Чайник"_s})))
        std::_Exit(4);
    {
        const ModalWatch watch = ModalWatch::forDialog<SettingsDialog>([](SettingsDialog* dlg) {
            typeText(dlg->findChild<QLineEdit*>(u"ShopName"_s), u"Ромашка"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return true;
        });
        f->trigger(u"FileSettings"_s);
    }
    QTimer::singleShot(0, f->window(), [f] { f->window()->close(); });
    const int code = QApplication::exec();
    endRun(f->takeWindow(), std::move(app), code);
}

// The purchase the children append.
Purchase ironSold()
{
    return {u"5"_s, 2, u"2006"_s, u"Утюг"_s, u"100"_s, {}};
}

// A card folder in the child's temporary folder, printed for the parent first; empty when
// it cannot be made.
QString newBaza(const QTemporaryDir& folder)
{
    QString baza = folder.path() + u"/Baza/"_s;
    if (!QDir().mkpath(baza))
        return {};
    std::printf("%s\n", QFile::encodeName(baza).constData());
    std::fflush(stdout);
    return baza;
}

// The child: appends to a few cards while another till holds the change journal, so that
// every note still waits when the run ends, the moment that till lets go. Prints the card
// folder first.
[[noreturn]] void runNotes(int& argc, char** argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    auto* folder = new QTemporaryDir;
    folder->setAutoRemove(false);
    const QString baza = newBaza(*folder);
    if (baza.isEmpty())
        std::_Exit(3);
    auto* store = new CardStore(baza);
    auto* other = new CardLock(ChangeJournal::pathIn(baza));
    if (other->acquire() != CardLock::Result::Locked)
        std::_Exit(4);
    for (const QString& name : {u"00000003.dat"_s, u"00000001.dat"_s, u"00000002.dat"_s}) {
        if (!writeBytes(baza + name, testData(u"records/card_petrov.dat"_s)) || !store->append(name, ironSold()).ok())
            std::_Exit(5);
    }
    if (!other->release())
        std::_Exit(6);
    endRun(nullptr, std::move(app), 0);
}

// The child: appends to more cards than the end's wait has time to note, another till
// holding the change journal all along, and returns from main as a run without the quick
// way out does, its statics going after. Prints the card folder first.
int runSlowNotes(int& argc, char** argv)
{
    QTemporaryDir folder;
    folder.setAutoRemove(false);
    const QString baza = newBaza(folder);
    if (baza.isEmpty())
        return 3;
    CardLock other(ChangeJournal::pathIn(baza));
    if (other.acquire() != CardLock::Result::Locked)
        return 4;
    {
        QCoreApplication app(argc, argv);
        CardStore store(baza);
        for (int c = 1; c <= 8; ++c) {
            const QString name = u"0000000%1.dat"_s.arg(c);
            if (!writeBytes(baza + name, testData(u"records/card_petrov.dat"_s)) ||
                !store.append(name, ironSold()).ok())
                return 5;
        }
    }
    return other.release() ? 0 : 6;
}

// Runs this program again as the child `mode` and waits for its end; firstLine: the first
// line it printed.
void runChild(QProcess& till, const QString& mode, QString& firstLine)
{
    till.start(QCoreApplication::applicationFilePath(), {mode});
    QVERIFY(till.waitForStarted());
    QVERIFY(till.waitForFinished(60000));
    firstLine = QFile::decodeName(till.readAllStandardOutput().split('\n').value(0).trimmed());
}

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyFileLandsBeforeTheQuickEnd();
    void pendingNotesLandBeforeTheQuickEnd();
    void notesPastTheWaitAreLeftCleanly();
};

void TestProgramEnd::everyFileLandsBeforeTheQuickEnd()
{
    QProcess till;
    QString folder;
    runChild(till, u"till"_s, folder);
    QVERIFY(!folder.isEmpty());
    const auto removeFolder = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    QCOMPARE(till.exitStatus(), QProcess::NormalExit);
    QCOMPARE(till.exitCode(), 0);

    // The run's new name merged with the other till's, sorted.
    QCOMPARE(readBytes(folder + u"/Tovary.ini"_s), cp1251Lines({u"Пылесос"_s, u"Утюг"_s, u"Чайник"_s}));
    QCOMPARE(SettingsFile::load(folder).shopName, u"Ромашка"_s);
    QVERIFY(readBytes(folder + u"/Baza/00000001.dat"_s).contains(cp1251Lines({u"Пылесос"_s})));
    // Nothing half-written or locked left behind.
    QCOMPARE(folderEntries(folder), (QStringList {u"Baza"_s, u"Settings.ini"_s, u"Tovary.ini"_s}));
    QCOMPARE(folderEntries(folder + u"/Baza"_s), QStringList {u"00000001.dat"_s});
}

void TestProgramEnd::pendingNotesLandBeforeTheQuickEnd()
{
    QProcess till;
    QString baza;
    runChild(till, u"notes"_s, baza);
    QVERIFY(!baza.isEmpty());
    const auto removeFolder = qScopeGuard([baza] { QDir(baza + u".."_s).removeRecursively(); });
    QCOMPARE(till.exitStatus(), QProcess::NormalExit);
    QCOMPARE(till.exitCode(), 0);

    const ChangeJournal::Tail tail = ChangeJournal::readSince(baza, 0, {});
    QCOMPARE(tail.names, (std::vector<QByteArray> {"00000003.dat", "00000001.dat", "00000002.dat"}));
    QVERIFY(!tail.lookAtEveryCard);
    QCOMPARE(folderEntries(baza), (QStringList {u"00000001.dat"_s, u"00000002.dat"_s, u"00000003.dat"_s}));
}

// Notes that cannot land in time are given up, and the run still ends well: the writer is
// out of its note before the program's statics go.
void TestProgramEnd::notesPastTheWaitAreLeftCleanly()
{
    QProcess till;
    QString baza;
    runChild(till, u"slow-notes"_s, baza);
    QVERIFY(!baza.isEmpty());
    const auto removeFolder = qScopeGuard([baza] { QDir(baza + u".."_s).removeRecursively(); });
    QCOMPARE(till.exitStatus(), QProcess::NormalExit);
    QCOMPARE(till.exitCode(), 0);
    // The other till held the journal to the end: the cards alone, no journal and no lock.
    QCOMPARE(folderEntries(baza).size(), 8);
    QVERIFY(folderEntries(baza).filter(u".dat"_s).size() == 8);
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "slow-notes") == 0)
        return runSlowNotes(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "till") == 0)
        runTill(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "notes") == 0)
        runNotes(argc, argv);
    QApplication app(argc, argv);
    TestProgramEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_program_end.moc"
