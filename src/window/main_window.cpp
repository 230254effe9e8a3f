#include "main_window.h"

#include "about_box.h"
#include "back_button.h"
#include "button_keys.h"
#include "buyer_list_panel.h"
#include "catalogue_file.h"
#include "cp1251.h"
#include "file_messages.h"
#include "open_url.h"
#include "status_bar.h"
#include "ui_fonts.h"
#include "user_texts.h"
#include "window_texts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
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

QFrame* makeLine(QWidget* parent, const QString& name, const QRect& geometry, QPalette::ColorRole colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(geometry);
    line->setBackgroundRole(colour);
    line->setAutoFillBackground(true);
    return line;
}

QAction* makeAction(QWidget* owner, QMenu* menu, const QString& name, const QString& caption)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    menu->addAction(action);
    return action;
}

// Names start with a capital: a box holding one character gets its upper-case form.
void capitaliseFirstLetter(QLineEdit* box)
{
    const QString current = box->text();
    if (current.size() != 1)
        return;
    const QString upper = current.toUpper();
    // A letter whose capital is not one Windows-1251 character (µ) stays as typed,
    // or the file could not hold it.
    if (upper == current || upper.size() != 1 || !Cp1251::canEncode(upper))
        return;
    box->setText(upper);
    box->setCursorPosition(1);
}

// The shell's working folder: the program folder as the platform names it, without the
// separator AppDir ends in (a root keeps its own).
QString programFolder(const QString& appDir)
{
    return QDir::cleanPath(appDir);
}

} // namespace

MainWindow::MainWindow(Shop& shop, const Services& services, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint)
    , m_d(shop)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmForma"));
    setWindowTitle(text(WindowTexts::kTitle));
    setWindowIcon(QIcon(QStringLiteral(":/tallyroll/tallyroll.png")));

    createControls();
    createMenus();
    installStatusBar(this);

    // The window is exactly its client area between the menu bar and the status bar; the
    // user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The load handler: a new purchase with today's date.
    EditNewPokupka_Click();

    installFieldRules();
    watchNextPurchase();
}

MainWindow::~MainWindow() = default;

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
    Label1[0] = makeLabel(client, QStringLiteral("Label10"), text(WindowTexts::kCardHeading), {tw(480), 0});
    Label1[1] = makeLabel(client, QStringLiteral("Label11"), text(WindowTexts::kNewPurchaseHeading), {tw(4800), 0});
    for (QLabel* heading : Label1) {
        heading->setFont(headingFont);
        heading->adjustSize();
    }
    // The purchase heading changes its text; it is as wide as its longer caption, so
    // either one shows in full.
    {
        const QFontMetrics metrics(headingFont);
        const int width = std::max(metrics.horizontalAdvance(text(WindowTexts::kNewPurchaseHeading)),
                                   metrics.horizontalAdvance(text(WindowTexts::kRecordedPurchaseHeading)));
        Label1[1]->resize(std::max(Label1[1]->width(), width + 2 * Label1[1]->margin() + 2), Label1[1]->height());
    }

    // The buyer card, top to bottom, which is also the Tab order.
    constexpr std::array<int, 7> cardLabelY {480, 885, 1290, 1695, 2100, 2505, 2880};
    for (size_t i = 0; i < BzDLbl.size(); ++i)
        BzDLbl[i] = makeLabel(client, QStringLiteral("BzDLbl%1").arg(i), text(WindowTexts::kCardLabels[i]),
                              {tw(120), tw(cardLabelY[i])});
    BzDTxt[0] = makeBox(client, QStringLiteral("BzDTxt0"), tw.rect(1380, 435, 2670, 360));
    BzDTxt[1] = makeBox(client, QStringLiteral("BzDTxt1"), tw.rect(1380, 840, 2670, 360));
    BzDTxt[2] = makeBox(client, QStringLiteral("BzDTxt2"), tw.rect(1380, 1245, 2670, 360));
    BzDTxt[3] = makeBox(client, QStringLiteral("BzDTxt3"), tw.rect(1380, 1650, 480, 360));
    BzDMesac = makeMonthList(client, QStringLiteral("BzDMesac"), tw.rect(1920, 1650, 1365, 360));
    BzDTxt[4] = makeBox(client, QStringLiteral("BzDTxt4"), tw.rect(3330, 1650, 720, 360));
    BzDTxt[5] = makeBox(client, QStringLiteral("BzDTxt5"), tw.rect(1380, 2055, 2670, 360));
    BzDTxt[6] = makeBox(client, QStringLiteral("BzDTxt6"), tw.rect(1380, 2460, 2670, 360));
    BzDTxt[4]->setText(text(WindowTexts::kInitialBirthYear));

    PokupkiLst = new QListWidget(client);
    PokupkiLst->setObjectName(QStringLiteral("PokupkiLst"));
    PokupkiLst->setGeometry(tw.rect(120, 3120, 3930, 3180));
    PokupkiLst->setUniformItemSizes(true);

    // The etched divider: a line in the default line colour (window text) with one in the
    // window-background colour beside it.
    Line1 = makeLine(client, QStringLiteral("Line1"), tw.rect(4200, 0, 15, 6420), QPalette::WindowText);
    Line2 = makeLine(client, QStringLiteral("Line2"), tw.rect(4215, 0, 15, 6420), QPalette::Base);

    Back1 = new Back(client);
    Back1->setObjectName(QStringLiteral("Back1"));
    Back1->move(tw(4320), 0);
    Back1->setToolTip(text(WindowTexts::kBackToolTip));
    Back1->hide();

    // The purchase panel.
    constexpr std::array<int, 9> purchaseLabelY {480, 885, 1290, 1695, 2100, 2505, 2910, 3315, 3720};
    for (size_t i = 0; i < PokupkaLbl.size(); ++i)
        PokupkaLbl[i] = makeLabel(client, QStringLiteral("PokupkaLbl%1").arg(i), text(WindowTexts::kPurchaseLabels[i]),
                                  {tw(4320), tw(purchaseLabelY[i])});
    PokupkaTxt[0] = makeBox(client, QStringLiteral("PokupkaTxt0"), tw.rect(5940, 435, 2670, 360));
    PokupkaTxt[1] = makeBox(client, QStringLiteral("PokupkaTxt1"), tw.rect(5940, 840, 2670, 360));
    PokupkaTxt[2] = makeBox(client, QStringLiteral("PokupkaTxt2"), tw.rect(5940, 1245, 2670, 360));
    PokupkaTxt[3] = makeBox(client, QStringLiteral("PokupkaTxt3"), tw.rect(5940, 1650, 480, 360));
    PokupkaMesac = makeMonthList(client, QStringLiteral("PokupkaMesac"), tw.rect(6480, 1650, 1365, 360));
    PokupkaTxt[4] = makeBox(client, QStringLiteral("PokupkaTxt4"), tw.rect(7890, 1650, 720, 360));

    // The goods box: free typing, a list that only offers names to choose from. Names
    // join it at their sorted place when a purchase is recorded, never by typing, and
    // nothing completes the text.
    PokupkaTovar = new QComboBox(client);
    PokupkaTovar->setObjectName(QStringLiteral("PokupkaTovar"));
    PokupkaTovar->setGeometry(tw.rect(5940, 2055, 2685, 360));
    PokupkaTovar->setEditable(true);
    PokupkaTovar->setInsertPolicy(QComboBox::NoInsert);
    PokupkaTovar->setCompleter(nullptr);
    PokupkaTovar->setDuplicatesEnabled(true);

    PokupkaTxt[5] = makeBox(client, QStringLiteral("PokupkaTxt5"), tw.rect(5940, 2460, 2670, 360));
    PokupkaTxt[6] = makeBox(client, QStringLiteral("PokupkaTxt6"), tw.rect(5940, 2865, 2670, 360));
    PokupkaTxt[7] = makeBox(client, QStringLiteral("PokupkaTxt7"), tw.rect(5940, 3270, 2670, 360));

    IzdelieLst = new QListWidget(client);
    IzdelieLst->setObjectName(QStringLiteral("IzdelieLst"));
    IzdelieLst->setGeometry(tw.rect(4320, 3960, 4335, 1740));
    IzdelieLst->setUniformItemSizes(true);

    kOK = new QPushButton(text(WindowTexts::kOk), client);
    kOK->setObjectName(QStringLiteral("kOK"));
    kOK->setGeometry(tw.rect(7440, 5820, 1215, 495));
    pressOnEnter(kOK);

    // Creating the panel sets AppDir and builds the buyer index.
    UsrForma1 = new BuyerListPanel(m_d, m_services.programDir, client);
    UsrForma1->setObjectName(QStringLiteral("UsrForma1"));
    UsrForma1->setGeometry(tw.rect(1920, 1080, 4815, 4215));
    UsrForma1->hide();
    UsrForma1->raise();

    for (int i = 0; i < static_cast<int>(BzDTxt.size()); ++i)
        connect(BzDTxt[static_cast<size_t>(i)], &QLineEdit::textChanged, this, [this, i] { onCardTextChanged(i); });
    connect(BzDMesac, &QComboBox::currentIndexChanged, this, [this] {
        if (!Loading)
            CardChanged = true;
    });
    connect(PokupkaTxt[0], &QLineEdit::textChanged, this, [this] { onPurchaseTextChanged(PokupkaTxt[0]); });
    QLineEdit* goodsEdit = PokupkaTovar->lineEdit();
    connect(goodsEdit, &QLineEdit::textChanged, this, [this, goodsEdit] { onPurchaseTextChanged(goodsEdit); });

    connect(kOK, &QPushButton::clicked, this, &MainWindow::kOK_Click);
    connect(Back1, &ImageButton::CLICKED, this, &MainWindow::Back1_CLICKED);
    connect(UsrForma1, &BuyerListPanel::openRequested, this, &MainWindow::OpenFile);
    connect(UsrForma1, &BuyerListPanel::hideRequested, this, &MainWindow::UsrFormaV);
}

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));

    File = bar->addMenu(text(WindowTexts::kMenuFile));
    File->setObjectName(QStringLiteral("File"));
    FileNewKlient = makeAction(this, File, QStringLiteral("FileNewKlient"), text(WindowTexts::kFileNewKlient));
    FileNewKlient->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileSave = makeAction(this, File, QStringLiteral("FileSave"), text(WindowTexts::kFileSave));
    FileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FileList = makeAction(this, File, QStringLiteral("FileList"), text(WindowTexts::kFileList));
    FileList->setShortcut(QKeySequence(Qt::Key_F4));
    QAction* separator = File->addSeparator();
    separator->setObjectName(QStringLiteral("FileSep"));
    FileExit = makeAction(this, File, QStringLiteral("FileExit"), text(WindowTexts::kFileExit));

    Edit = bar->addMenu(text(WindowTexts::kMenuEdit));
    Edit->setObjectName(QStringLiteral("Edit"));
    EditNewPokupka = makeAction(this, Edit, QStringLiteral("EditNewPokupka"), text(WindowTexts::kEditNewPokupka));

    Help = bar->addMenu(text(WindowTexts::kMenuHelp));
    Help->setObjectName(QStringLiteral("Help"));
    HelpCallHelp = makeAction(this, Help, QStringLiteral("HelpCallHelp"), text(WindowTexts::kHelpCallHelp));
    HelpAbout = makeAction(this, Help, QStringLiteral("HelpAbout"), text(WindowTexts::kHelpAbout));

    // Pop-up menus only; they never appear in the menu bar.
    DelIzdelie0 = new QMenu(text(WindowTexts::kMenuDelIzdelie), this);
    DelIzdelie0->setObjectName(QStringLiteral("DelIzdelie0"));
    DelIzdelie1 = makeAction(this, DelIzdelie0, QStringLiteral("DelIzdelie1"), text(WindowTexts::kDelIzdelie));
    DelPokupku0 = new QMenu(text(WindowTexts::kMenuDelPokupku), this);
    DelPokupku0->setObjectName(QStringLiteral("DelPokupku0"));
    DelPokupku1 = makeAction(this, DelPokupku0, QStringLiteral("DelPokupku1"), text(WindowTexts::kDelPokupku));

    // The shortcuts belong to the window, so they work whichever box has the focus.
    addActions({FileNewKlient, FileSave, FileList});

    connect(FileNewKlient, &QAction::triggered, this, &MainWindow::FileNewKlient_Click);
    connect(FileSave, &QAction::triggered, this, &MainWindow::FileSave_Click);
    connect(FileList, &QAction::triggered, this, &MainWindow::FileList_Click);
    connect(FileExit, &QAction::triggered, this, &QWidget::close);
    connect(EditNewPokupka, &QAction::triggered, this, &MainWindow::EditNewPokupka_Click);
    connect(HelpCallHelp, &QAction::triggered, this, &MainWindow::HelpCallHelp_Click);
    connect(HelpAbout, &QAction::triggered, this, &MainWindow::HelpAbout_Click);
    connect(DelIzdelie1, &QAction::triggered, this, &MainWindow::DelIzdelie1_Click);
    connect(DelPokupku1, &QAction::triggered, this, &MainWindow::DelPokupku1_Click);
}

PendingPurchase& MainWindow::NewPurchase()
{
    if (!m_newPurchase)
        m_newPurchase = std::make_unique<PendingPurchase>();
    return *m_newPurchase;
}

void MainWindow::UsrFormaV()
{
    UsrForma1->hide();
}

void MainWindow::FileList_Click()
{
    UsrForma1->show();
    UsrForma1->raise();
    UsrForma1->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::LoadTovary()
{
    BzDMesac->setCurrentIndex(0);

    QStringList names = CatalogueFile::load(m_d.appDir + text(WindowTexts::kCatalogueName));
    CatalogueFile::sortEntries(names);
    // Filling the list must not put its first name into the goods text.
    const QString typed = PokupkaTovar->currentText();
    PokupkaTovar->addItems(names);
    PokupkaTovar->setCurrentIndex(-1);
    PokupkaTovar->setEditText(typed);
}

void MainWindow::SaveTovary()
{
    if (!m_d.TovaryChanged)
        return;
    QStringList names;
    names.reserve(PokupkaTovar->count());
    for (int i = 0; i < PokupkaTovar->count(); ++i)
        names.append(PokupkaTovar->itemText(i));
    const QString name = text(WindowTexts::kCatalogueName);
    const FileError error = CatalogueFile::save(m_d.appDir + name, names);
    if (error != FileError::None)
        m_services.messages.error(this, FileMessages::saveFailed(name, error));
}

void MainWindow::HelpCallHelp_Click()
{
    OpenURL(m_services.shell, this, m_d.appDir + text(WindowTexts::kHelpName), programFolder(m_d.appDir));
}

void MainWindow::HelpAbout_Click()
{
    AboutBox dlg(m_services.shell, this, programFolder(m_d.appDir));
    dlg.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Unsaved card edits are dropped without a question; only the catalogue is kept.
    SaveTovary();
    event->accept();
}

void MainWindow::onCardTextChanged(int index)
{
    if (index <= 2)
        capitaliseFirstLetter(BzDTxt[static_cast<size_t>(index)]);
    if (!Loading)
        CardChanged = true;
}

void MainWindow::onPurchaseTextChanged(QLineEdit* box)
{
    capitaliseFirstLetter(box);
}
