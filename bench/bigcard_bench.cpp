// tallyroll-bigcard-bench DIR [PURCHASES [RUNS]]
//     Makes DIR/Baza/00000001.dat of PURCHASES purchases (1,000,000: 110 MB) unless it is there, and
//     a small card 00000002.dat. Then starts the main window on DIR (offscreen unless
//     QT_QPA_PLATFORM says otherwise) and RUNS times (3) opens the big card, saves it,
//     records a purchase for its buyer (OK), deletes its first purchase, opens the small card after it,
//     opens the big card again and starts a new buyer (Ctrl+N). Each step prints how long it took and
//     the longest the window's thread went without running its events, stamped by a 5 ms timer, and the
//     resident size after it; then the medians.
#include "card_format.h"
#include "card_generator.h"
#include "main_window.h"
#include "memory_trim.h"
#include "services.h"
#include "shop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every box the bench meets is printed and answered No, unless a step wants its Yes: a
// bench run asks nobody.
class PrintedMessages final : public MessageService
{
public:
    void error(QWidget*, const QString& text) override { print("error", text); }
    bool ask(QWidget*, const QString& text) override
    {
        print("question", text);
        return yes;
    }
    Answer askYesNoCancel(QWidget*, const QString& text) override
    {
        print("question", text);
        return Answer::No;
    }
    void info(QWidget*, const QString& text) override { print("info", text); }

    bool yes = false;

private:
    static void print(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
    }
};

class NoShell final : public ShellService
{
public:
    bool open(const QString&) override { return false; }
};

// Stamps the event loop every 5 ms; the longest time between two stamps, the first taken
// when the step starts and the last when it ends, is the longest the window went deaf.
class GapProbe
{
public:
    GapProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { stamp(); });
    }

    struct Figures
    {
        double totalMs = 0;
        double longestGapMs = 0;
    };

    Figures measure(const std::function<void()>& step)
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
        step();
        stamp();
        m_timer.stop();
        return {static_cast<double>(m_last) / 1e6, static_cast<double>(m_longest) / 1e6};
    }

private:
    void stamp()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool makeCards(const QString& baza, int purchases)
{
    if (!QDir().mkpath(baza))
        return false;
    const QString big = baza + QStringLiteral("/00000001.dat");
    CardGenerator gen;
    const CardFields owner = gen.nextCard();
    if (!QFile::exists(big)) {
        std::vector<Purchase> all;
        all.reserve(static_cast<size_t>(purchases));
        for (int i = 0; i < purchases; ++i) {
            Purchase p = gen.nextPurchase();
            // Three items each, as a shop selling sets writes them: about 110 bytes a purchase.
            for (int k = p.itemLineCount() / 2; k < 3; ++k) {
                p.addItemLine(p.goods);
                p.addItemLine(QStringLiteral("SN%1").arg(3 * i + k, 8, 10, QLatin1Char('0')));
            }
            all.push_back(std::move(p));
        }
        if (!writeFile(big, CardFile::encodeCard(owner, all)))
            return false;
    }
    const QString small = baza + QStringLiteral("/00000002.dat");
    return QFile::exists(small) || writeFile(small, CardFile::encodeCard(gen.nextCard(), gen.nextPurchases()));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

// What the process holds now (VmRSS), where the system tells it; -1 elsewhere.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tallyroll-bigcard-bench DIR [PURCHASES [RUNS]]\n");
        return 2;
    }
    // As the program does.
    Platform::mergeFreedBlocksAtOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int purchases = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    if (!makeCards(dir + QStringLiteral("/Baza"), purchases)) {
        std::fprintf(stderr, "cannot write the cards into %s/Baza\n", qPrintable(dir));
        return 1;
    }
    std::printf("card: %.1f MB\n", static_cast<double>(QFile(dir + QStringLiteral("/Baza/00000001.dat")).size()) / 1e6);

    Shop shop;
    PrintedMessages messages;
    NoShell shell;
    SystemClock clock;
    const Services services {messages, shell, clock, dir};
    std::unique_ptr<MainWindow> window = Main(shop, services);
    window->waitForFirstReading();
    QAction* save = window->findChild<QAction*>(QStringLiteral("FileSave"));
    QAction* newBuyer = window->findChild<QAction*>(QStringLiteral("FileNewKlient"));
    QListWidget* list = window->findChild<QListWidget*>(QStringLiteral("PokupkiLst"));
    QPushButton* ok = window->findChild<QPushButton*>(QStringLiteral("kOK"));
    const auto box = [&window](const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    const int bigRow = shop.buyers.findFile(QStringLiteral("00000001.dat"));
    const int smallRow = shop.buyers.findFile(QStringLiteral("00000002.dat"));
    if (!save || !newBuyer || !list || !ok || bigRow < 0 || smallRow < 0) {
        std::fprintf(stderr, "the window or its cards are not as expected\n");
        return 1;
    }

    GapProbe probe;
    struct Step
    {
        const char* name;
        std::function<void()> run;
        std::vector<double> total;
        std::vector<double> gap;
    };
    std::vector<Step> steps;
    steps.push_back({"open big", [&] { window->showFoundPurchase(bigRow, -1, -1); }, {}, {}});
    steps.push_back({"save big", [&] { save->trigger(); }, {}, {}});
    // OK on a purchase for the big card's buyer while the card is open.
    steps.push_back(
        {"append to big",
         [&] {
             const BuyerEntry& buyer = shop.buyers.row(bigRow);
             box("PokupkaTxt0")->setText(buyer.surname);
             box("PokupkaTxt1")->setText(buyer.homePhone);
             box("PokupkaTxt2")->setText(buyer.workPhone);
             window->findChild<QComboBox*>(QStringLiteral("PokupkaTovar"))->setEditText(QStringLiteral("Чайник"));
             box("PokupkaTxt5")->setText(QStringLiteral("990"));
             ok->click();
         },
         {},
         {}});
    steps.push_back({"delete from big",
                     [&] {
                         list->setCurrentRow(0);
                         messages.yes = true;
                         QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                         QApplication::sendEvent(list, &press);
                         messages.yes = false;
                     },
                     {},
                     {}});
    steps.push_back({"open small after big", [&] { window->showFoundPurchase(smallRow, -1, -1); }, {}, {}});
    steps.push_back({"open big again", [&] { window->showFoundPurchase(bigRow, -1, -1); }, {}, {}});
    steps.push_back({"new buyer after big", [&] { newBuyer->trigger(); }, {}, {}});
    for (int run = 0; run < runs; ++run) {
        for (Step& step : steps) {
            const GapProbe::Figures f = probe.measure(step.run);
            step.total.push_back(f.totalMs);
            step.gap.push_back(f.longestGapMs);
            std::printf("%-22s %9.1f ms, longest gap %7.1f ms, %d lines listed, rss %.0f MB\n", step.name, f.totalMs,
                        f.longestGapMs, list->count(), residentMb());
            std::fflush(stdout);
        }
    }
    for (const Step& step : steps)
        std::printf("median %-15s %9.1f ms, longest gap %7.1f ms\n", step.name, median(step.total), median(step.gap));
    return 0;
}
