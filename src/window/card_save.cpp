#include "card_file.h"
#include "card_lock.h"
#include "file_messages.h"
#include "frm_forma.h"
#include "safe_file.h"
#include "usr_forma.h"
#include "window_texts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

QString text(const char16_t* utf16)
{
    return QString::fromUtf16(utf16);
}

CardFields cardFromBoxes(const frmForma& w)
{
    CardFields card;
    card.surname = w.BzDTxt[0]->text();
    card.name = w.BzDTxt[1]->text();
    card.patronymic = w.BzDTxt[2]->text();
    card.homePhone = w.BzDTxt[5]->text();
    card.workPhone = w.BzDTxt[6]->text();
    card.birthDay = w.BzDTxt[3]->text();
    card.birthMonth = w.BzDMesac->currentIndex();
    card.birthYear = w.BzDTxt[4]->text();
    return card;
}

// One record per line of the purchase list; leftovers beyond it are not the card's.
std::vector<TovarCls> listedPurchases(frmForma& w)
{
    std::vector<TovarCls> out;
    const int n = w.PokupkiLst->count();
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(w.declare().purchase(i));
    return out;
}

} // namespace

bool frmForma::CheckCard()
{
    struct Check
    {
        size_t box;
        const char16_t* message;
    };
    static constexpr std::array<Check, 4> checks {{
        {0, CardTexts::kNoSurname},
        {1, CardTexts::kNoName},
        {3, CardTexts::kNoBirthDay},
        {4, CardTexts::kNoBirthYear},
    }};
    for (const Check& check : checks) {
        if (BzDTxt[check.box]->text().isEmpty()) {
            m_services.messages.error(this, text(check.message));
            BzDTxt[check.box]->setFocus();
            return true;
        }
    }
    return false;
}

void frmForma::FileSave_Click()
{
    // A new buyer's file name and row come from the index.
    UsrForma1->waitForIndex();
    if (CheckCard())
        return;

    QString name = CurFile;
    if (name.isEmpty()) {
        const QByteArray bytes = CardFile::encodeCard(cardFromBoxes(*this), listedPurchases(*this));
        const CardFile::NewCard created = CardFile::createNewCard(m_d.BuyerCount(), m_d.bazaDir(), bytes);
        name = created.name;
        if (created.error != FileError::None) {
            m_services.messages.error(this, FileMessages::saveFailed(name, created.error));
            return;
        }
        m_cardBytesOnDisk = bytes;
    } else if (!writeExistingCard()) {
        return;
    }

    updateIndexRow(name);
    CurFile = name;
}

bool frmForma::writeExistingCard()
{
    const QString path = m_d.cardPath(CurFile);
    // Held from the comparison until the rename, so two tills cannot interleave.
    CardLock lock(path);
    switch (lock.acquire()) {
    case CardLock::Result::Locked:
        break;
    case CardLock::Result::Busy:
        m_services.messages.error(this, text(CardTexts::kBusyElsewhere));
        return false;
    case CardLock::Result::Denied:
        m_services.messages.error(this, FileMessages::saveFailed(CurFile, FileError::WriteProtected));
        return false;
    case CardLock::Result::Failed:
        m_services.messages.error(this, FileMessages::saveFailed(CurFile, FileError::Other));
        return false;
    }

    const ReadResult now = SafeFile::readAll(path);
    // A file deleted meanwhile is written anew from the window, which holds all it held.
    const bool vanished = now.error == FileError::NotFound;
    if (!vanished && now.error != FileError::None) {
        m_services.messages.error(this, FileMessages::saveFailed(CurFile, now.error));
        return false;
    }
    if (!vanished && now.data != m_cardBytesOnDisk && !takeInAppended(now.data))
        return false;

    const QByteArray bytes = CardFile::encodeCard(cardFromBoxes(*this), listedPurchases(*this));
    const FileError error = vanished ? SafeFile::createNew(path, bytes) : SafeFile::replace(path, bytes);
    if (error == FileError::Exists) {
        // Someone else's new buyer took the name of the deleted file.
        m_services.messages.error(this, text(CardTexts::kChangedElsewhere));
        return false;
    }
    if (error != FileError::None) {
        m_services.messages.error(this, FileMessages::saveFailed(CurFile, error));
        return false;
    }
    m_cardBytesOnDisk = bytes;
    return true;
}

bool frmForma::takeInAppended(const QByteArray& now)
{
    const auto added = CardFile::appendedPurchases(m_cardBytesOnDisk, now);
    if (!added) {
        m_services.messages.error(this, text(CardTexts::kChangedElsewhere));
        return false;
    }
    int n = PokupkiLst->count();
    for (const TovarCls& purchase : *added) {
        m_d.purchase(n) = purchase;
        PokupkiLst->addItem(purchaseLine(n + 1, purchase.Tovar));
        ++n;
    }
    if (NewPurchaseMode)
        PurchaseRow = n;
    // The window now holds what the file holds, even if the write below fails.
    m_cardBytesOnDisk = now;
    return true;
}

void frmForma::updateIndexRow(const QString& name)
{
    int row = relocateBuyerRow();
    // A new file always gets its row, and so does a file whose row a rebuild dropped:
    // the buyer must not vanish from the list until the next rebuild.
    const bool append = row < 0;
    if (!append && !CardChanged)
        return;
    if (append) {
        row = m_d.BuyerIndex.appendRow(name);
        BuyerRow = row;
    }
    m_d.BuyerIndex.rewriteRow(row, BzDTxt[0]->text(), BzDTxt[1]->text(), BzDTxt[2]->text(), BzDTxt[5]->text(),
                              BzDTxt[6]->text());
    UsrForma1->ReFIO();
    CardChanged = false;
}

void frmForma::FileNewKlient_Click()
{
    // The purchase list is emptied below, so a recorded purchase on the panel would have
    // no line left to be written back to.
    if (!NewPurchaseMode)
        Back1_CLICKED();

    for (QLineEdit* box : BzDTxt)
        box->clear();
    BzDTxt[4]->setText(text(WindowTexts::kInitialBirthYear));
    BzDMesac->setCurrentIndex(0);
    BzDTxt[0]->setFocus();
    CurFile.clear();

    // A new buyer's file must never receive the purchases of the card shown before.
    PokupkiLst->clear();
    m_d.Purchases.clear();
    m_cardBytesOnDisk.clear();
    if (NewPurchaseMode)
        PurchaseRow = 0;
}
