#include "buyer_list_panel.h"

#include "buyer_list_model.h"
#include "close_button.h"
#include "index_loader.h"
#include "load_texts.h"
#include "panel_texts.h"
#include "shop.h"
#include "type_ahead.h"
#include "ui_fonts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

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
    , m_shop(shop)
{
    setObjectName(QStringLiteral("UsrForma"));
    // The panel lies over the main window's controls, so it paints all of its area.
    setAutoFillBackground(true);
    setFont(panelFont());
    createControls();
    resize(kDesignedWidth, kDesignedHeight);
    drawFrame();

    m_shop.appDir = appDirFrom(programDir);
    m_loader = new IndexLoader(m_shop, this);
    connect(m_loader, &IndexLoader::progressChanged, this, &BuyerListPanel::showProgress);
    connect(m_loader, &IndexLoader::loaded, this, &BuyerListPanel::indexLoaded);
    connect(m_loader, &IndexLoader::refreshed, this, &BuyerListPanel::followRefresh);
    rebuildIndex();
}

BuyerListPanel::~BuyerListPanel() = default;

void BuyerListPanel::createControls()
{
    // A label at x, y; the ones that show a buyer's data show it as plain text.
    const auto makeLabel = [this](const QString& name, int x, int y, bool plain) {
        auto* label = new QLabel(this);
        if (plain)
            label->setTextFormat(Qt::PlainText);
        label->setObjectName(name);
        label->move(x, y);
        return label;
    };

    setLabel(makeLabel(QStringLiteral("Label1"), 8, 8, false), QString::fromUtf16(PanelTexts::kTotal));
    m_totalLabel = makeLabel(QStringLiteral("VsegoLbl"), 160, 8, false);
    setLabel(m_totalLabel, QString::fromUtf16(PanelTexts::kTotalDesigned));

    m_closeButton = new Close(this);
    m_closeButton->setObjectName(QStringLiteral("Close1"));
    m_closeButton->setGeometry(296, 4, 22, 20);
    connect(m_closeButton, &ImageButton::CLICKED, this, &BuyerListPanel::hideRequested);

    m_model = new BuyerListModel(m_shop.buyers, this);
    m_buyerList = new QListView(this);
    m_buyerList->setObjectName(QStringLiteral("FIOLst"));
    m_buyerList->setGeometry(8, 26, 305, 180);
    m_buyerList->setUniformItemSizes(true);
    m_buyerList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_buyerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_buyerList->setModel(m_model);
    m_buyerList->installEventFilter(this);
    m_buyerList->viewport()->installEventFilter(this);
    connect(m_buyerList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BuyerListPanel::showDetails);
    connect(m_buyerList, &QAbstractItemView::doubleClicked, this, &BuyerListPanel::openSelected);
    // The list's own search reads every line and never matches, for each line starts
    // with its number.
    connect(new TypeAhead(m_buyerList), &TypeAhead::typed, this, &BuyerListPanel::jumpTo);
    setFocusProxy(m_buyerList);

    setLabel(makeLabel(QStringLiteral("Label2"), 8, 208, false), QString::fromUtf16(PanelTexts::kHomePhone));
    m_homePhoneLabel = makeLabel(QStringLiteral("TelTxt1"), 80, 208, true);

    m_reloadButton = new QPushButton(QString::fromUtf16(PanelTexts::kReload), this);
    m_reloadButton->setObjectName(QStringLiteral("ReLoad"));
    m_reloadButton->setGeometry(224, 208, 89, 33);
    m_reloadButton->installEventFilter(this);
    connect(m_reloadButton, &QPushButton::clicked, this, &BuyerListPanel::rebuildIndex);

    setLabel(makeLabel(QStringLiteral("Label3"), 8, 232, false), QString::fromUtf16(PanelTexts::kWorkPhone));
    m_workPhoneLabel = makeLabel(QStringLiteral("TelTxt2"), 80, 232, true);

    setLabel(makeLabel(QStringLiteral("Label4"), 8, 256, false), QString::fromUtf16(PanelTexts::kFile));
    m_fileLabel = makeLabel(QStringLiteral("FileTxt"), 80, 256, true);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("ListLoadProgress"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setGeometry(m_buyerList->geometry());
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
    m_buyerList->resize(qMax(0, width() - 16), m_buyerList->height());
    m_progress->setGeometry(m_buyerList->geometry());
    m_closeButton->move(width() - 27, m_closeButton->y());
}

void BuyerListPanel::rebuildIndex()
{
    m_loader->reload();
    if (!m_shop.loadInBackground)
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
    refillList();
}

void BuyerListPanel::followRefresh(bool changed)
{
    if (!changed)
        return;
    // Rows keep their numbers between builds; only their places in the view move. The index
    // is new already, so the row is the one noted when the line was selected.
    const int row = m_selectedRow;
    QScrollBar* bar = m_buyerList->verticalScrollBar();
    const int scrolled = bar->value();
    refillList();
    bar->setValue(scrolled);
    if (const int now = m_shop.buyers.viewPosition(row); now >= 0) {
        const QModelIndex at = m_model->index(now);
        m_buyerList->setCurrentIndex(at);
        m_buyerList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    }
}

void BuyerListPanel::refillList()
{
    showList(m_shop.buyers.viewCount());
}

void BuyerListPanel::showList(int count)
{
    setLabel(m_totalLabel, QLatin1Char(' ') + QString::number(m_shop.buyerCount()));
    clearDetails();
    m_selectedRow = -1;
    // The list loses its selection and current line either way, as a reset takes them:
    // quietly, as the details are cleared already.
    if (!m_model->refill(count)) {
        m_buyerList->selectionModel()->reset();
        m_buyerList->viewport()->update();
    }
}

void BuyerListPanel::setLabel(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void BuyerListPanel::clearDetails()
{
    setLabel(m_homePhoneLabel, QString());
    setLabel(m_workPhoneLabel, QString());
    setLabel(m_fileLabel, QString());
}

int BuyerListPanel::selectedPosition() const
{
    const QModelIndexList selected = m_buyerList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void BuyerListPanel::showDetails()
{
    const int position = selectedPosition();
    const int row = position < 0 ? -1 : m_shop.buyers.viewRow(position);
    m_selectedRow = row < m_shop.buyerCount() ? row : -1;
    if (m_selectedRow < 0) {
        clearDetails();
        return;
    }
    const BuyerEntry& entry = m_shop.buyers.row(row);
    setLabel(m_homePhoneLabel, entry.homePhone);
    setLabel(m_workPhoneLabel, entry.workPhone);
    setLabel(m_fileLabel, entry.fileName);
}

void BuyerListPanel::openSelected()
{
    const int position = selectedPosition();
    if (position < 0)
        return;
    const int row = m_shop.buyers.viewRow(position);
    if (row < 0 || row >= m_shop.buyerCount())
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
        const QModelIndex current = m_buyerList->currentIndex();
        target = current.isValid() ? current.row() : 0;
    } else {
        return false;
    }
    showLine(target);
    return true;
}

void BuyerListPanel::jumpTo(const QString& typed)
{
    const int position = m_shop.buyers.firstStartingWith(typed);
    // Lines past the last refill are not in the list yet.
    if (position >= 0 && position < m_model->rowCount()) {
        showLine(position);
        return;
    }
    // A blank that names nobody selects the focused line, as the list's Space does.
    const QModelIndex current = m_buyerList->currentIndex();
    if (typed == QStringLiteral(" ") && selectedPosition() < 0 && current.isValid())
        showLine(current.row());
}

void BuyerListPanel::showLine(int position)
{
    const QModelIndex at = m_model->index(position);
    m_buyerList->setCurrentIndex(at);
    m_buyerList->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    m_buyerList->scrollTo(at);
}

bool BuyerListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buyerList->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // A click never leaves the list without a selected buyer: a click below the lines
        // changes nothing, and a Ctrl+click selects like a plain click.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = m_buyerList->indexAt(mouse->position().toPoint());
        if (!at.isValid())
            return true;
        if (mouse->modifiers() & Qt::ControlModifier) {
            if (event->type() == QEvent::MouseButtonPress)
                m_buyerList->setCurrentIndex(at);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || (watched != m_buyerList && watched != m_reloadButton))
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    switch (key) {
    case Qt::Key_F5:
        rebuildIndex();
        return true;
    case Qt::Key_Escape:
        Q_EMIT hideRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_buyerList)
            openSelected();
        else
            m_reloadButton->click();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == m_buyerList && stepList(key))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
