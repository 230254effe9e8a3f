#include "declare.h"
#include "frm_forma.h"
#include "services.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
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

    Declare declare;
    // The window comes up at once; the cards are read behind it.
    declare.LoadInBackground = true;
    QtMessageService messages;
    QtShellService shell;
    SystemClock clock;
    // The data lives beside the program, whatever the working folder.
    const Services services {messages, shell, clock, QCoreApplication::applicationDirPath()};

    const auto window = Main(declare, services);
    return app.exec();
}
