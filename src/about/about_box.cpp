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
#include <array>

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

void newLine(QWidget* parent, const QString& name, int x, int y, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(x, y, 320 - x + 1, 1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    line->setAutoFillBackground(true);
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
    drawFlag();

    // Centred on the screen rather than on the main window.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

AboutBox::~AboutBox() = default;

void AboutBox::createControls()
{
    QLabel* logoLabel = newLabel(this, QStringLiteral("Image1_0"));
    logoLabel->setGeometry(16, 8, 71, 126);
    logoLabel->setAlignment(Qt::AlignCenter);
    QPixmap logo(QString::fromUtf16(AboutSettings::kLogoResource));
    // A logo of another size is shrunk into the place, never grown over the texts.
    if (logo.width() > logoLabel->width() || logo.height() > logoLabel->height())
        logo = logo.scaled(logoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logoLabel->setPixmap(logo);

    // Author, e-mail, the caption of the web address, version, release date.
    const std::array<const char16_t*, 5> lines {AboutSettings::kAuthorName, AboutSettings::kAuthorEmail,
                                                AboutTexts::kSite, AboutTexts::kVersion, AboutSettings::kReleaseDate};
    std::array<QLabel*, lines.size()> labels {};
    for (size_t i = 0; i < lines.size(); ++i)
        labels[i] = newLabel(this, QStringLiteral("Label2_%1").arg(i + 3));
    for (size_t i = 0; i < lines.size(); ++i)
        placeLabel(labels[i], 104, 8 + 24 * static_cast<int>(i), QString::fromUtf16(lines[i]));

    m_linkLabel = newLabel(this, QStringLiteral("Label1"));
    QFont linkFont = font();
    linkFont.setUnderline(true);
    m_linkLabel->setFont(linkFont);
    QPalette linkPalette = m_linkLabel->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    m_linkLabel->setPalette(linkPalette);
    m_linkLabel->setCursor(Qt::PointingHandCursor);
    placeLabel(m_linkLabel, 152, 56, m_webSite);
    m_linkLabel->installEventFilter(this);

    // An etched separator: a dark line with a light one under it.
    newLine(this, QStringLiteral("Line1"), 8, 144, QGuiApplication::palette().color(QPalette::WindowText));
    newLine(this, QStringLiteral("Line2"), 8, 145, QGuiApplication::palette().color(QPalette::Base));

    m_flagLabel = newLabel(this, QStringLiteral("Picture1"));
    m_flagLabel->setGeometry(8, 152, 80, 45);

    auto* ok = new QPushButton(QString::fromUtf16(AboutTexts::kOK), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(232, 156, 89, 33);
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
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

void AboutBox::drawFlag()
{
    m_flag = QImage(m_flagLabel->size(), QImage::Format_RGB32);
    m_flag.fill(m_flagLabel->palette().color(QPalette::HighlightedText));
    QPainter painter(&m_flag);
    painter.fillRect(QRect(QPoint(0, 15), QPoint(79, 30)), QColor(0, 0, 255));
    painter.fillRect(QRect(QPoint(0, 31), QPoint(79, 45)), QColor(255, 0, 0));
    painter.end();
    m_flagLabel->setPixmap(QPixmap::fromImage(m_flag));
}

void AboutBox::openWebSite()
{
    // The pointer is over the link, whose hand would hide the box's hourglass.
    m_linkLabel->setCursor(Qt::WaitCursor);
    OpenURL(m_shell, this, m_webSite, m_workingDir);
    m_linkLabel->setCursor(Qt::PointingHandCursor);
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
    if (watched == m_linkLabel) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_linkPressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click is a press and a release on the link, as with a button.
            const bool click = m_linkPressed && mouse->button() == Qt::LeftButton &&
                m_linkLabel->rect().contains(mouse->position().toPoint());
            m_linkPressed = false;
            if (click)
                openWebSite();
        }
    }
    return QDialog::eventFilter(watched, event);
}
