#include "frm_forma.h"

bool frmForma::CheckCard()
{
    return false;
}

void frmForma::FileSave_Click() {}

void frmForma::FileNewKlient_Click() {}
