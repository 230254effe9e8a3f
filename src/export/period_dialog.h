#pragma once

#include "sale_figures.h"

#include <QDialog>

class QDateEdit;
class QPushButton;

// Asks for a period, from and to, both days included.
class PeriodDialog : public QDialog
{
    Q_OBJECT
public:
    PeriodDialog(const QString& title, const Sales::Period& initial, QWidget* parent = nullptr);

    Sales::Period period() const;

private:
    void onDatesChanged();

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_ok = nullptr;
};
