#pragma once

#include "receipt_journal.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <vector>

// The receipts of one day, as the journal holds them: read only, newest last.
class ReceiptsTodayDialog : public QDialog
{
    Q_OBJECT
public:
    // `skipped`: the journal's lines that could not be read, told below the list;
    // `buyerOf` names the buyer of a card file, empty when it is not known.
    ReceiptsTodayDialog(const std::vector<ReceiptEntry>& entries,
                        QDate day,
                        int skipped,
                        const std::function<QString(const QString&)>& buyerOf,
                        QWidget* parent = nullptr);
};
