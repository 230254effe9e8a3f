#pragma once

#include <QDialog>
#include <QStringList>

class MessageService;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// " 1 Монитор №123": the line of item number (1-based) in the item list.
QString izdelieLine(int number, const QString& name, const QString& serialNumber);

// The item editor "Редактировать": edits the name and serial number of the item selected
// in the item list. Created for one opening; OK writes a real change into the working
// copy (items and list), Cancel, Esc and the close box change nothing.
class ItemEditor : public QDialog
{
    Q_OBJECT
public:
    // The list must have a selected line.
    ItemEditor(QStringList& items, QListWidget* list, MessageService& messages, QWidget* parent = nullptr);

    int EditRow = 0;

    QLabel* Label1_1 = nullptr;
    QLineEdit* Izdelietxt = nullptr;
    QLabel* Label1_0 = nullptr;
    QLineEdit* SerNomertxt = nullptr;
    QPushButton* kOK = nullptr;
    QPushButton* kCancel = nullptr;

private:
    void updateDefaultButton();
    void kOK_Click();

    QStringList& m_items;
    QListWidget* m_list;
};
