#include "declare.h"
#include "frm_forma.h"
#include "services.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallyroll"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(u"Таллирол"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tallyroll/tallyroll.png")));
    // Desktop shells match the running window to tallyroll.desktop by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallyroll"));

    Declare declare;
    QtMessageService messages;
    QtShellService shell;
    SystemClock clock;
    // The data lives beside the program, whatever the working folder.
    const Services services {messages, shell, clock, QCoreApplication::applicationDirPath()};

    const auto window = Main(declare, services);
    return app.exec();
}
