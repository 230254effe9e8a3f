#pragma once

#include <QWidget>

struct Declare;

// The buyer list panel: lists every buyer alphabetically and opens a buyer's card.
// It owns the rebuild of the buyer index (LoadBaza) and the refill of its view (ReFIO).
class UsrForma : public QWidget
{
    Q_OBJECT
public:
    // Sets declare.AppDir from programDir and builds the index while still hidden.
    UsrForma(Declare& declare, const QString& programDir, QWidget* parent = nullptr);
    ~UsrForma() override;

    void LoadBaza();
    void ReFIO();

Q_SIGNALS:
    // The main window opens the card of this index row (its OpenFile).
    void openRequested(int row);
    // The main window hides the panel (its UsrFormaV).
    void hideRequested();

    // (private members are the panel's own business)
};
