#pragma once

#include "file_chooser.h"
#include "services.h"
#include "settings_values.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Файл -> "Настройки…": the shop's details, the receipt paper, the window scale and the
// conditions on the гарантийный талон, the card folder.
// Файл -> "Настройки…": the shop's details, the receipt paper, the window scale, the
// conditions on the гарантийный талон and the seller named on the receipt.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // A relative card folder is taken from services.programDir, the data folder; the
    // folder button asks chooseFolder.
    SettingsDialog(const AppSettings& current,
                   const Services& services,
                   FileChooser chooseFolder,
                   QWidget* parent = nullptr);

    // What the dialog shows now.
    AppSettings values() const;

    // Refuses a changed card folder that cannot be listed, telling why; the dialog then
    // stays open on it.
    void accept() override;

private:
    QLineEdit* m_shopName = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_inn = nullptr;
    QLineEdit* m_phone = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_scale = nullptr;
    QPlainTextEdit* m_conditions = nullptr;
    QLineEdit* m_cardFolder = nullptr;
    QString m_cardFolderBefore;
    const Services m_services;
    FileChooser m_chooseFolder;

    void chooseCardFolder();
    QLineEdit* m_seller = nullptr;
};
