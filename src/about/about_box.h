#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <array>

class QFrame;
class QLabel;
class QPushButton;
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
    void Form_Load();
    void Label1_Click();
    void OK_Click();
    // Puts an auto-sized label at x, y; a text too long for the box is shortened in
    // the middle and shown whole in the tool tip.
    void placeLabel(QLabel* label, int x, int y, const QString& text);

    ShellService& m_shell;
    QString m_workingDir;
    QString m_webSite;
    QImage m_flag;
    bool m_linkPressed = false;

public:
    // Controls, named as their objectName ("Image1_0", "Label2_3" ... "Label2_7").
    std::array<QLabel*, 1> Image1 {};
    std::array<QLabel*, 8> Label2 {}; // the box uses 3 to 7
    QLabel* Label1 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* Picture1 = nullptr;
    QPushButton* OK = nullptr;
};
