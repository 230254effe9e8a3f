#include "card_folder.h"
#include "card_format.h"
#include "card_store.h"
#include "change_journal.h"
#include "exclusive_create.h"
#include "file_status.h"
#include "folder_listing.h"
#include "lock_files.h"
#include "native_path.h"
#include "process_identity.h"
#include "processors.h"
#include "program_path.h"
#include "test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <map>
#ifdef Q_OS_WIN
#include "windows_io.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A modification time with every digit of its nanoseconds in use; Windows keeps them to
// 100 ns, and symbolic links are not made there (QFile::link makes a shortcut file).
#ifdef Q_OS_WIN
constexpr int kNanoseconds = 123456700;
constexpr bool kLinks = false;
// Windows gives no boot id that stays put when the clock is set: it is left empty there.
constexpr bool kBootId = false;

void setTime(const QString& path, qint64 seconds, long nanoseconds)
{
    // A FILETIME counts 100 ns from 1601.
    const quint64 ticks = quint64(seconds + 11644473600LL) * 10000000ULL + quint64(nanoseconds / 100);
    const FILETIME time {DWORD(ticks & 0xffffffffu), DWORD(ticks >> 32)};
    const HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                                   FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    ::SetFileTime(h, nullptr, &time, &time);
    ::CloseHandle(h);
}
#else
constexpr int kNanoseconds = 123456789;
constexpr bool kLinks = true;
constexpr bool kBootId = true;

void setTime(const QString& path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                      {static_cast<time_t>(seconds), nanoseconds}};
    ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}
#endif

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listingGivesSizeAndFullTime();
    void statusKeepsOrFollowsLinks();
    void exclusiveCreateRefusesTakenName_data();
    void exclusiveCreateRefusesTakenName();
    void linkOntoTakenNameFailsAsTaken();
    void processes();
    void executablePath();
    void processorsFollowAffinity();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void windowsNamesKeepTheirUnits_data();
    void windowsNamesKeepTheirUnits();
    void oddNamesAreShownEscaped_data();
    void oddNamesAreShownEscaped();
    void cardWithLoneSurrogateKeepsItsName();

private:
    QTemporaryDir* m_tmp = nullptr;
    QString m_dir;
};

void TestPlatform::init()
{
    m_tmp = new QTemporaryDir;
    QVERIFY(m_tmp->isValid());
    m_dir = m_tmp->path() + QLatin1Char('/');
}

void TestPlatform::cleanup()
{
    delete m_tmp;
    m_tmp = nullptr;
}

// The listing tells plain files from others, and what it says of each name is what the
// file system holds down to the nanosecond, so that a change within a second shows.
void TestPlatform::listingGivesSizeAndFullTime()
{
    QVERIFY(writeBytes(m_dir + QStringLiteral("00000001.dat"), "Петров\r\n"));
    setTime(m_dir + QStringLiteral("00000001.dat"), 1141300000, 123456789);
    QVERIFY(writeBytes(m_dir + QStringLiteral(".hidden"), ""));
    if (kLinks)
        QVERIFY(QFile::link(m_dir + QStringLiteral("00000001.dat"), m_dir + QStringLiteral("link.dat")));
    QVERIFY(QDir(m_dir).mkdir(QStringLiteral("folder.dat")));

    Platform::FolderReader reader(native(m_dir));
    QVERIFY(reader.isOpen());
    using Kind = Platform::FolderReader::Entry::Kind;
    std::map<QByteArray, Kind> listed;
    Platform::FolderReader::Entry e;
    while (reader.next(e)) {
        QCOMPARE(qstrlen(e.name), e.length);
        listed[QByteArray(e.name, static_cast<qsizetype>(e.length))] = e.kind;
    }
    QList<QByteArray> names {".", "..", ".hidden", "00000001.dat", "folder.dat"};
    if (kLinks)
        names.append("link.dat");
    QCOMPARE(listed.size(), size_t(names.size()));
    for (const QByteArray& name : names)
        QVERIFY2(listed.count(name) == 1, name.constData());
    // A file system that does not say leaves it to statEntry.
    QVERIFY(listed["00000001.dat"] == Kind::Regular || listed["00000001.dat"] == Kind::Unknown);
    if (kLinks)
        QVERIFY(listed["link.dat"] == Kind::Link || listed["link.dat"] == Kind::Unknown);
    QVERIFY(listed["folder.dat"] == Kind::Other || listed["folder.dat"] == Kind::Unknown);

    Platform::FileInfo card;
    QCOMPARE(reader.statEntry("00000001.dat", card), 0);
    QCOMPARE(card.kind, Platform::FileInfo::Kind::Regular);
    QCOMPARE(card.size, qint64(QByteArray("Петров\r\n").size()));
    QCOMPARE(card.modifiedSeconds, qint64(1141300000));
    QCOMPARE(card.modifiedNanoseconds, kNanoseconds);
    // A link is looked at through to its file.
    if (kLinks) {
        Platform::FileInfo link;
        QCOMPARE(reader.statEntry("link.dat", link), 0);
        QCOMPARE(link.kind, Platform::FileInfo::Kind::Regular);
        QCOMPARE(link.modifiedNanoseconds, kNanoseconds);
    }
    Platform::FileInfo folder;
    QCOMPARE(reader.statEntry("folder.dat", folder), 0);
    QCOMPARE(folder.kind, Platform::FileInfo::Kind::Folder);
    Platform::FileInfo none;
    QCOMPARE(reader.statEntry("00000002.dat", none), ENOENT);

    const Platform::ReadHandle file = reader.openEntry(kLinks ? "link.dat" : "00000001.dat");
    QVERIFY(file.isOpen());
    QCOMPARE(file.size(), card.size);
    char buf[64];
    QCOMPARE(file.readSome(buf, sizeof buf), card.size);
    QCOMPARE(QByteArray(buf, static_cast<qsizetype>(card.size)), QByteArray("Петров\r\n"));
    QCOMPARE(file.readSome(buf, sizeof buf), qint64(0));
    QVERIFY(!reader.openEntry("00000002.dat").isOpen());

    QVERIFY(!Platform::FolderReader(native(m_dir + QStringLiteral("none"))).isOpen());
}

// A link left dangling still takes its name: the new-name rule and the lock ask of the
// name itself; what is replaced is what the link names.
void TestPlatform::statusKeepsOrFollowsLinks()
{
    if (!kLinks)
        QSKIP("no symbolic links made on Windows");
    QVERIFY(QFile::link(m_dir + QStringLiteral("gone.dat"), m_dir + QStringLiteral("dangling.dat")));
    setTime(m_dir + QStringLiteral("dangling.dat"), 1141300000, 5);
    Platform::FileInfo info;
    QCOMPARE(Platform::statusOf(native(m_dir + QStringLiteral("dangling.dat")), info, Platform::Links::Keep), 0);
    QCOMPARE(info.kind, Platform::FileInfo::Kind::Link);
    QCOMPARE(info.modifiedSeconds, qint64(1141300000));
    QCOMPARE(info.modifiedNanoseconds, 5);
    QCOMPARE(Platform::statusOf(native(m_dir + QStringLiteral("dangling.dat")), info, Platform::Links::Follow), ENOENT);
    QCOMPARE(Platform::statusOf(native(m_dir + QStringLiteral("none/x.dat")), info, Platform::Links::Keep), ENOENT);
}

void TestPlatform::exclusiveCreateRefusesTakenName_data()
{
    QTest::addColumn<QString>("taken"); // what holds the name already
    QTest::newRow("file") << QStringLiteral("file");
    if (kLinks)
        QTest::newRow("dangling link") << QStringLiteral("link");
    QTest::newRow("folder") << QStringLiteral("folder");
}

// Two tills creating the same new card: the second is told the name is taken, and what
// the first made stays as it was.
void TestPlatform::exclusiveCreateRefusesTakenName()
{
    QFETCH(QString, taken);
    const QString path = m_dir + QStringLiteral("00000001.dat");
    if (taken == QLatin1String("file"))
        QVERIFY(writeBytes(path, "first\r\n"));
    else if (taken == QLatin1String("link"))
        QVERIFY(QFile::link(m_dir + QStringLiteral("gone.dat"), path));
    else
        QVERIFY(QDir(m_dir).mkdir(QStringLiteral("00000001.dat")));
    const QStringList before = folderEntries(m_dir);

    const Platform::Created created = Platform::createExclusive(native(path), "second\r\n", Platform::NewFile {});
    QCOMPARE(created.error, EEXIST);
    QVERIFY(!created.wasCreated);
    QCOMPARE(folderEntries(m_dir), before);
    if (taken == QLatin1String("file"))
        QCOMPARE(readBytes(path), QByteArray("first\r\n"));

    // The free name next to it is made whole, and says when on the file's own clock.
    Platform::FileInfo written;
    const QString free = m_dir + QStringLiteral("00000002.dat");
    QCOMPARE(Platform::createExclusive(native(free), "second\r\n", Platform::NewFile {}, &written).error, 0);
    QCOMPARE(readBytes(free), QByteArray("second\r\n"));
    QCOMPARE(written.size, qint64(8));
    QCOMPARE(written.modifiedSeconds, QFileInfo(free).lastModified().toSecsSinceEpoch());
}

// The lock is taken by linking a file already written onto the lock's name: a name that
// is taken must fail as taken, never as a file system without links.
void TestPlatform::linkOntoTakenNameFailsAsTaken()
{
    QVERIFY(writeBytes(m_dir + QStringLiteral("mine"), "mine\n"));
    QVERIFY(writeBytes(m_dir + QStringLiteral("card.lock"), "theirs\n"));
    const int err =
        Platform::hardLink(native(m_dir + QStringLiteral("mine")), native(m_dir + QStringLiteral("card.lock")));
    QCOMPARE(err, EEXIST);
    QVERIFY(!Platform::linkMayBeUnsupported(err));
    QCOMPARE(readBytes(m_dir + QStringLiteral("card.lock")), QByteArray("theirs\n"));

    QCOMPARE(Platform::hardLink(native(m_dir + QStringLiteral("mine")), native(m_dir + QStringLiteral("free.lock"))),
             0);
    QCOMPARE(readBytes(m_dir + QStringLiteral("free.lock")), QByteArray("mine\n"));
    QCOMPARE(Platform::hardLink(native(m_dir + QStringLiteral("none")), native(m_dir + QStringLiteral("x.lock"))),
             ENOENT);
}

// A lock's owner is judged by these: a pid reused by another process must not look like
// the owner, so the start of a live process is known and stays the same.
void TestPlatform::processes()
{
    QCOMPARE(Platform::currentProcessId(), QCoreApplication::applicationPid());
    QVERIFY(!Platform::processGone(Platform::currentProcessId()));
    const qint64 start = Platform::processStartTicks(Platform::currentProcessId());
    QVERIFY(start > 0);
    QCOMPARE(Platform::processStartTicks(Platform::currentProcessId()), start);

    const qint64 dead = deadPid();
    QVERIFY(Platform::processGone(dead));
    QCOMPARE(Platform::processStartTicks(dead), qint64(0));

    QCOMPARE(!Platform::bootId().isEmpty(), kBootId);
    QVERIFY(!Platform::hostName().isEmpty());
}

// The program finds its folder by this before Qt can tell it.
void TestPlatform::executablePath()
{
    QCOMPARE(Platform::executablePath(), QCoreApplication::applicationFilePath());
}

void TestPlatform::namesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII") << QByteArray("00000001.dat") << true;
    QTest::newRow("UTF-8 Cyrillic and emoji") << QByteArray("Иванов 😀.dat") << true;
    QTest::newRow("Windows-1251") << QByteArray("\xC8\xE2\xE0\xED.dat") << false;
    QTest::newRow("cut sequence at the end") << QByteArray("a\xD0") << false;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("character ending in DC80 before a stray byte") << QByteArray("\xF0\x90\x82\x80\x80") << false;
}

void TestPlatform::namesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
#ifdef Q_OS_WIN
    if (!utf8)
        QSKIP("Windows names are UTF-16: bytes that are no UTF-8 name nothing there");
#endif
    const QString text = Platform::decodePath(bytes);
    QCOMPARE(Platform::encodePath(text), bytes);
    if (utf8)
        QCOMPARE(text, QString::fromUtf8(bytes));
}

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString out;
    for (const char16_t c : list)
        out += QChar(c);
    return out;
}

} // namespace

void TestPlatform::windowsNamesKeepTheirUnits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << u"00000001.dat"_s << QByteArray("00000001.dat");
    QTest::newRow("Cyrillic and emoji") << u"Иванов 😀.dat"_s << QByteArray("Иванов 😀.dat");
    QTest::newRow("lone high") << units({u'a', 0xD800, u'z'}) << QByteArray("a\xED\xA0\x80z");
    QTest::newRow("lone high at the end") << units({u'a', 0xDBFF}) << QByteArray("a\xED\xAF\xBF");
    QTest::newRow("lone low where bytes stand on POSIX") << units({0xDC80, u'.'}) << QByteArray("\xED\xB2\x80.");
    QTest::newRow("lone low past them") << units({0xDFFF}) << QByteArray("\xED\xBF\xBF");
    QTest::newRow("low before high") << units({0xDC00, 0xD800}) << QByteArray("\xED\xB0\x80\xED\xA0\x80");
    QTest::newRow("two highs, then a pair")
        << units({0xD800, 0xD83D, 0xDE00}) << QByteArray("\xED\xA0\x80\xF0\x9F\x98\x80");
}

// A Windows name goes to bytes and back unit for unit, and a valid one is plain UTF-8.
void TestPlatform::windowsNamesKeepTheirUnits()
{
#ifndef Q_OS_WIN
    QSKIP("POSIX names are bytes");
#else
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Platform::encodePath(name), bytes);
    QCOMPARE(Platform::decodePath(bytes), name);
    // What the wide calls are given, and what is made of what they list.
    const std::wstring wide = name.toStdWString();
    QVERIFY(WindowsIo::widePath(bytes) == wide);
    QVERIFY(WindowsIo::wideChild(L"C:\\Baza", bytes.constData()) == L"C:\\Baza\\" + wide);
    QCOMPARE(WindowsIo::narrowName(wide.c_str()), bytes);
#endif
}

void TestPlatform::oddNamesAreShownEscaped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << u"Иванов 😀.dat"_s << u"Иванов 😀.dat"_s;
    QTest::newRow("lone high") << units({u'a', 0xD800, u'.'}) << u"a\\uD800."_s;
    QTest::newRow("pair after a lone high")
        << units({0xDBFF, 0xD83D, 0xDE00}) << u"\\uDBFF"_s + units({0xD83D, 0xDE00});
#ifdef Q_OS_WIN
    QTest::newRow("lone low") << units({0xDCC8, 0xDCE2}) << u"\\uDCC8\\uDCE2"_s;
#else
    QTest::newRow("bytes") << Platform::decodePath("\xC8\xE2.dat") << u"\\xC8\\xE2.dat"_s;
#endif
}

void TestPlatform::oddNamesAreShownEscaped()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(Platform::shownPath(name), shown);
}

// A card another program named with a lone surrogate, which NTFS allows: listed, opened,
// appended to and saved under that very name, and no second file made beside it.
void TestPlatform::cardWithLoneSurrogateKeepsItsName()
{
#ifndef Q_OS_WIN
    QSKIP("a lone surrogate is a Windows name; POSIX odd bytes are the export test's");
#else
    const QString baza = m_dir + u"Baza/"_s;
    QVERIFY(QDir().mkpath(baza));
    const QString name = units({0xD800}) + u"Иванов"_s + units({0xDC80}) + u".dat"_s;
    const std::wstring wideBaza = QDir::toNativeSeparators(baza).toStdWString();
    const std::wstring wideName = name.toStdWString();
    QCOMPARE(wideName.size(), size_t(name.size()));
    CardFields buyer;
    buyer.surname = u"Иванов"_s;
    buyer.name = u"Пётр"_s;
    const QByteArray card = CardFile::encodeCard(buyer, {});
    {
        const HANDLE h = ::CreateFileW((wideBaza + wideName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        // NTFS takes any units; wine keeps names as UTF-8 on its host and refuses these.
        if (h == INVALID_HANDLE_VALUE)
            QSKIP(qPrintable(u"this system makes no file of such a name (error %1)"_s.arg(::GetLastError())));
        DWORD written = 0;
        QVERIFY(::WriteFile(h, card.constData(), DWORD(card.size()), &written, nullptr));
        QCOMPARE(qsizetype(written), card.size());
        QVERIFY(::CloseHandle(h));
    }
    // What the system itself lists: every .dat name, unit for unit.
    const auto systemListing = [&] {
        QStringList out;
        WIN32_FIND_DATAW data {};
        const HANDLE find = ::FindFirstFileW((wideBaza + L"*.dat").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return out;
        do {
            out << QString::fromWCharArray(data.cFileName);
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
        return out;
    };
    QCOMPARE(systemListing(), QStringList {name});

    const CardFolder folder(baza);
    QCOMPARE(folder.size(), size_t(1));
    QCOMPARE(CardFolder::textOf(folder.name(0)), name);
    QCOMPARE(CardFolder::shownName(name), u"\\uD800Иванов\\uDC80.dat"_s);

    CardStore store(baza);
    OpenCard opened;
    QVERIFY(store.open(name, opened).ok());
    QCOMPARE(opened.data().card.surname, u"Иванов"_s);
    Purchase bought;
    bought.day = u"2"_s;
    bought.month = 2;
    bought.year = u"2006"_s;
    bought.goods = u"Утюг"_s;
    bought.sum = u"10"_s;
    QVERIFY(store.append(name, bought).ok());
    Purchase more = bought;
    more.goods = u"Фен"_s;
    CardFields fields = opened.data().card;
    fields.name = u"Павел"_s;
    QVERIFY(store.save(opened, fields, {more}, 1).ok());
    QCOMPARE(systemListing(), QStringList {name});
    QVERIFY(store.open(name, opened).ok());
    QCOMPARE(opened.data().card.name, u"Павел"_s);
    QStringList goods;
    for (const Purchase& p : opened.data().purchases)
        goods << p.goods;
    goods.sort();
    QCOMPARE(goods, (QStringList {u"Утюг"_s, u"Фен"_s}));

    // The change journal names it so that it is found again by that name.
    const ChangeJournal::Tail tail = ChangeJournal::readSince(baza, 0, {});
    QVERIFY(!tail.names.empty());
    for (const QByteArray& noted : tail.names)
        QCOMPARE(Platform::decodePath(noted), name);
#endif
}

// The build's threads follow what the process may run on (taskset), not the machine.
void TestPlatform::processorsFollowAffinity()
{
#ifdef Q_OS_WIN
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    QVERIFY(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    QCOMPARE(Platform::usableProcessors(), static_cast<unsigned>(std::popcount(process)));
#else
    cpu_set_t was;
    QCOMPARE(::sched_getaffinity(0, sizeof was, &was), 0);
    const int allowed = CPU_COUNT(&was);
    QCOMPARE(Platform::usableProcessors(), static_cast<unsigned>(allowed));
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (CPU_ISSET(c, &was))
            cpus.push_back(c);
    }
    for (const size_t take : {size_t(1), size_t(2)}) {
        if (cpus.size() < take)
            continue;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (size_t i = 0; i < take; ++i)
            CPU_SET(cpus[i], &fewer);
        QCOMPARE(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
        const unsigned seen = Platform::usableProcessors();
        QCOMPARE(::sched_setaffinity(0, sizeof was, &was), 0);
        QCOMPARE(seen, static_cast<unsigned>(take));
    }
#endif
}

QTEST_GUILESS_MAIN(TestPlatform)

#include "test_platform.moc"
