#pragma once
// The layout both transfer windows share: the separator group, the status line with its progress
// bar and the action bar with "Articulos" and "Clientes".

#include "ActnList.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Transferencia.h"

struct TControlesTransferencia {
    TGroupBox*& GroupBox1;
    TLabel*& Label1;
    TEdit*& Edit1;
    TCheckBox*& CheckBox1;
    TLabel*& Label2;
    TStaticText*& StaticText1;
    TProgressBar*& ProgressBar1;
    TActionList*& ActionList1;
    TAction*& Action1;
    TAction*& Action2;
    TToolBar*& ActionToolBar1;
};

// Builds the controls on the window; `proceso` is the status label's caption, `articulos` the
// action of "Articulos" (shown first).
void ConstruyeVentanaTransferencia(TForm* ventana, TControlesTransferencia c, const std::string& proceso,
                                   bool articulosEsAction1);

// Moves the progress bar and the status line of the window while a file is processed.
Transferencia::TAvance AvanceEn(TStaticText* estado, TProgressBar* barra);
