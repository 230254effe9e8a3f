#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class ShellService;

// The About box: logo, author, e-mail, web address, version, release date and the
// small flag. Modal; OK (or Enter) and the close box close it, Esc does not.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    // The link's handler starts in workingDir, the program folder.
    explicit AboutBox(ShellService& shell, QWidget* parent = nullptr, const QString& workingDir = QString());
    ~AboutBox() override;

    // The address the link label shows and opens.
    QString webSite() const { return m_webSite; }
    // The flag as drawn on load; Picture1 shows this surface.
    const QImage& flag() const { return m_flag; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Draws the flag once into an image of its own, so repaints only copy it.
    void drawFlag();
    void openWebSite();
    // Puts an auto-sized label at x, y; a text too long for the box is shortened in
    // the middle and shown whole in the tool tip.
    void placeLabel(QLabel* label, int x, int y, const QString& text);

    ShellService& m_shell;
    QString m_workingDir;
    QString m_webSite;
    QImage m_flag;
    bool m_linkPressed = false;

    QLabel* m_linkLabel = nullptr; // Label1, the web address
    QLabel* m_flagLabel = nullptr; // Picture1
};
