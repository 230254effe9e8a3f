#pragma once

#include <QDialog>

class MessageService;
class QLineEdit;
class QPushButton;

// " 1 Монитор №123": the line of item number (1-based) in the item list.
QString itemListLine(int number, const QString& name, const QString& serialNumber);

// The item editor "Редактировать": the name and serial number of one item of the item
// list. Created for one opening; OK accepts what the boxes hold, Cancel, Esc and the close
// box reject it. The main window stores an accepted change.
class ItemEditor : public QDialog
{
    Q_OBJECT
public:
    ItemEditor(const QString& name, const QString& serialNumber, MessageService& messages, QWidget* parent = nullptr);

    // What the boxes hold.
    QString name() const;
    QString serialNumber() const;

    QLineEdit* nameEdit() const { return m_nameEdit; } // Izdelietxt
    QLineEdit* serialNumberEdit() const { return m_serialNumberEdit; } // SerNomertxt
    QPushButton* okButton() const { return m_okButton; } // kOK
    QPushButton* cancelButton() const { return m_cancelButton; } // kCancel

private:
    void updateDefaultButton();

    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_serialNumberEdit = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
