/*
 * Declares a modal-capable Qt dialog constructed from a shell service and an optional parent.
 */
#pragma once

#include <QDialog>

class ShellService;

// The About box.
class frmOprog : public QDialog
{
    Q_OBJECT
public:
    explicit frmOprog(ShellService& shell, QWidget* parent = nullptr);
    ~frmOprog() override;
};
