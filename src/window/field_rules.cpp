#include "frm_forma.h"

#include <QKeyEvent>

void frmForma::installFieldRules() {}

bool frmForma::handleFieldKey(QObject* watched, QKeyEvent* event)
{
    Q_UNUSED(watched);
    Q_UNUSED(event);
    return false;
}

bool frmForma::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}
