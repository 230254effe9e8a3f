#pragma once

#include "after_sale_record.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLineEdit;

// Asks what one after-sale record needs and nothing more: the day (today unless changed),
// and the refund of a return, the new item's serial number of an exchange or the fault of
// a repair. Enter takes it, Esc calls it off.
class AfterSaleDialog : public QDialog
{
    Q_OBJECT
public:
    // `about` names the item: «Телевизор SN123, продано 15.06.2025»; `value` is what the
    // value box starts with (the refund).
    AfterSaleDialog(AfterSale::Kind kind,
                    const QString& about,
                    const QDate& today,
                    const QString& value,
                    QWidget* parent = nullptr);

    QDate date() const;
    // The refund, the new serial number or the fault, as typed.
    QString value() const;

private:
    QDateEdit* m_date = nullptr;
    QLineEdit* m_value = nullptr;
};
