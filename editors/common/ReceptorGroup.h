#pragma once
// The first controls of the group "Datos Fiscales de Receptor", which every document editor has
// under the same names, and the boxes they offer the client window.

#include "ClienteDestino.h"
#include "StdCtrls.h"

class TGrupoReceptor : public TDestinoCliente {
public:
    TGroupBox* GroupBox1;
    TLabel* Label2;
    TEdit* Edit2; // RFC
    TLabel* Label1;
    TEdit* Edit1;       // name
    TListBox* ListBox2; // look-up by RFC
    TListBox* ListBox1; // look-up by name
    TSpeedButton* SpeedButton1;
    TLabel* Label3;
    TStaticText* StaticText1; // the receptor's address

    TEdit* CajaNombreReceptor() override { return Edit1; }
    TEdit* CajaRfcReceptor() override { return Edit2; }
};
