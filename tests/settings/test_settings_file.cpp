/*
 * Checks how the shop's settings pass between an AppSettings value and Settings.ini, and what is
 * derived from them at start: the card folder, its warning text and Qt's scale factor. Tests that
 * touch files work in a temporary folder of their own, writing Settings.ini through save() or as
 * raw bytes, then comparing what load() returns or what is left on disk. Bad input is expected to
 * fall back to defaults or be cut to a limit, without failing the load. Most cases are table rows,
 * so a new one usually needs a row and no new code.
 */
#include "settings_file.h"
#include "settings_menu.h"
#include "test_files.h"
#include "write_barrier.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registers AppSettings with Qt's meta-type system, through which addColumn and QFETCH carry a
// column's value by its type.
Q_DECLARE_METATYPE(AppSettings)

namespace {
// Where absolute paths begin: Windows' start with a drive.
#ifdef Q_OS_WIN
const QString kRoot = u"C:"_s;
#else
// Empty here, so kRoot + "/opt/tallyroll" is already absolute; with the drive in front it becomes
// "C:/opt/tallyroll".
const QString kRoot;
#endif
} // namespace

// Qt Test pairs a slot with the one named the same plus _data and runs it once per row. A test and
// its table must therefore be renamed together, and column names must match the QFETCH variables.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void defaults_data();
    void defaults();
    void unwritableFolderKeepsOldFile();
    void cardFolderForShop_data();
    void cardFolderForShop();
    void unreachableCardFolderAtStart_data();
    void unreachableCardFolderAtStart();
    void longTextsAreCut_data();
    void longTextsAreCut();
    void scaleFactor_data();
    void scaleFactor();
    void windowScaleReachesQt_data();
    void windowScaleReachesQt();
};

void TestSettingsFile::roundTrip_data()
{
    QTest::addColumn<AppSettings>("settings");
    QTest::newRow("defaults") << AppSettings {};
    QTest::newRow("russian, A5, 150") << AppSettings {u"ООО «Ёлка»"_s,  u"г. Тверь, ул. Советская, д. 5"_s,
                                                      u"6901012345"_s,  u"+7 (4822) 12-34-56"_s,
                                                      ReceiptPaper::A5, 150};
    // What INI syntax would misread if written raw: separators, quotes, comment marks,
    // a backslash, blanks at either end.
    QTest::newRow("ini syntax in texts") << AppSettings {u"Магазин \"Ромашка\"; №1 = лучший"_s,
                                                         u"  #двор\\корпус 2  "_s,
                                                         u""_s,
                                                         u"[8-800]"_s,
                                                         ReceiptPaper::Roll80,
                                                         200};
    QTest::newRow("warranty conditions of the shop's own") << AppSettings {
        {}, {}, {}, {}, ReceiptPaper::A4, 100, u"Гарантия 1 год, ремонт; «обмен» = 14 дн.\n\n#2 [мастерская]"_s};
    QTest::newRow("A4, 125") << AppSettings {u"Тест"_s, {}, u"123456789012"_s, {}, ReceiptPaper::A4, 125};
    // The initialisers are positional and the card folder follows the conditions, so the default
    // text has to be passed along. A {} there would mean empty conditions, which load() replaces
    // with the default text, and the comparison would fail.
    const QString conditions = AppSettings().warrantyConditions;
    QTest::newRow("card folder on a share")
        << AppSettings {{}, {}, {}, {}, ReceiptPaper::A4, 100, conditions, u"\\\\server\\shop\\Baza"_s};
    QTest::newRow("card folder on a mount, russian")
        << AppSettings {u"Ромашка"_s, {}, {}, {}, ReceiptPaper::A5, 100, conditions, u"/mnt/магазин/Карточки"_s};
    QTest::newRow("card folder on a mapped drive")
        << AppSettings {{}, {}, {}, {}, ReceiptPaper::A4, 100, conditions, u"Z:\\Baza"_s};
    // Set by member name, which leaves the other members at their defaults.
    AppSettings seller;
    seller.seller = u"Иванова, А. П. = «старший»"_s;
    QTest::newRow("seller") << seller;
}

void TestSettingsFile::roundTrip()
{
    QFETCH(AppSettings, settings);
    QTemporaryDir dir;
    QCOMPARE(SettingsFile::save(dir.path(), settings), FileError::None);
    QCOMPARE(SettingsFile::load(dir.path()), settings);
    // Stored as UTF-8, beside the program.
    const QByteArray bytes = readBytes(dir.path() + u"/Settings.ini"_s);
    // A quote inside the name is escaped in the file, so its raw UTF-8 would not be found there.
    // An empty name passes trivially, since an array contains the empty one.
    if (!settings.shopName.contains(u'"'))
        QVERIFY(bytes.contains(settings.shopName.toUtf8()));
    // Saving must not create a card folder as a side effect.
    QVERIFY(!QDir(dir.path()).exists(u"Baza"_s));
    // The default conditions are not written down: a file of the shop's details alone
    // stays as it always was.
    QCOMPARE(bytes.contains("WarrantyCard"), settings.warrantyConditions != AppSettings().warrantyConditions);
    // Likewise the card folder, set only where the cards live elsewhere.
    QCOMPARE(bytes.contains("CardFolder"), !settings.cardFolder.isEmpty());
    // Nor is a seller the shop never named.
    QCOMPARE(bytes.contains("Seller"), !settings.seller.isEmpty());
}

// Each row gives the file's exact bytes and what load() must make of them. A value that cannot be
// used falls back alone: the rows with a bad paper or scale still expect the shop's name.
void TestSettingsFile::defaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<AppSettings>("expected");
    const AppSettings shop {u"Ромашка"_s, {}, {}, {}, ReceiptPaper::A4, 100};
    QTest::newRow("empty file") << QByteArray() << AppSettings {};
    // The length is given explicitly because the data starts with a zero byte, where a plain C
    // string would already end.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x80\x81", 11) << AppSettings {};
    QTest::newRow("unknown paper and scale")
        << u"[Shop]\nName=Ромашка\n[Receipt]\nPaper=Letter\n[Window]\nScale=175\n"_s.toUtf8() << shop;
    QTest::newRow("scale not a number") << u"[Shop]\nName=Ромашка\n[Window]\nScale=abc\n"_s.toUtf8() << shop;
    QTest::newRow("name as a list") << QByteArray("[Shop]\nName=a, b\n") << AppSettings {};
    // Conditions made of blanks and a line break count as not set, so the default text comes back.
    QTest::newRow("blank warranty conditions")
        << QByteArray("[WarrantyCard]\nConditions=\"  \\n \"\n") << AppSettings {};
    QTest::newRow("section without end") << QByteArray("[Shop\nName=x\n") << AppSettings {};
    // Paper names are matched without regard to case, and blanks around the number are dropped:
    // "roll80" gives Roll80 and " 200 " gives 200.
    QTest::newRow("valid paper, lower case") << QByteArray("[Receipt]\nPaper=roll80\n[Window]\nScale= 200 \n")
                                             << AppSettings {{}, {}, {}, {}, ReceiptPaper::Roll80, 200};
    AppSettings share;
    share.cardFolder = u"\\\\server\\shop\\Baza"_s;
    // As typed into a file by hand: INI's own escapes, blanks around.
    QTest::newRow("card folder written by hand")
        << QByteArray("[Data]\nCardFolder=\"  \\\\\\\\server\\\\shop\\\\Baza \"\n") << share;
    QTest::newRow("blank card folder") << QByteArray("[Data]\nCardFolder=\"  \"\n") << AppSettings {};
    AppSettings seller;
    seller.seller = u" Петрова "_s;
    // Unlike the card folder, the seller keeps the blanks at either end.
    QTest::newRow("seller as typed") << u"[Receipt]\nSeller=\" Петрова \"\n"_s.toUtf8() << seller;
    QTest::newRow("seller as a list") << QByteArray("[Receipt]\nSeller=a, b\n") << AppSettings {};
}

void TestSettingsFile::defaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(AppSettings, expected);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.path() + u"/Settings.ini"_s, bytes));
    QCOMPARE(SettingsFile::load(dir.path()), expected);
    // Reading never rewrites the file.
    QCOMPARE(readBytes(dir.path() + u"/Settings.ini"_s), bytes);
}

// Saves once normally, then again while writing is blocked. The second save must report the cause
// and leave the first file byte for byte as it was.
void TestSettingsFile::unwritableFolderKeepsOldFile()
{
    QTemporaryDir dir;
    const AppSettings old {u"Старое"_s, {}, {}, {}, ReceiptPaper::A5, 125};
    QCOMPARE(SettingsFile::save(dir.path(), old), FileError::None);
    const QByteArray before = readBytes(dir.path() + u"/Settings.ini"_s);

    // Declared outside the block so that the result outlives the barrier, whose lifetime ends
    // before the folder is examined.
    FileError error = FileError::None;
    {
        const WriteBarrier barrier(dir.path(), u"Settings.ini"_s);
        // If the barrier did not hold, the save could succeed and the checks below would fail for
        // a misleading reason.
        QVERIFY(barrier.isUp());
        error = SettingsFile::save(dir.path(), AppSettings {u"Новое"_s, {}, {}, {}, ReceiptPaper::A4, 100});
    }

    QCOMPARE(error, FileError::WriteProtected);
    QCOMPARE(readBytes(dir.path() + u"/Settings.ini"_s), before);
    QCOMPARE(settingsNotSavedMessage(error),
             u"Файл \"Settings.ini\" защищён от записи. Настройки действуют до выхода из программы."_s);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"Settings.ini"_s});
}

void TestSettingsFile::cardFolderForShop_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("folder"); // the card folder the start works on
    // An empty result means that no folder was set, and the caller keeps its own default.
    QTest::newRow("none: Baza beside the data") << QString() << QString();
    QTest::newRow("blank") << u"   "_s << QString();
    QTest::newRow("absolute") << kRoot + u"/mnt/shop/Baza"_s << kRoot + u"/mnt/shop/Baza/"_s;
    QTest::newRow("trailing separators") << kRoot + u"/mnt/shop/Baza//"_s << kRoot + u"/mnt/shop/Baza/"_s;
    // Resolved against the data folder and then cleaned: /opt/tallyroll/../shared/Baza becomes
    // /opt/shared/Baza/.
    QTest::newRow("relative to the data folder") << u"../shared/Baza"_s << kRoot + u"/opt/shared/Baza/"_s;
    // A folder ends in exactly one separator, and the root, being one already, gets no second.
    QTest::newRow("root") << kRoot + u"/"_s << kRoot + u"/"_s;
}

void TestSettingsFile::cardFolderForShop()
{
    QFETCH(QString, setting);
    QFETCH(QString, folder);
    AppSettings settings;
    settings.cardFolder = setting;
    QCOMPARE(SettingsFile::cardFolder(settings, kRoot + u"/opt/tallyroll"_s), folder);
}

void TestSettingsFile::unreachableCardFolderAtStart_data()
{
    // An empty message means there is nothing to tell. The table uses a placeholder because the
    // temporary folder does not exist yet when the rows are built.
    QTest::addColumn<QString>("setting"); // "<dir>" stands for the data folder
    QTest::addColumn<QString>("message");
    QTest::newRow("none set") << QString() << QString();
    QTest::newRow("there") << u"<dir>/share"_s << QString();
    QTest::newRow("share down")
        << u"\\\\server\\shop\\Baza"_s
        << u"Папка карточек \"\\\\server\\shop\\Baza\" недоступна, карточки не прочитаны. "
           u"Проверьте подключение к сети или измените папку в настройках (Файл → Настройки…)."_s;
}

void TestSettingsFile::unreachableCardFolderAtStart()
{
    QFETCH(QString, setting);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(u"share"_s));
    AppSettings settings;
    settings.cardFolder = QString(setting).replace(u"<dir>"_s, dir.path());
    QCOMPARE(cardFolderUnreachableMessage(settings, dir.path()), message);
}

void TestSettingsFile::longTextsAreCut_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("kept");
    // Exactly at the limit nothing is cut; the address row below, one character over, is the
    // smallest case that is.
    QTest::newRow("shop name at the limit") << QByteArray("Shop/Name") << qsizetype(200) << qsizetype(200);
    QTest::newRow("shop name of 200,000") << QByteArray("Shop/Name") << qsizetype(200000) << qsizetype(200);
    QTest::newRow("address") << QByteArray("Shop/Address") << qsizetype(201) << qsizetype(200);
    QTest::newRow("phone") << QByteArray("Shop/Phone") << qsizetype(5000) << qsizetype(200);
    QTest::newRow("warranty conditions") << QByteArray("WarrantyCard/Conditions") << qsizetype(100000)
                                         << qsizetype(4000);
}

void TestSettingsFile::longTextsAreCut()
{
    // A hand-edited file may hold anything; the receipt must not spend minutes on it.
    QFETCH(QByteArray, key);
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, kept);
    QTemporaryDir dir;
    const QList<QByteArray> parts = key.split('/');
    // For the Shop keys this writes the [Shop] section twice, and both parts must be read. The INN
    // after the long value shows that reading went on past it.
    QVERIFY(
        writeBytes(dir.path() + u"/Settings.ini"_s,
                   "[" + parts[0] + "]\n" + parts[1] + "=" + QString(length, u'Ж').toUtf8() + "\n[Shop]\nINN=123\n"));
    // Starts as true so that load() has to clear it itself when nothing was cut.
    bool cut = true;
    const AppSettings loaded = SettingsFile::load(dir.path(), &cut);
    QCOMPARE(cut, kept < length);
    const QString& text = key == "Shop/Name" ? loaded.shopName
        : key == "Shop/Address"              ? loaded.address
        : key == "Shop/Phone"                ? loaded.phone
                                             : loaded.warrantyConditions;
    // The limit counts characters and not bytes: 200 of Ж take 400 bytes in UTF-8.
    QCOMPARE(text, QString(kept, u'Ж'));
    QCOMPARE(loaded.inn, u"123"_s);
}

void TestSettingsFile::scaleFactor_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QByteArray>("factor");
    QTest::newRow("100") << 100 << QByteArray();
    QTest::newRow("125") << 125 << QByteArray("1.25");
    QTest::newRow("150") << 150 << QByteArray("1.5");
    QTest::newRow("200") << 200 << QByteArray("2");
    // A percentage outside the offered ones gives no factor, the same as 100.
    QTest::newRow("not offered") << 175 << QByteArray();
}

void TestSettingsFile::scaleFactor()
{
    QFETCH(int, percent);
    QFETCH(QByteArray, factor);
    QCOMPARE(SettingsFile::scaleFactor(percent), factor);
}

void TestSettingsFile::windowScaleReachesQt_data()
{
    QTest::addColumn<QByteArray>("before"); // QT_SCALE_FACTOR as set from outside; empty: unset
    QTest::addColumn<int>("percent");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("150") << QByteArray() << 150 << QByteArray("1.5");
    QTest::newRow("100 sets nothing") << QByteArray() << 100 << QByteArray();
    QTest::newRow("outside wins") << QByteArray("3") << 125 << QByteArray("3");
}

void TestSettingsFile::windowScaleReachesQt()
{
    QFETCH(QByteArray, before);
    QFETCH(int, percent);
    QFETCH(QByteArray, after);
    // Both branches are needed because the environment belongs to the whole process and may
    // already hold a value from outside.
    if (before.isEmpty())
        qunsetenv("QT_SCALE_FACTOR");
    else
        qputenv("QT_SCALE_FACTOR", before);
    SettingsFile::applyWindowScale(percent);
    // qgetenv() returns an empty array for an unset variable, which is what the "100 sets nothing"
    // row expects.
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), after);
    qunsetenv("QT_SCALE_FACTOR");
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
