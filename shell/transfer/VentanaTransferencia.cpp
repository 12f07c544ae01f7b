/*
 * Lays the shared transfer controls onto a caller's form, and turns a status text and progress bar
 * into progress callbacks. Every control is created with the window, the action list or a group
 * box as its owner. TControlesTransferencia holds references, so passing it by value still writes
 * each new pointer into the form's own fields.
 */
#include "VentanaTransferencia.h"

void ConstruyeVentanaTransferencia(TForm* ventana, TControlesTransferencia c, const std::string& proceso,
                                   bool articulosEsAction1) {
    ventana->SetBorderStyle(TFormBorderStyle::bsSingle);
    ventana->SetBorderIcons({TBorderIcon::biSystemMenu});
    ventana->SetFormStyle(TFormStyle::fsStayOnTop);
    ventana->SetPosition(TPosition::poDesktopCenter);
    ventana->SetClientWidth(360);
    ventana->SetClientHeight(190);

    c.ActionList1 = new TActionList(ventana);
    c.Action1 = new TAction(c.ActionList1);
    c.Action1->SetName("Action1");
    c.Action2 = new TAction(c.ActionList1);
    c.Action2->SetName("Action2");
    // The caller decides which action is "Articulos": with articulosEsAction1 false, Action2 is
    // "Articulos" and Action1 is "Clientes". Either way "Articulos" is added to the tool bar
    // first.
    TAction* articulos = articulosEsAction1 ? c.Action1 : c.Action2;
    TAction* clientes = articulosEsAction1 ? c.Action2 : c.Action1;
    articulos->SetCaption("Articulos");
    clientes->SetCaption("Clientes");
    c.ActionToolBar1 = new TToolBar(ventana);
    c.ActionToolBar1->SetAlign(TAlign::alTop);
    c.ActionToolBar1->SetShowCaptions(true);
    c.ActionToolBar1->AddAction(articulos);
    c.ActionToolBar1->AddAction(clientes);

    c.GroupBox1 = new TGroupBox(ventana);
    c.GroupBox1->SetBounds(8, 44, 344, 52);
    c.Label1 = new TLabel(c.GroupBox1);
    c.Label1->SetCaption("Separador");
    c.Label1->SetBounds(12, 22, 70, 16);
    c.Edit1 = new TEdit(c.GroupBox1);
    c.Edit1->SetBounds(90, 18, 30, 22);
    c.Edit1->SetText(",");
    c.Edit1->SetMaxLength(1);
    c.Edit1->SetEnabled(false);
    c.CheckBox1 = new TCheckBox(c.GroupBox1);
    c.CheckBox1->SetCaption("o TAB");
    c.CheckBox1->SetBounds(140, 20, 80, 18);
    c.CheckBox1->SetChecked(true);

    c.Label2 = new TLabel(ventana);
    c.Label2->SetCaption(proceso);
    c.Label2->SetBounds(8, 104, 150, 16);
    // Two lines: a refused import names the file with its whole path.
    c.StaticText1 = new TStaticText(ventana);
    c.StaticText1->SetBounds(8, 122, 344, 36);
    c.ProgressBar1 = new TProgressBar(ventana);
    c.ProgressBar1->SetBounds(8, 164, 344, 18);
}

Transferencia::TAvance AvanceEn(TStaticText* estado, TProgressBar* barra) {
    Transferencia::TAvance avance;
    // A negative maximum becomes 0. The lambdas keep the raw control pointers, so both controls
    // must outlive the returned callbacks.
    avance.Maximo = [barra](int maximo) { barra->SetMax(maximo < 0 ? 0 : maximo); };
    avance.Posicion = [barra](int posicion) { barra->SetPosition(posicion); };
    avance.Estado = [estado](const std::string& texto) { estado->SetCaption(texto); };
    return avance;
}
