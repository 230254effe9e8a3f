#include "frm_forma.h"

void frmForma::OpenFile(int row)
{
    Q_UNUSED(row);
}
