#include "frm_forma.h"

void frmForma::AddIzdelie(const QString& name, const QString& serialNumber)
{
    Q_UNUSED(name);
    Q_UNUSED(serialNumber);
}

void frmForma::editSelectedItem() {}

void frmForma::DelIzdelie1_Click() {}
