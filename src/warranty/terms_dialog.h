#pragma once

#include "warranty_terms.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QSpinBox;
class QTableWidget;

// Файл -> "Сроки гарантии…": the goods of the catalogue in a table, the period of each
// typed in on its row (digits; Delete for the default), Space marks technically complex
// goods, Enter saves. Goods the file knows but the catalogue does not are kept, below.
class TermsDialog : public QDialog
{
    Q_OBJECT
public:
    TermsDialog(const WarrantyTerms& terms, const QStringList& goods, QWidget* parent = nullptr);

    WarrantyTerms terms() const;

    // Called with the terms on Enter or OK; the dialog closes when it returns true.
    void setSave(std::function<bool(const WarrantyTerms&)> save) { m_save = std::move(save); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(const WarrantyTerms::Entry& entry);
    void showMonths(int row);
    void typeDigit(int row, int digit);
    void trySave();

    QSpinBox* m_default = nullptr;
    QTableWidget* m_table = nullptr;
    std::function<bool(const WarrantyTerms&)> m_save;
    // The row whose period is being typed: the first digit on a row replaces its period,
    // the next ones add to it.
    int m_typedRow = -1;
};
