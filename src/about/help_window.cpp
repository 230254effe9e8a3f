/*
 * Reads an HTML page from disk and shows it in a text browser inside a window of its own. showPage
 * reads the file first, so a failed read leaves an already open window as it was; it then reuses
 * the owner's HelpWindow or makes one, fills it, titles it and brings it to the front. Clicked
 * links come back through anchorClicked.
 */
#include "help_window.h"

#include "about_texts.h"
#include "safe_file.h"
#include "shell_service.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner, ShellService& shell)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("HelpWindow"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpText"));
    // Otherwise QTextBrowser would follow the link itself and replace the page; now a click only
    // emits anchorClicked.
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // "#sale" has only a fragment and scrolls here; "other.html#sale" has a path too, so it
        // goes to the shell.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            m_browser->scrollToAnchor(url.fragment());
        else
            m_shell.open(url.toString());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);

    // Wide enough for the page's tables, and no wider than the screen.
    QSize size(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 110, fontMetrics().lineSpacing() * 40);
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

HelpWindow* HelpWindow::showPage(QWidget* owner, ShellService& shell, const QString& pagePath)
{
    const ReadResult page = SafeFile::readAll(pagePath);
    if (page.error != FileError::None)
        return nullptr;
    // Closing only hides the dialog, so a window closed earlier is still the owner's child and is
    // found again.
    HelpWindow* window = owner ? owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window)
        window = new HelpWindow(owner, shell);
    window->m_browser->setHtml(QString::fromUtf8(page.data));
    const QString title = window->m_browser->documentTitle();
    window->setWindowTitle(title.isEmpty() ? QString::fromUtf16(AboutTexts::kHelpTitle) : title);
    window->show();
    window->raise();
    window->activateWindow();
    window->m_browser->setFocus();
    return window;
}
