#include "frm_forma.h"

void frmForma::kOK_Click() {}

void frmForma::EditNewPokupka_Click() {}

void frmForma::Back1_CLICKED() {}
