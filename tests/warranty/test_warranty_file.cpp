/*
 * Checks the text format of the warranty terms in both directions: the exact bytes encode() gives,
 * the way through a real folder with save() and load(), and what decode() makes of damaged input.
 * Expected values are built with terms(), and each _data function feeds its rows to the test of
 * the same name. Damaged input yields no error: a line that can't be read is dropped, and the
 * default period falls back to 12 months.
 */
#include "test_files.h"
#include "warranty_file.h"
#include "write_barrier.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the terms travel in test data columns, which keep their values as QVariant. It has to stand
// outside any namespace.
Q_DECLARE_METATYPE(WarrantyTerms)

namespace {

// An entry with 0 months has no period of its own; it is written as "по умолчанию" and is there
// for its mark.
WarrantyTerms terms(int defaultMonths, const QList<WarrantyTerms::Entry>& entries)
{
    WarrantyTerms t;
    t.setDefaultMonths(defaultMonths);
    for (const WarrantyTerms::Entry& e : entries)
        t.set(e);
    return t;
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

class TestWarrantyFile : public QObject
{
    Q_OBJECT
private slots:
    void writtenForPeople();
    void roundTrip_data();
    void roundTrip();
    void damaged_data();
    void damaged();
    void lookupIgnoresCaseAndBlanks();
    void missingFileGivesDefaults();
    void unwritableFolderKeepsOldFile();
};

void TestWarrantyFile::writtenForPeople()
{
    const WarrantyTerms t = terms(12, {{u"Телевизор"_s, 24, true}, {u"Утюг"_s, 6, false}, {u"Холодильник"_s, 0, true}});
    // Compared byte for byte, so the CRLF ends, the empty line between sections and the wording
    // are all fixed here.
    QCOMPARE(WarrantyFile::encode(t),
             utf8(u"; Сроки гарантии в месяцах со дня продажи.\r\n"
                  u"; Товар=месяцы; «, технически сложный» после срока: возврат в течение 15 дней.\r\n"
                  u"[Общие]\r\n"
                  u"По умолчанию=12\r\n"
                  u"\r\n"
                  u"[Сроки]\r\n"
                  u"Телевизор=24, технически сложный\r\n"
                  u"Утюг=6\r\n"
                  u"Холодильник=по умолчанию, технически сложный\r\n"_s));
}

void TestWarrantyFile::roundTrip_data()
{
    QTest::addColumn<WarrantyTerms>("terms");
    QTest::newRow("defaults") << WarrantyTerms();
    QTest::newRow("default changed, no goods") << terms(36, {});
    // 999 and 1 are the two ends of the range; 0 and 1000 are refused as written periods in the
    // damaged rows.
    QTest::newRow("periods and marks") << terms(
        6, {{u"Телевизор"_s, 24, true}, {u"Утюг"_s, 999, false}, {u"Холодильник"_s, 0, true}, {u"Чайник"_s, 1, false}});
    // What the line syntax could misread: "=" in a name, brackets, a section's name,
    // the default's own key, a comment mark inside.
    QTest::newRow("syntax in names") << terms(12,
                                              {{u"Кабель HDMI=2 м"_s, 3, false},
                                               {u"[Акция] Телевизор"_s, 24, false},
                                               {u"[Общие]"_s, 5, false},
                                               {u"По умолчанию"_s, 7, true},
                                               {u"Пульт; запасной #2"_s, 2, false},
                                               {u"=24"_s, 4, false}});
}

void TestWarrantyFile::roundTrip()
{
    // From here on the name means the fetched value and hides the helper function terms().
    QFETCH(WarrantyTerms, terms);
    QTemporaryDir dir;
    QCOMPARE(WarrantyFile::save(dir.path(), terms), FileError::None);
    // The file holds just what encode() gives, with no line end translated on the way to disk.
    QCOMPARE(readBytes(dir.path() + u"/Garantiya.ini"_s), WarrantyFile::encode(terms));
    QCOMPARE(WarrantyFile::load(dir.path()), terms);
}

void TestWarrantyFile::damaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<WarrantyTerms>("terms");
    // The default here is 24 and not the built-in 12, so a row also shows whether it was read. The
    // goods section comes last, so lines appended to it are taken as goods.
    const QByteArray head = utf8(u"[Общие]\nПо умолчанию=24\n[Сроки]\n"_s);
    QTest::newRow("empty") << QByteArray() << WarrantyTerms();
    QTest::newRow("LF, BOM, blanks around")
        << QByteArray("\xEF\xBB\xBF") + utf8(u"  [ Сроки ]  \n  Утюг = 6  \n"_s) << terms(12, {{u"Утюг"_s, 6, false}});
    QTest::newRow("CR alone") << utf8(u"[Сроки]\rУтюг=6\rЧайник=3\r"_s)
                              << terms(12, {{u"Утюг"_s, 6, false}, {u"Чайник"_s, 3, false}});
    QTest::newRow("sections in any case") << utf8(u"[общие]\nпо умолчанию=3\n[СРОКИ]\nУтюг=6, ТЕХНИЧЕСКИ СЛОЖНЫЙ\n"_s)
                                          << terms(3, {{u"Утюг"_s, 6, true}});
    // Written periods run from 1 to 999. Even 0 is refused here, though an entry uses it to mean
    // the default.
    QTest::newRow("periods out of range") << head + utf8(u"А=0\nБ=1000\nВ=-5\nГ=\nД=12345\n"_s) << terms(24, {});
    QTest::newRow("default out of range") << utf8(u"[Общие]\nПо умолчанию=0\n"_s) << WarrantyTerms();
    QTest::newRow("default not a number") << utf8(u"[Общие]\nПо умолчанию=год\n"_s) << WarrantyTerms();
    // The whole line goes, not just the words after the 6, and the next line is still read.
    QTest::newRow("unknown words after a period")
        << head + utf8(u"Утюг=6 мес.\nЧайник=3\n"_s) << terms(24, {{u"Чайник"_s, 3, false}});
    QTest::newRow("goods before any section")
        << utf8(u"Утюг=6\n[Сроки]\nЧайник=3\n"_s) << terms(12, {{u"Чайник"_s, 3, false}});
    // An unknown heading ends the goods section, so Чайник is not taken.
    QTest::newRow("unknown section") << head + utf8(u"Утюг=6\n[Прочее]\nЧайник=3\n"_s)
                                     << terms(24, {{u"Утюг"_s, 6, false}});
    // The lone bracket is no heading and doesn't end the section: Миксер after it still counts.
    QTest::newRow("comments and stray lines")
        << head + utf8(u"; Утюг=6\n# Чайник=3\nпросто текст\n[\nМиксер=2\n"_s) << terms(24, {{u"Миксер"_s, 2, false}});
    // Names match in any case, and the later line replaces the whole entry, its spelling included:
    // "утюг" stays, with 9 and the mark.
    QTest::newRow("the later line wins") << head + utf8(u"Утюг=6\nутюг=9, технически сложный\n"_s)
                                         << terms(24, {{u"утюг"_s, 9, true}});
    // The default period without the mark says nothing special about the goods, so the entry is
    // removed.
    QTest::newRow("a later default line drops it") << head + utf8(u"Утюг=6\nУтюг=по умолчанию\n"_s) << terms(24, {});
    QTest::newRow("no name") << head + utf8(u"=6\n  =7\n"_s) << terms(24, {});
    // Each of the three bad bytes becomes one U+FFFD and the line still counts; the last line has
    // no "=" and is dropped.
    QTest::newRow("not UTF-8") << head + QByteArray("\xFF\xFE\xC0=6\n\x80")
                               << terms(24, {{u"\uFFFD\uFFFD\uFFFD"_s, 6, false}});
    // The length is given because the literal would otherwise end at its NUL.
    QTest::newRow("NUL bytes") << head + QByteArray("A\0B=6\n", 6) << terms(24, {{u"A\0B"_s, 6, false}});
}

void TestWarrantyFile::damaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(WarrantyTerms, terms);
    const WarrantyTerms read = WarrantyFile::decode(bytes);
    // The two parts are compared apart, so a failure tells whether the default or the goods went
    // wrong.
    QCOMPARE(read.defaultMonths(), terms.defaultMonths());
    QCOMPARE(read.entries(), terms.entries());
    // What was read is written so that it reads back the same.
    QCOMPARE(WarrantyFile::decode(WarrantyFile::encode(read)), read);
}

void TestWarrantyFile::lookupIgnoresCaseAndBlanks()
{
    const WarrantyTerms t = terms(12, {{u" Телевизор "_s, 24, true}});
    QCOMPARE(t.termOf(u"телевизор"_s).months, 24);
    QVERIFY(t.termOf(u"ТЕЛЕВИЗОР  "_s).complex);
    // The whole name has to match: a longer name beginning with a known one gets the default 12
    // and no mark.
    QCOMPARE(t.termOf(u"Телевизор LG"_s).months, 12);
    QVERIFY(!t.termOf(u"Телевизор LG"_s).complex);
}

void TestWarrantyFile::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    QCOMPARE(WarrantyFile::load(dir.path()), WarrantyTerms());
    // A folder in the file's place reads as no file.
    QVERIFY(QDir(dir.path()).mkdir(u"Garantiya.ini"_s));
    QCOMPARE(WarrantyFile::load(dir.path()), WarrantyTerms());
}

void TestWarrantyFile::unwritableFolderKeepsOldFile()
{
    QTemporaryDir dir;
    // Saved while the folder is still writable, to have an old file that the refused save could
    // harm.
    QCOMPARE(WarrantyFile::save(dir.path(), terms(12, {{u"Утюг"_s, 6, false}})), FileError::None);
    const QByteArray before = readBytes(dir.path() + u"/Garantiya.ini"_s);
    FileError error = FileError::None;
    {
        // The block takes the barrier down before the temporary folder is removed, which needs the
        // write permission back. A failing QVERIFY leaves through the same destructor.
        const WriteBarrier barrier(dir.path(), u"Garantiya.ini"_s);
        QVERIFY(barrier.isUp());
        error = WarrantyFile::save(dir.path(), terms(24, {}));
    }
    // Compared outside the block, when the permissions are already restored.
    QCOMPARE(error, FileError::WriteProtected);
    QCOMPARE(readBytes(dir.path() + u"/Garantiya.ini"_s), before);
}

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestWarrantyFile)
#include "test_warranty_file.moc"
