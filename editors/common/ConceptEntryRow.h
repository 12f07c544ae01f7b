#pragma once
// The entry row of the group "Concepto", which the invoice and the waybill editors have under the
// same names: unit, description, quantity, price, amount and "Agregar".

#include "StdCtrls.h"

struct TCamposConcepto {
    TGroupBox* GroupBox2;
    TLabel* Label14;
    TComboBox* ComboBox3; // unit
    TLabel* Label16;
    TEdit* Edit13; // description
    TLabel* Label15;
    TEdit* Edit12; // quantity
    TLabel* Label17;
    TEdit* Edit14; // price
    TLabel* Label18;
    TEdit* Edit15; // amount
    TBitBtn* BitBtn1;
};
