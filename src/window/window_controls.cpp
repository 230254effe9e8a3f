#include "back_button.h"
#include "button_keys.h"
#include "buyer_list_panel.h"
#include "main_window.h"
#include "name_capital.h"
#include "ui_fonts.h"
#include "user_texts.h"
#include "window_texts.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

using UserTexts::text;

// The layout is given in twips; 15 twips are one pixel at 96 dpi.
struct Twips
{
    double scale = 1.0;
    int operator()(int twips) const { return qRound(twips * scale / 15.0); }
    QRect rect(int x, int y, int w, int h) const { return QRect((*this)(x), (*this)(y), (*this)(w), (*this)(h)); }
};

constexpr double kFieldPoints = 9.75;
constexpr double kHeadingPoints = 13.5;
constexpr double kSmallestPoints = 6.0;

QFont boldFont(const QString& family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Where a caption has to fit: its text within `width` pixels.
struct Caption
{
    QString text;
    int width;
};

// The largest size up to `points` at which every caption fits; fonts wider than
// the one the layout was drawn for shrink a little instead of being cut off.
QFont fittingFont(const QString& family, double points, const QList<Caption>& captions)
{
    for (double pt = points; pt > kSmallestPoints; pt -= 0.25) {
        const QFont font = boldFont(family, pt);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const Caption& c : captions) {
            if (metrics.horizontalAdvance(c.text) > c.width) {
                fits = false;
                break;
            }
        }
        if (fits)
            return font;
    }
    return boldFont(family, kSmallestPoints);
}

QLineEdit* makeBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QComboBox* makeMonthList(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    for (const char16_t* month : WindowTexts::kMonths)
        list->addItem(text(month));
    // A list starts without a selection, so that choosing the first month is a change.
    list->setCurrentIndex(-1);
    return list;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, QPoint at)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

void makeLine(QWidget* parent, const QString& name, const QRect& geometry, QPalette::ColorRole colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(geometry);
    line->setBackgroundRole(colour);
    line->setAutoFillBackground(true);
}

QAction* makeAction(QWidget* owner, QMenu* menu, const QString& name, const QString& caption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

// A box holding one character shows its capital.
void capitaliseFirstLetter(QLineEdit* box)
{
    const QString current = box->text();
    const QString capital = withCapital(current);
    if (capital == current)
        return;
    box->setText(capital);
    box->setCursorPosition(1);
}

} // namespace

void MainWindow::createControls()
{
    const Twips tw {logicalDpiX() / 96.0};

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(tw(8745), tw(6420));
    setCentralWidget(client);

    // Captions and the slots they have to fit in, measured up to the box to their right.
    const int cardBoxX = tw(1380);
    const int purchaseBoxX = tw(5940);
    const int gap = tw(45);
    QList<Caption> captions;
    for (int i = 0; i < 6; ++i)
        captions.append({text(WindowTexts::kCardLabels[static_cast<size_t>(i)]), cardBoxX - tw(120) - gap});
    captions.append({text(WindowTexts::kCardLabels[6]), tw(4200) - tw(120) - gap});
    for (int i = 0; i < 8; ++i)
        captions.append({text(WindowTexts::kPurchaseLabels[static_cast<size_t>(i)]), purchaseBoxX - tw(4320) - gap});
    captions.append({text(WindowTexts::kPurchaseLabels[8]), tw(8745) - tw(4320) - gap});
    {
        // The month names have to fit in the edit field of a month list.
        QComboBox probe;
        probe.resize(tw(1365), tw(360));
        QStyleOptionComboBox option;
        option.initFrom(&probe);
        const int field =
            probe.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &probe).width();
        for (const char16_t* month : WindowTexts::kMonths)
            captions.append({text(month), field - 2});
    }
    const QString family = UiFonts::family();
    client->setFont(fittingFont(family, kFieldPoints, captions));
    const QFont headingFont = fittingFont(family, kHeadingPoints,
                                          {{text(WindowTexts::kCardHeading), tw(4200) - tw(480) - gap},
                                           {text(WindowTexts::kNewPurchaseHeading), tw(8745) - tw(4800) - gap},
                                           {text(WindowTexts::kRecordedPurchaseHeading), tw(8745) - tw(4800) - gap}});

    // The headings.
    m_cardHeading = makeLabel(client, QStringLiteral("Label10"), text(WindowTexts::kCardHeading), {tw(480), 0});
    m_purchaseHeading =
        makeLabel(client, QStringLiteral("Label11"), text(WindowTexts::kNewPurchaseHeading), {tw(4800), 0});
    for (QLabel* heading : {m_cardHeading, m_purchaseHeading}) {
        heading->setFont(headingFont);
        heading->adjustSize();
    }
    // The purchase heading changes its text; it is as wide as its longer caption, so
    // either one shows in full.
    {
        const QFontMetrics metrics(headingFont);
        const int width = std::max(metrics.horizontalAdvance(text(WindowTexts::kNewPurchaseHeading)),
                                   metrics.horizontalAdvance(text(WindowTexts::kRecordedPurchaseHeading)));
        m_purchaseHeading->resize(std::max(m_purchaseHeading->width(), width + 2 * m_purchaseHeading->margin() + 2),
                                  m_purchaseHeading->height());
    }

    // The buyer card, top to bottom, which is also the Tab order.
    constexpr std::array<int, 7> cardLabelY {480, 885, 1290, 1695, 2100, 2505, 2880};
    for (size_t i = 0; i < cardLabelY.size(); ++i)
        makeLabel(client, QStringLiteral("BzDLbl%1").arg(i), text(WindowTexts::kCardLabels[i]),
                  {tw(120), tw(cardLabelY[i])});
    m_surnameEdit = makeBox(client, QStringLiteral("BzDTxt0"), tw.rect(1380, 435, 2670, 360));
    m_nameEdit = makeBox(client, QStringLiteral("BzDTxt1"), tw.rect(1380, 840, 2670, 360));
    m_patronymicEdit = makeBox(client, QStringLiteral("BzDTxt2"), tw.rect(1380, 1245, 2670, 360));
    m_birthDayEdit = makeBox(client, QStringLiteral("BzDTxt3"), tw.rect(1380, 1650, 480, 360));
    m_birthMonthBox = makeMonthList(client, QStringLiteral("BzDMesac"), tw.rect(1920, 1650, 1365, 360));
    m_birthYearEdit = makeBox(client, QStringLiteral("BzDTxt4"), tw.rect(3330, 1650, 720, 360));
    m_homePhoneEdit = makeBox(client, QStringLiteral("BzDTxt5"), tw.rect(1380, 2055, 2670, 360));
    m_workPhoneEdit = makeBox(client, QStringLiteral("BzDTxt6"), tw.rect(1380, 2460, 2670, 360));
    m_birthYearEdit->setText(text(WindowTexts::kInitialBirthYear));

    m_purchaseList = new QListWidget(client);
    m_purchaseList->setObjectName(QStringLiteral("PokupkiLst"));
    m_purchaseList->setGeometry(tw.rect(120, 3120, 3930, 3180));
    m_purchaseList->setUniformItemSizes(true);

    // The etched divider: a line in the default line colour (window text) with one in the
    // window-background colour beside it.
    makeLine(client, QStringLiteral("Line1"), tw.rect(4200, 0, 15, 6420), QPalette::WindowText);
    makeLine(client, QStringLiteral("Line2"), tw.rect(4215, 0, 15, 6420), QPalette::Base);

    m_backButton = new Back(client);
    m_backButton->setObjectName(QStringLiteral("Back1"));
    m_backButton->move(tw(4320), 0);
    m_backButton->setToolTip(text(WindowTexts::kBackToolTip));
    m_backButton->hide();

    // The purchase panel.
    constexpr std::array<int, 9> purchaseLabelY {480, 885, 1290, 1695, 2100, 2505, 2910, 3315, 3720};
    for (size_t i = 0; i < purchaseLabelY.size(); ++i)
        makeLabel(client, QStringLiteral("PokupkaLbl%1").arg(i), text(WindowTexts::kPurchaseLabels[i]),
                  {tw(4320), tw(purchaseLabelY[i])});
    m_buyerSurnameEdit = makeBox(client, QStringLiteral("PokupkaTxt0"), tw.rect(5940, 435, 2670, 360));
    m_buyerHomePhoneEdit = makeBox(client, QStringLiteral("PokupkaTxt1"), tw.rect(5940, 840, 2670, 360));
    m_buyerWorkPhoneEdit = makeBox(client, QStringLiteral("PokupkaTxt2"), tw.rect(5940, 1245, 2670, 360));
    m_purchaseDayEdit = makeBox(client, QStringLiteral("PokupkaTxt3"), tw.rect(5940, 1650, 480, 360));
    m_purchaseMonthBox = makeMonthList(client, QStringLiteral("PokupkaMesac"), tw.rect(6480, 1650, 1365, 360));
    m_purchaseYearEdit = makeBox(client, QStringLiteral("PokupkaTxt4"), tw.rect(7890, 1650, 720, 360));

    // The goods box: free typing, a list that only offers names to choose from. Names
    // join it at their sorted place when a purchase is recorded, never by typing, and
    // nothing completes the text.
    m_goodsBox = new QComboBox(client);
    m_goodsBox->setObjectName(QStringLiteral("PokupkaTovar"));
    m_goodsBox->setGeometry(tw.rect(5940, 2055, 2685, 360));
    m_goodsBox->setEditable(true);
    m_goodsBox->setInsertPolicy(QComboBox::NoInsert);
    m_goodsBox->setCompleter(nullptr);
    m_goodsBox->setDuplicatesEnabled(true);

    m_sumEdit = makeBox(client, QStringLiteral("PokupkaTxt5"), tw.rect(5940, 2460, 2670, 360));
    m_itemNameEdit = makeBox(client, QStringLiteral("PokupkaTxt6"), tw.rect(5940, 2865, 2670, 360));
    m_serialNumberEdit = makeBox(client, QStringLiteral("PokupkaTxt7"), tw.rect(5940, 3270, 2670, 360));

    m_itemList = new QListWidget(client);
    m_itemList->setObjectName(QStringLiteral("IzdelieLst"));
    m_itemList->setGeometry(tw.rect(4320, 3960, 4335, 1740));
    m_itemList->setUniformItemSizes(true);

    m_okButton = new QPushButton(text(WindowTexts::kOk), client);
    m_okButton->setObjectName(QStringLiteral("kOK"));
    m_okButton->setGeometry(tw.rect(7440, 5820, 1215, 495));
    pressOnEnter(m_okButton);

    // Creating the panel sets the program folder and builds the buyer index.
    m_buyerPanel = new BuyerListPanel(m_shop, m_services.programDir, client);
    m_buyerPanel->setObjectName(QStringLiteral("UsrForma1"));
    m_buyerPanel->setGeometry(tw.rect(1920, 1080, 4815, 4215));
    m_buyerPanel->hide();
    m_buyerPanel->raise();
}

void MainWindow::connectControls()
{
    // Every card box marks the card changed; the three names also start with a capital.
    const auto watchCardBox = [this](QLineEdit* box, bool name) {
        connect(box, &QLineEdit::textChanged, this, [this, box, name] {
            if (name)
                capitaliseFirstLetter(box);
            markCardChanged();
        });
    };
    watchCardBox(m_surnameEdit, true);
    watchCardBox(m_nameEdit, true);
    watchCardBox(m_patronymicEdit, true);
    watchCardBox(m_birthDayEdit, false);
    watchCardBox(m_birthYearEdit, false);
    watchCardBox(m_homePhoneEdit, false);
    watchCardBox(m_workPhoneEdit, false);
    connect(m_birthMonthBox, &QComboBox::currentIndexChanged, this, &MainWindow::markCardChanged);
    // Only what the clerk types counts as work that a question must keep.
    for (QLineEdit* box : cardEdits())
        connect(box, &QLineEdit::textEdited, this, [this] { m_cardEdited = true; });
    connect(m_birthMonthBox, &QComboBox::activated, this, [this] { m_cardEdited = true; });
    // The buyer's surname and the goods name on the purchase panel start with a capital too.
    connect(m_buyerSurnameEdit, &QLineEdit::textChanged, this, [this] { capitaliseFirstLetter(m_buyerSurnameEdit); });
    QLineEdit* goodsEdit = m_goodsBox->lineEdit();
    connect(goodsEdit, &QLineEdit::textChanged, this, [goodsEdit] { capitaliseFirstLetter(goodsEdit); });

    connect(m_okButton, &QPushButton::clicked, this, &MainWindow::recordPurchase);
    connect(m_backButton, &ImageButton::CLICKED, this, &MainWindow::restoreNewPurchase);
    connect(m_buyerPanel, &BuyerListPanel::openRequested, this, &MainWindow::openCard);
    connect(m_buyerPanel, &BuyerListPanel::hideRequested, this, &MainWindow::hideBuyerList);
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    QMenu* file = m_fileMenu = bar->addMenu(text(WindowTexts::kMenuFile));
    file->setObjectName(QStringLiteral("File"));
    m_newBuyerAction = makeAction(this, file, QStringLiteral("FileNewKlient"), text(WindowTexts::kNewBuyer));
    m_newBuyerAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_saveAction = makeAction(this, file, QStringLiteral("FileSave"), text(WindowTexts::kSave));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_buyerListAction = makeAction(this, file, QStringLiteral("FileList"), text(WindowTexts::kBuyerList));
    m_buyerListAction->setShortcut(QKeySequence(Qt::Key_F4));
    QAction* separator = file->addSeparator();
    separator->setObjectName(QStringLiteral("FileSep"));
    m_exitAction = makeAction(this, file, QStringLiteral("FileExit"), text(WindowTexts::kExit));

    QMenu* edit = m_editMenu = bar->addMenu(text(WindowTexts::kMenuEdit));
    edit->setObjectName(QStringLiteral("Edit"));
    m_newPurchaseAction = makeAction(this, edit, QStringLiteral("EditNewPokupka"), text(WindowTexts::kNewPurchase));
    m_buyerPurchaseAction =
        makeAction(this, edit, QStringLiteral("EditPokupkaKlient"), text(WindowTexts::kPurchaseForBuyer));
    // Ctrl+N is the new buyer's; the purchase for the buyer on screen is its neighbour.
    m_buyerPurchaseAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));

    QMenu* help = m_helpMenu = bar->addMenu(text(WindowTexts::kMenuHelp));
    help->setObjectName(QStringLiteral("Help"));
    m_helpAction = makeAction(this, help, QStringLiteral("HelpCallHelp"), text(WindowTexts::kHelp));
    m_helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    m_aboutAction = makeAction(this, help, QStringLiteral("HelpAbout"), text(WindowTexts::kAbout));

    // F10 opens the menu bar at its first menu, as on the clerk's desktop.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(m_fileMenu->menuAction()); });

    // Pop-up menus only; they never appear in the menu bar.
    m_itemMenu = new QMenu(text(WindowTexts::kItemMenu), this);
    m_itemMenu->setObjectName(QStringLiteral("DelIzdelie0"));
    m_removeItemAction = makeAction(this, m_itemMenu, QStringLiteral("DelIzdelie1"), text(WindowTexts::kRemoveItem));
    m_purchaseMenu = new QMenu(text(WindowTexts::kPurchaseMenu), this);
    m_purchaseMenu->setObjectName(QStringLiteral("DelPokupku0"));
    m_removePurchaseAction =
        makeAction(this, m_purchaseMenu, QStringLiteral("DelPokupku1"), text(WindowTexts::kRemovePurchase));

    // The shortcuts belong to the window, so they work whichever box has the focus.
    addActions({m_newBuyerAction, m_saveAction, m_buyerListAction, m_buyerPurchaseAction, m_helpAction});

    connect(m_newBuyerAction, &QAction::triggered, this, &MainWindow::newBuyer);
    connect(m_saveAction, &QAction::triggered, this, &MainWindow::saveCard);
    connect(m_buyerListAction, &QAction::triggered, this, &MainWindow::showBuyerList);
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_newPurchaseAction, &QAction::triggered, this, &MainWindow::startNewPurchase);
    connect(m_buyerPurchaseAction, &QAction::triggered, this, &MainWindow::startPurchaseForBuyer);
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::openHelp);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(m_removeItemAction, &QAction::triggered, this, &MainWindow::removeSelectedItem);
    connect(m_removePurchaseAction, &QAction::triggered, this, &MainWindow::removeSelectedPurchase);
}
