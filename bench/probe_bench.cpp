// tallyroll-probe DIR [cold]   starts the program's main window on the program folder DIR (its
//                              Baza, its settings, the till's index cache; "cold": a cache
//                              folder of its own that starts empty, so every card is read and
//                              the cache written) and stamps the window thread's event loop
//                              every 5 ms from the first moment. Then, in turn: 10 s of
//                              nothing pressed after search-ready, the search window shown
//                              (Ctrl+F), queries typed key by key in it, a purchase recorded
//                              on a card (an append) and the card saved, the buyer list shown
//                              (F4) and F5 pressed in it. Prints, for each
//                              stretch, the longest gap between stamps and the 99th
//                              percentile of the gaps.
//                              TALLYROLL_PROBE_TRACE=MS also prints every gap over MS, and
//                              every event that took longer than MS to deliver: its time,
//                              type, receiver and how deep in other events it came.
#include "index_loader.h"
#include "main_window.h"
#include "modules.h"
#include "services.h"
#include "settings_file.h"
#include "shop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Answers every question with its default and says what was asked, so nothing modal stops
// the run.
class LoggedMessages final : public MessageService
{
public:
    void error(QWidget*, const QString& text) override { log("error", text); }
    bool ask(QWidget*, const QString& text) override
    {
        log("ask", text);
        return true;
    }
    Answer askYesNoCancel(QWidget*, const QString& text) override
    {
        log("ask", text);
        return Answer::Yes;
    }
    void info(QWidget*, const QString& text) override { log("info", text); }

private:
    static void log(const char* kind, const QString& text)
    {
        std::fprintf(stderr, "%s: %s\n", kind, text.toUtf8().constData());
    }
};

// Times each event it delivers, for the trace: a gap is the sum of what ran in it.
class TimedApplication final : public QApplication
{
public:
    TimedApplication(int& argc, char** argv, double traceOverMs)
        : QApplication(argc, argv)
        , m_overMs(traceOverMs)
    {
        m_clock.start();
    }
    // The probe's clock too, so that events and gaps are told in the same times.
    const QElapsedTimer& clock() const { return m_clock; }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_overMs <= 0)
            return QApplication::notify(receiver, event);
        const qint64 from = m_clock.nsecsElapsed();
        const int type = event->type();
        // The receiver may be gone once its event is delivered (a single shot's timer).
        const char* className = receiver->metaObject()->className();
        const QPointer<QObject> alive(receiver);
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = static_cast<double>(m_clock.nsecsElapsed() - from) / 1e6;
        if (ms > m_overMs)
            std::printf("  event %.1f ms ending at %.1f ms type %d depth %d to %s %s\n", ms,
                        static_cast<double>(m_clock.nsecsElapsed()) / 1e6, type, m_depth, className,
                        alive ? alive->objectName().toUtf8().constData() : "(gone)");
        return done;
    }

private:
    QElapsedTimer m_clock;
    double m_overMs;
    int m_depth = 0;
};

struct Stretch
{
    const char* name;
    double fromMs;
    double toMs;
};

class Probe
{
public:
    explicit Probe(const QElapsedTimer& clock)
        : m_clock(clock)
    {
        m_stamps.reserve(1 << 16);
        m_stamps.push_back(0);
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_stamps.push_back(now()); });
        m_timer.start();
    }

    double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

    void report(const Stretch& s, double traceOverMs) const
    {
        // A gap belongs to the stretch it ends in.
        std::vector<double> gaps;
        for (size_t i = 1; i < m_stamps.size(); ++i) {
            if (m_stamps[i] <= s.fromMs || m_stamps[i] > s.toMs)
                continue;
            const double gap = m_stamps[i] - m_stamps[i - 1];
            gaps.push_back(gap);
            if (traceOverMs > 0 && gap > traceOverMs)
                std::printf("  gap %.1f ms ending at %.1f ms\n", gap, m_stamps[i]);
        }
        std::sort(gaps.begin(), gaps.end());
        const double longest = gaps.empty() ? 0 : gaps.back();
        const double p99 = gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
        std::printf("%s ms %.1f stamps %zu longest_gap_ms %.1f p99_gap_ms %.1f\n", s.name, s.toMs - s.fromMs,
                    gaps.size(), longest, p99);
    }

private:
    const QElapsedTimer& m_clock;
    QTimer m_timer;
    std::vector<double> m_stamps;
};

// Runs the steps one after another from the event loop, each after its pause.
class Steps
{
public:
    void add(int afterMs, std::function<void()> step) { m_steps.push_back({afterMs, std::move(step)}); }
    void run()
    {
        if (m_next >= m_steps.size())
            return;
        const Step& s = m_steps[m_next++];
        QTimer::singleShot(s.afterMs, Qt::PreciseTimer, [this, &s] {
            s.run();
            run();
        });
    }

private:
    struct Step
    {
        int afterMs;
        std::function<void()> run;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "cold") != 0)) {
        std::fprintf(stderr, "usage: tallyroll-probe DIR [cold]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    const bool cold = argc == 3;
    const double traceOverMs = qEnvironmentVariableIntValue("TALLYROLL_PROBE_TRACE");

    bool settingsCut = false;
    auto* settings = new AppSettings(SettingsFile::load(programDir, &settingsCut));
    auto* app = new TimedApplication(argc, argv, traceOverMs);
    QApplication::setApplicationName(QStringLiteral("tallyroll"));
    Probe probe(app->clock());

    // As the program's start makes it; never freed, as the program leaves without tearing down.
    auto* shop = new Shop;
    shop->cardFolder = SettingsFile::cardFolder(*settings, programDir);
    shop->loadInBackground = true;
    auto* coldCache = new QTemporaryDir;
    shop->indexCacheDir = cold ? coldCache->path() : QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    shop->followFolder = true;
    auto* messages = new LoggedMessages;
    auto* shell = new QtShellService;
    auto* clock = new SystemClock;
    const Services services {*messages, *shell, *clock, programDir};
    MainWindow* window = Main(*shop, services).release();
    installModules(*window, *shop, *settings, services);

    std::vector<Stretch> stretches;
    double readyAt = -1;
    Steps steps;
    const auto begin = [&](const char* name) { stretches.push_back({name, probe.now(), -1}); };
    const auto end = [&] { stretches.back().toMs = probe.now(); };
    const auto start = [&] {
        readyAt = probe.now();
        stretches.push_back({"start_to_ready", 0, readyAt});
        begin("after_ready_10s");
        steps.run();
    };
    IndexLoader& loader = window->indexLoader();
    if (loader.ready())
        QTimer::singleShot(0, start);
    else
        QObject::connect(&loader, &IndexLoader::loaded, [&, started = false]() mutable {
            if (!std::exchange(started, true))
                start();
        });

    steps.add(10000, [&] {
        end();
        begin("search_shown");
        window->findChild<QAction*>(QStringLiteral("EditFound"))->trigger();
    });
    steps.add(300, [&] {
        end();
        begin("search_typing");
    });
    const QStringList queries {QStringLiteral("пет ив"), QStringLiteral("3081"), QStringLiteral("HZ-5775")};
    for (const QString& query : queries) {
        for (const QChar c : query) {
            steps.add(60, [window, c] {
                // As a keyboard sends it: the text with the press, whatever the layout.
                QLineEdit* box = window->findChild<QLineEdit*>(QStringLiteral("SearchQuery"));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(box, &press);
                QApplication::sendEvent(box, &release);
            });
        }
        steps.add(300, [window] { window->findChild<QLineEdit*>(QStringLiteral("SearchQuery"))->clear(); });
    }
    steps.add(300, [&] {
        end();
        window->findChild<QWidget*>(QStringLiteral("SearchWindow"))->hide();
        begin("append_and_save");
        window->startPurchaseForRow(shop->buyerCount() / 2);
    });
    steps.add(100, [window] {
        window->findChild<QComboBox*>(QStringLiteral("PokupkaTovar"))->setEditText(QStringLiteral("Утюг"));
        window->findChild<QLineEdit*>(QStringLiteral("PokupkaTxt5"))->setText(QStringLiteral("100"));
        window->findChild<QPushButton*>(QStringLiteral("kOK"))->click();
    });
    steps.add(300, [window] {
        QLineEdit* name = window->findChild<QLineEdit*>(QStringLiteral("BzDTxt2"));
        name->setText(name->text() + QStringLiteral("а"));
        window->findChild<QAction*>(QStringLiteral("FileSave"))->trigger();
    });
    steps.add(1000, [&] {
        end();
        begin("list_and_f5");
        window->findChild<QAction*>(QStringLiteral("FileList"))->trigger();
    });
    steps.add(300, [window] {
        QWidget* list = window->findChild<QWidget*>(QStringLiteral("FIOLst"));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QApplication::sendEvent(list, &release);
    });
    steps.add(8000, [&] {
        end();
        std::printf("cards %d cache %s ready_ms %.1f read_cards %d\n", shop->buyerCount(), cold ? "cold" : "kept",
                    readyAt, loader.readCards());
        for (const Stretch& s : stretches)
            probe.report(s, traceOverMs);
        std::fflush(stdout);
        coldCache->remove();
        std::_Exit(0);
    });
    (void)settingsCut;
    (void)app;
    return QApplication::exec();
}
