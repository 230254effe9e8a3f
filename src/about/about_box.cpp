#include "about_box.h"

#include "about_settings.h"
#include "about_texts.h"
#include "open_url.h"
#include "ui_fonts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

// The box is laid out in 96-dpi pixels, so the font is given in pixels too:
// 16 px is 12 points at 96 dpi, and the captions keep fitting their places
// whatever the screen's dpi setting.
constexpr int kFontPixels = 16;
constexpr int kClientWidth = 334;
constexpr int kClientHeight = 202;
constexpr int kLabelRightMargin = 2;

QFont aboutFont()
{
    return UiFonts::boldPixels(kFontPixels);
}

QLabel* newLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Settings are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* newLine(QWidget* parent, const QString& name, int x, int y, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(x, y, 320 - x + 1, 1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

AboutBox::AboutBox(ShellService& shell, QWidget* parent, const QString& workingDir)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::MSWindowsFixedSizeDialogHint)
    , m_shell(shell)
    , m_workingDir(workingDir)
    , m_webSite(QString::fromUtf16(AboutSettings::kWebSite))
{
    setObjectName(QStringLiteral("frmOprog"));
    setWindowTitle(QString::fromUtf16(AboutTexts::kTitle));
    setModal(true);
    setFont(aboutFont());
    setFixedSize(kClientWidth, kClientHeight);
    createControls();
    Form_Load();

    // Centred on the screen rather than on the main window.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutBox::~AboutBox() = default;

void AboutBox::createControls()
{
    Image1[0] = newLabel(this, QStringLiteral("Image1_0"));
    Image1[0]->setGeometry(16, 8, 71, 126);
    Image1[0]->setAlignment(Qt::AlignCenter);
    QPixmap logo(QString::fromUtf16(AboutSettings::kLogoResource));
    // A logo of another size is shrunk into the place, never grown over the texts.
    if (logo.width() > Image1[0]->width() || logo.height() > Image1[0]->height())
        logo = logo.scaled(Image1[0]->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1[0]->setPixmap(logo);

    for (int i = 3; i <= 7; ++i)
        Label2[i] = newLabel(this, QStringLiteral("Label2_%1").arg(i));
    placeLabel(Label2[3], 104, 8, QString::fromUtf16(AboutSettings::kAuthorName));
    placeLabel(Label2[4], 104, 32, QString::fromUtf16(AboutSettings::kAuthorEmail));
    placeLabel(Label2[5], 104, 56, QString::fromUtf16(AboutTexts::kSite));
    placeLabel(Label2[6], 104, 80, QString::fromUtf16(AboutTexts::kVersion));
    placeLabel(Label2[7], 104, 104, QString::fromUtf16(AboutSettings::kReleaseDate));

    Label1 = newLabel(this, QStringLiteral("Label1"));
    QFont linkFont = font();
    linkFont.setUnderline(true);
    Label1->setFont(linkFont);
    QPalette linkPalette = Label1->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    Label1->setPalette(linkPalette);
    Label1->setCursor(Qt::PointingHandCursor);
    placeLabel(Label1, 152, 56, m_webSite);
    Label1->installEventFilter(this);

    // An etched separator: a dark line with a light one under it.
    Line1 = newLine(this, QStringLiteral("Line1"), 8, 144, QGuiApplication::palette().color(QPalette::WindowText));
    Line2 = newLine(this, QStringLiteral("Line2"), 8, 145, QGuiApplication::palette().color(QPalette::Base));

    Picture1 = newLabel(this, QStringLiteral("Picture1"));
    Picture1->setGeometry(8, 152, 80, 45);

    OK = new QPushButton(QString::fromUtf16(AboutTexts::kOK), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setGeometry(232, 156, 89, 33);
    OK->setDefault(true);
    OK->setFocus();
    connect(OK, &QPushButton::clicked, this, &AboutBox::OK_Click);
}

void AboutBox::placeLabel(QLabel* label, int x, int y, const QString& text)
{
    label->setText(text);
    label->adjustSize();
    const int room = kClientWidth - kLabelRightMargin - x;
    if (label->width() > room) {
        const int padding = label->width() - label->fontMetrics().horizontalAdvance(text);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, room - padding));
        label->setToolTip(text);
        label->adjustSize();
    }
    label->move(x, y);
}

void AboutBox::Form_Load()
{
    // Drawn once into an image of its own, so repaints only copy it.
    m_flag = QImage(Picture1->size(), QImage::Format_RGB32);
    m_flag.fill(Picture1->palette().color(QPalette::HighlightedText));
    QPainter painter(&m_flag);
    painter.fillRect(QRect(QPoint(0, 15), QPoint(79, 30)), QColor(0, 0, 255));
    painter.fillRect(QRect(QPoint(0, 31), QPoint(79, 45)), QColor(255, 0, 0));
    painter.end();
    Picture1->setPixmap(QPixmap::fromImage(m_flag));
}

void AboutBox::Label1_Click()
{
    // The pointer is over the link, whose hand would hide the box's hourglass.
    Label1->setCursor(Qt::WaitCursor);
    OpenURL(m_shell, this, m_webSite, m_workingDir);
    Label1->setCursor(Qt::PointingHandCursor);
}

void AboutBox::OK_Click()
{
    accept();
}

void AboutBox::keyPressEvent(QKeyEvent* event)
{
    // The box has no cancel button: Esc is swallowed here and goes nowhere else.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_linkPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click is a press and a release on the link, as with a button.
            const bool click = m_linkPressed && mouse->button() == Qt::LeftButton &&
                Label1->rect().contains(mouse->position().toPoint());
            m_linkPressed = false;
            if (click)
                Label1_Click();
        }
    }
    return QDialog::eventFilter(watched, event);
}
