#pragma once

#include <QDialog>

class QTextBrowser;
class ShellService;

// The help page in a window of the program's own, for a desktop with no browser to show it.
// Not modal, so the clerk reads while working; Esc closes it. A link within the page moves
// in it; any other goes to the desktop.
class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    // Shows the page at `pagePath` in the help window of `owner`, made on first use;
    // nothing happens when the page cannot be read, as with a browser. Returns the
    // window, or null.
    static HelpWindow* showPage(QWidget* owner, ShellService& shell, const QString& pagePath);

    QTextBrowser* browser() const { return m_browser; }

private:
    HelpWindow(QWidget* owner, ShellService& shell);

    QTextBrowser* m_browser = nullptr;
    ShellService& m_shell;
};
