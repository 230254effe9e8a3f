#include "main_window.h"

#include "about_box.h"
#include "buyer_list_panel.h"
#include "catalogue_file.h"
#include "file_messages.h"
#include "help_window.h"
#include "open_url.h"
#include "status_bar.h"
#include "window_texts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLayout>
#include <QListView>
#include <QStringListModel>
#include <QThread>

namespace {

// The shell's working folder: the program folder as the platform names it, without the
// separator appDir ends in (a root keeps its own).
QString programFolder(const QString& appDir)
{
    return QDir::cleanPath(appDir);
}

} // namespace

MainWindow::MainWindow(Shop& shop, const Services& services, QWidget* parent)
    : QMainWindow(parent,
                  Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint)
    , m_shop(shop)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmForma"));
    setWindowTitle(QString::fromUtf16(WindowTexts::kTitle));
    setWindowIcon(QIcon(QStringLiteral(":/tallyroll/tallyroll.png")));

    createControls();
    connectControls();
    createMenus();
    installStatusBar(this);

    // The window is exactly its client area between the menu bar and the status bar; the
    // user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The load handler: a new purchase with today's date.
    startNewPurchase();

    installFieldRules();
    watchNextPurchase();
}

MainWindow::~MainWindow()
{
    if (m_catalogueLoad) {
        m_catalogueLoad->wait();
        delete m_catalogueLoad;
    }
}

void MainWindow::hideBuyerList()
{
    m_buyerPanel->hide();
}

void MainWindow::showBuyerList()
{
    m_buyerPanel->show();
    m_buyerPanel->raise();
    m_buyerPanel->setFocus(Qt::ShortcutFocusReason);
}

void MainWindow::LoadTovary()
{
    m_birthMonthBox->setCurrentIndex(0);
    if (m_catalogueLoad)
        return;
    // Reading, decoding and sorting a catalogue of a million lines takes seconds: done on
    // a worker, the names reach the box when they are ready.
    const QString path = m_shop.appDir + QString::fromUtf16(WindowTexts::kCatalogueName);
    auto loaded = std::make_shared<GoodsCatalogue>();
    m_catalogueLoad = QThread::create([path, loaded] { loaded->setNames(CatalogueFile::load(path)); });
    m_catalogueLoad->setObjectName(QStringLiteral("catalogue"));
    connect(m_catalogueLoad, &QThread::finished, this, [this, loaded] {
        m_catalogueLoad->deleteLater();
        m_catalogueLoad = nullptr;
        takeCatalogue(std::move(*loaded));
    });
    m_catalogueLoad->start();
}

void MainWindow::takeCatalogue(GoodsCatalogue loaded)
{
    // Names recorded while the file was read join it, so that the exit writes them.
    if (m_catalogue.changed()) {
        for (const QString& name : m_catalogue.names())
            loaded.add(name);
    }
    m_catalogue = std::move(loaded);
    // One model handed over whole: filling the box a name at a time would hold the window
    // as long as the reading did.
    const QString typed = m_goodsBox->currentText();
    // The box's own model goes with it. Its width is set; measuring every name for it
    // would take as long as filling it.
    m_goodsBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_goodsBox->setModel(new QStringListModel(m_catalogue.names(), m_goodsBox));
    if (auto* list = qobject_cast<QListView*>(m_goodsBox->view()))
        list->setUniformItemSizes(true);
    // Filling the list must not put its first name into the goods text.
    m_goodsBox->setCurrentIndex(-1);
    m_goodsBox->setEditText(typed);
}

void MainWindow::saveCatalogue()
{
    if (!m_catalogue.changed())
        return;
    const QString name = QString::fromUtf16(WindowTexts::kCatalogueName);
    const FileError error = CatalogueFile::saveMerged(m_shop.appDir + name, m_catalogue.names());
    if (error != FileError::None)
        m_services.messages.error(this, FileMessages::saveFailed(name, error));
}

void MainWindow::updateCatalogue(const QString& goods)
{
    const qsizetype at = m_catalogue.add(goods);
    if (at < 0)
        return;
    // Inserting into an empty box would make the new entry current and change the edit text.
    const QString editText = m_goodsBox->currentText();
    m_goodsBox->insertItem(static_cast<int>(at), goods);
    if (m_goodsBox->currentText() != editText)
        m_goodsBox->setEditText(editText);
}

void MainWindow::openHelp()
{
    const QString page = m_shop.appDir + QString::fromUtf16(WindowTexts::kHelpName);
    // A till without a browser still has its help.
    if (!OpenURL(m_services.shell, this, page, programFolder(m_shop.appDir)))
        HelpWindow::showPage(this, m_services.shell, page);
}

void MainWindow::showAbout()
{
    AboutBox dialog(m_services.shell, this, programFolder(m_shop.appDir));
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Not while a big card is read into the window or written.
    if (m_cardBusy) {
        event->ignore();
        return;
    }
    if (!settleCardEdits() || !settlePanelPurchase()) {
        event->ignore();
        return;
    }
    saveCatalogue();
    event->accept();
}

void MainWindow::markCardChanged()
{
    if (!m_loading)
        m_cardChanged = true;
}
