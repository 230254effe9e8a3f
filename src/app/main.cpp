#include "data_folder.h"
#include "main_window.h"
#include "modules.h"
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
#include <QTranslator>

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

    QApplication app(argc, argv);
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
    // The window comes up at once; the cards are read behind it.
    shop.loadInBackground = true;
    // Each till keeps its own index of the cards on its own disk, never on the share.
    shop.indexCacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QtMessageService messages;
    QtShellService shell;
    SystemClock clock;
    const Services services {messages, shell, clock, dataDir};

    const auto window = Main(shop, services);
    installModules(*window, shop, settings, services);
    if (settingsCut)
        tellSettingsCut(*window, services);
    return app.exec();
}
