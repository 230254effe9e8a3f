#pragma once

#include "settings_values.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Файл -> "Настройки…": the shop's details, the receipt paper, the window scale, the
// conditions on the гарантийный талон and the seller named on the receipt.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(const AppSettings& current, QWidget* parent = nullptr);

    // What the dialog shows now.
    AppSettings values() const;

private:
    QLineEdit* m_shopName = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_inn = nullptr;
    QLineEdit* m_phone = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_scale = nullptr;
    QPlainTextEdit* m_conditions = nullptr;
    QLineEdit* m_seller = nullptr;
};
