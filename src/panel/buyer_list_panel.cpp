#include "buyer_list_panel.h"

#include "buyer_list_model.h"
#include "close_button.h"
#include "shop.h"
#include "index_loader.h"
#include "load_texts.h"
#include "panel_texts.h"
#include "type_ahead.h"
#include "ui_fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kDesignedWidth = 320;
constexpr int kDesignedHeight = 280;

QFont panelFont()
{
    // 9.75 pt at 96 dpi.
    return UiFonts::boldPixels(13);
}

// A horizontal or vertical line from one point up to, not including, the other.
void drawLine(QImage& image, int x1, int y1, int x2, int y2, const QColor& colour)
{
    QPainter painter(&image);
    if (y1 == y2)
        painter.fillRect(QRect(QPoint(qMin(x1, x2), y1), QSize(qAbs(x2 - x1), 1)), colour);
    else
        painter.fillRect(QRect(QPoint(x1, qMin(y1, y2)), QSize(1, qAbs(y2 - y1))), colour);
}

} // namespace

BuyerListPanel::BuyerListPanel(Shop& shop, const QString& programDir, QWidget* parent)
    : QWidget(parent)
    , m_d(shop)
{
    setObjectName(QStringLiteral("UsrForma"));
    // The panel lies over the main window's controls, so it paints all of its area.
    setAutoFillBackground(true);
    setFont(panelFont());
    createControls();
    resize(kDesignedWidth, kDesignedHeight);
    drawFrame();

    m_d.appDir = appDirFrom(programDir);
    m_loader = new IndexLoader(m_d, this);
    connect(m_loader, &IndexLoader::progressChanged, this, &BuyerListPanel::showProgress);
    connect(m_loader, &IndexLoader::loaded, this, &BuyerListPanel::indexLoaded);
    LoadBaza();
}

BuyerListPanel::~BuyerListPanel() = default;

void BuyerListPanel::createControls()
{
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    setLabel(Label1, QString::fromUtf16(PanelTexts::kTotal));

    VsegoLbl = new QLabel(this);
    VsegoLbl->setObjectName(QStringLiteral("VsegoLbl"));
    VsegoLbl->move(160, 8);
    setLabel(VsegoLbl, QString::fromUtf16(PanelTexts::kTotalDesigned));

    Close1 = new Close(this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setGeometry(296, 4, 22, 20);
    connect(Close1, &ImageButton::CLICKED, this, &BuyerListPanel::hideRequested);

    m_model = new BuyerListModel(m_d.buyers, this);
    FIOLst = new QListView(this);
    FIOLst->setObjectName(QStringLiteral("FIOLst"));
    FIOLst->setGeometry(8, 26, 305, 180);
    FIOLst->setUniformItemSizes(true);
    FIOLst->setSelectionMode(QAbstractItemView::SingleSelection);
    FIOLst->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FIOLst->setModel(m_model);
    FIOLst->installEventFilter(this);
    FIOLst->viewport()->installEventFilter(this);
    connect(FIOLst->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BuyerListPanel::showDetails);
    connect(FIOLst, &QAbstractItemView::doubleClicked, this, &BuyerListPanel::openSelected);
    // The list's own search reads every line and never matches, for each line starts
    // with its number.
    connect(new TypeAhead(FIOLst), &TypeAhead::typed, this, &BuyerListPanel::jumpTo);
    setFocusProxy(FIOLst);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(8, 208);
    setLabel(Label2, QString::fromUtf16(PanelTexts::kHomePhone));

    TelTxt1 = new QLabel(this);
    TelTxt1->setTextFormat(Qt::PlainText);
    TelTxt1->setObjectName(QStringLiteral("TelTxt1"));
    TelTxt1->move(80, 208);

    ReLoad = new QPushButton(QString::fromUtf16(PanelTexts::kReLoad), this);
    ReLoad->setObjectName(QStringLiteral("ReLoad"));
    ReLoad->setGeometry(224, 208, 89, 33);
    ReLoad->installEventFilter(this);
    connect(ReLoad, &QPushButton::clicked, this, &BuyerListPanel::LoadBaza);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(8, 232);
    setLabel(Label3, QString::fromUtf16(PanelTexts::kWorkPhone));

    TelTxt2 = new QLabel(this);
    TelTxt2->setTextFormat(Qt::PlainText);
    TelTxt2->setObjectName(QStringLiteral("TelTxt2"));
    TelTxt2->move(80, 232);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->move(8, 256);
    setLabel(Label4, QString::fromUtf16(PanelTexts::kFile));

    FileTxt = new QLabel(this);
    FileTxt->setTextFormat(Qt::PlainText);
    FileTxt->setObjectName(QStringLiteral("FileTxt"));
    FileTxt->move(80, 256);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("ListLoadProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setGeometry(FIOLst->geometry());
    m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress->setBackgroundRole(QPalette::Base);
    m_progress->setAutoFillBackground(true);
    m_progress->hide();

    clearDetails();
}

void BuyerListPanel::drawFrame()
{
    const int w = width();
    const int h = height();
    m_surface = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(Qt::transparent);
    const QColor white = Qt::white;
    const QColor black = Qt::black;
    const QColor light = palette().color(QPalette::Midlight);
    // Qt paints the application workspace (QMdiArea) with the Dark role.
    const QColor workspace = palette().color(QPalette::Dark);
    drawLine(m_surface, 0, 0, 0, h - 1, white);
    drawLine(m_surface, 0, 0, w - 1, 0, white);
    drawLine(m_surface, 1, 1, 1, h - 2, light);
    drawLine(m_surface, 1, 1, w - 2, 1, light);
    drawLine(m_surface, 1, h - 2, w - 2, h - 2, workspace);
    drawLine(m_surface, 0, h - 1, w, h - 1, black);
    drawLine(m_surface, w - 2, 1, w - 2, h - 1, workspace);
    drawLine(m_surface, w - 1, 0, w - 1, h, black);
}

void BuyerListPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void BuyerListPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FIOLst->resize(qMax(0, width() - 16), FIOLst->height());
    m_progress->setGeometry(FIOLst->geometry());
    Close1->move(width() - 27, Close1->y());
}

void BuyerListPanel::LoadBaza()
{
    m_loader->start();
    if (!m_d.loadInBackground)
        m_loader->wait();
}

void BuyerListPanel::waitForIndex()
{
    if (m_loader->ready() || !m_loader->running())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_loader->wait();
    QGuiApplication::restoreOverrideCursor();
}

void BuyerListPanel::showProgress(int done, int total)
{
    // Only the first reading: a rebuild keeps the old list in sight until it is done.
    m_progress->setText(LoadTexts::progress(done, total));
    m_progress->setVisible(m_loader->running() && !m_loader->ready());
}

void BuyerListPanel::indexLoaded()
{
    m_progress->hide();
    // An empty folder gives the same picture as a refill of an empty index.
    ReFIO();
}

void BuyerListPanel::ReFIO()
{
    showList(m_d.buyers.viewCount());
}

void BuyerListPanel::showList(int count)
{
    setLabel(VsegoLbl, QLatin1Char(' ') + QString::number(m_d.buyerCount()));
    clearDetails();
    m_model->refill(count);
}

void BuyerListPanel::setLabel(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void BuyerListPanel::clearDetails()
{
    setLabel(TelTxt1, QString());
    setLabel(TelTxt2, QString());
    setLabel(FileTxt, QString());
}

int BuyerListPanel::selectedPosition() const
{
    const QModelIndexList selected = FIOLst->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void BuyerListPanel::showDetails()
{
    const int position = selectedPosition();
    const int row = position < 0 ? -1 : m_d.buyers.viewRow(position);
    if (row < 0 || row >= m_d.buyerCount()) {
        clearDetails();
        return;
    }
    const BuyerEntry& entry = m_d.buyers.row(row);
    setLabel(TelTxt1, entry.homePhone);
    setLabel(TelTxt2, entry.workPhone);
    setLabel(FileTxt, entry.fileName);
}

void BuyerListPanel::openSelected()
{
    const int position = selectedPosition();
    if (position < 0)
        return;
    const int row = m_d.buyers.viewRow(position);
    if (row < 0 || row >= m_d.buyerCount())
        return;
    // Hidden first, so the card's own messages show over the main window alone.
    Q_EMIT hideRequested();
    Q_EMIT openRequested(row);
}

// The list's own moves go wrong after a refill: with no current line every move lands on
// the first line, and a current line set without a selection is neither selected by Home
// nor scrolled to. Those cases are done here; a move from a selected line is the list's.
bool BuyerListPanel::stepList(int key)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return false;
    int target;
    if (key == Qt::Key_Home) {
        target = 0;
    } else if (key == Qt::Key_End) {
        target = count - 1;
    } else if (selectedPosition() < 0) {
        // With nothing selected the first arrow press selects the line that has the focus
        // mark (the first one after a refill) rather than stepping past it.
        const QModelIndex current = FIOLst->currentIndex();
        target = current.isValid() ? current.row() : 0;
    } else {
        return false;
    }
    showLine(target);
    return true;
}

void BuyerListPanel::jumpTo(const QString& typed)
{
    const int position = m_d.buyers.firstStartingWith(typed);
    // Lines past the last refill are not in the list yet.
    if (position >= 0 && position < m_model->rowCount()) {
        showLine(position);
        return;
    }
    // A blank that names nobody selects the focused line, as the list's Space does.
    const QModelIndex current = FIOLst->currentIndex();
    if (typed == QStringLiteral(" ") && selectedPosition() < 0 && current.isValid())
        showLine(current.row());
}

void BuyerListPanel::showLine(int position)
{
    const QModelIndex at = m_model->index(position);
    FIOLst->setCurrentIndex(at);
    FIOLst->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    FIOLst->scrollTo(at);
}

bool BuyerListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FIOLst->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // A click never leaves the list without a selected buyer: a click below the lines
        // changes nothing, and a Ctrl+click selects like a plain click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = FIOLst->indexAt(mouse->position().toPoint());
        if (!at.isValid())
            return true;
        if (mouse->modifiers() & Qt::ControlModifier) {
            if (event->type() == QEvent::MouseButtonPress)
                FIOLst->setCurrentIndex(at);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || (watched != FIOLst && watched != ReLoad))
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_F5:
        LoadBaza();
        return true;
    case Qt::Key_Escape:
        Q_EMIT hideRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == FIOLst)
            openSelected();
        else
            ReLoad->click();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == FIOLst && stepList(key))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
