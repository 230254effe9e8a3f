#pragma once

#include "receipt_journal.h"

#include <QDate>
#include <QDialog>
#include <vector>

// The receipts of one day, as the journal holds them: read only, newest last.
class ReceiptsTodayDialog : public QDialog
{
    Q_OBJECT
public:
    // `skipped`: the journal's lines that could not be read, told below the list.
    ReceiptsTodayDialog(const std::vector<ReceiptEntry>& entries, QDate day, int skipped, QWidget* parent = nullptr);
};
