#include "data_folder.h"
#include "main_window.h"
#include "memory_trim.h"
#include "modules.h"
#include "program_end.h"
#include "program_path.h"
#include "services.h"
#include "settings_file.h"
#include "settings_menu.h"
#include "shop.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <memory>
#include <utility>

namespace {

// The program's folder before the application object exists, the way Qt finds it later.
QString programDirBeforeApp(const char* argv0)
{
    const QString exe = Platform::executablePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QFileInfo(QFile::decodeName(argv0)).absolutePath();
}

} // namespace

int main(int argc, char* argv[])
{
    Platform::mergeFreedBlocksAtOnce();
    // The data lives beside the program, whatever the working folder; where the program's
    // folder is not ours to write (an installed package), in ~/Tallyroll.
    const QString programDir = programDirBeforeApp(argv[0]);
    const QString dataDir = DataFolder::choose(programDir, QDir::homePath());
    if (dataDir != programDir)
        DataFolder::prepare(dataDir, programDir);
    // The window scale has to be known before the application object is made.
    bool settingsCut = false;
    AppSettings settings = SettingsFile::load(dataDir, &settingsCut);
    SettingsFile::applyWindowScale(settings.scalePercent);

    // Made on the heap so that the program's end can close it before leaving.
    auto app = std::make_unique<QApplication>(argc, argv);
    // No display name: X11 would append it to every caption ("Запрос — …").
    QApplication::setApplicationName(QStringLiteral("tallyroll"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tallyroll/tallyroll.png")));
    // Desktop shells match the running window to tallyroll.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallyroll"));

    // The program speaks Russian whatever the desktop's language: Qt's own texts too
    // (the edit boxes' menus), where its translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    Shop shop;
    // A card folder of the shop's choosing, often one share for every till.
    shop.cardFolder = SettingsFile::cardFolder(settings, dataDir);
    // The window comes up at once; the cards are read behind it.
    shop.loadInBackground = true;
    // Each till keeps its own index of the cards on its own disk, never on the share.
    shop.indexCacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Other tills' purchases show here without F5.
    shop.followFolder = true;
    QtMessageService messages;
    QtShellService shell;
    SystemClock clock;
    const Services services {messages, shell, clock, dataDir};

    auto window = Main(shop, services);
    installModules(*window, shop, settings, services);
    if (settingsCut)
        tellSettingsCut(*window, services);
    // A till whose share is down says so, rather than showing an empty buyer list.
    const QString unreachable = cardFolderUnreachableMessage(settings, dataDir);
    if (!unreachable.isEmpty())
        QTimer::singleShot(0, window.get(),
                           [&messages, w = window.get(), unreachable] { messages.error(w, unreachable); });
    const int code = QApplication::exec();
    endRun(std::move(window), std::move(app), code);
}
