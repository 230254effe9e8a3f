#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// Offers the buyers that may be the one asked for before a second card is made for the
// same person: Enter takes the selected one, Esc goes on to a new card.
class SimilarBuyersDialog : public QDialog
{
public:
    SimilarBuyersDialog(const QStringList& lines, QWidget* parent);
    // The line taken, -1 when the clerk went on to a new card.
    int chosen() const { return m_chosen; }

private:
    QListWidget* m_list;
    int m_chosen = -1;
};

// The dialog's line for a buyer: the whole name and the phones that are there.
QString similarBuyerLine(const QString& fullName, const QString& homePhone, const QString& workPhone);
