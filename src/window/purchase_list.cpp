#include "frm_forma.h"

void frmForma::showSelectedPurchase() {}

void frmForma::DelPokupku1_Click() {}
