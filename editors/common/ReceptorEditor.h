#pragma once
// What the document editors' receptor groups do alike. The invoice, receipt and waybill windows
// give these controls the same names (Edit1 the receptor's name, Edit2 its RFC, ListBox1 and
// ListBox2 their look-up lists, ListBox3 the concept look-up, ComboBox6 the payment form...), so
// the templates here serve all three.

#include "CatalogoClientes.h"
#include "ClientLookupLists.h"
#include "EditorControls.h"
#include "Unit9.h"

#include <initializer_list>
#include <string>

class TDestinoCliente;
class TReal;

// A hint balloon of an editor's field.
struct GloboCampo {
    TControl* control;
    const char* titulo;
    const char* texto;
};

// Shows the balloons in their order; nothing without an open company.
void MuestraGlobos(std::initializer_list<GloboCampo> globos);

// The balloons of the receptor, payment and series fields, the same in every editor.
template <class F> void MuestraGlobosReceptor(F& f) {
    MuestraGlobos({
        {f.ComboBox6, "Forma de Pago", "Pago en una sola Exhibicion o Parcialidad n de x"},
        {f.Edit20, "Motivo de descuento", "Motivo por el cual se realiza el descuento"},
        {f.StaticText1, "Direccion", "Muestra la direccion del cliente"},
        {f.CheckBox1, "Facurar a credito",
         "Habilita la leyenda y condiciones de pago para la venta a credito y/o pago con cheque"},
        {f.DateTimePicker1, "Fecha Limite de pago", "Fecha limite que mostrara la factura para ser pagada"},
        {f.ComboBox10, "Tipo de IVA", "Elija el tipo de IVA, Traslado,Tasa 0% o Exento"},
        {f.ComboBox2, "Tipo de Factura",
         "Elija el tipo de factura, Venta Normal, Venta a Publico Gral. o Venta a extranjeros"},
        {f.ComboBox5, "Metodo de Pago", "Elija el metodo de pago, Efectivo, Cheque, Etc..."},
        {f.ComboBox9, "Series/Folios", "Elija la serie a utilizar: Serie -> Folio"},
    });
}

// The invoice's and the waybill's balloons after those: their retention boxes and the look-up
// boxes. `textoIsshRsf` is the ISSH/RSF choice's text, whose line break each editor writes its own
// way.
template <class F> void MuestraGlobosRetenciones(F& f, const char* textoIsshRsf) {
    MuestraGlobos({
        {f.CheckBox2, "IVA Ret. 100%", "Retencion que aplican instancia de gobierno"},
        {f.CheckBox3, "ISN", "Retencion local, Impuesto Sobre Nomina"},
        {f.ComboBox8, "Retencion Local", textoIsshRsf},
        {f.Edit1, "Razon Social", "Presione F1 para buscar un cliente registrado"},
        {f.Edit2, "RFC", "Presione F1 para buscar un cliente registrado"},
    });
}

// Where an editor places the first controls of its receptor group; the group itself lies at 8, 4.
struct MedidasReceptor {
    int anchoGrupo, altoGrupo;
    int xNombre, anchoNombre;       // the name box, at the RFC box's height
    int anchoListaNombre;           // its look-up list, under it
    int xBoton, yBoton, anchoBoton; // "+": the client window
    int yEtiquetaDireccion;
    int xDireccion, yDireccion, anchoDireccion; // the address, two lines high
    TStaticBorderStyle bordeDireccion;
};

// The group "Datos Fiscales de Receptor" with the RFC and name boxes, the "+" button and the
// address.
template <class F> void CreaCabeceraReceptor(F& f, TPopupMenu* menu, const MedidasReceptor& m) {
    f.GroupBox1 = new TGroupBox(&f);
    f.GroupBox1->SetCaption("Datos Fiscales de Receptor");
    f.GroupBox1->SetBounds(8, 4, m.anchoGrupo, m.altoGrupo);
    f.GroupBox1->SetPopupMenu(menu);
    TGroupBox* g = f.GroupBox1;
    f.Label2 = EtiquetaEn(g, "RFC", 10, 24);
    f.Edit2 = CajaEn(g, 45, 20, 130, "", 13);
    f.Label1 = EtiquetaEn(g, "Razon Social", 185, 24);
    f.Edit1 = CajaEn(g, m.xNombre, 20, m.anchoNombre);
    f.SpeedButton1 = new TSpeedButton(g);
    f.SpeedButton1->SetCaption("+");
    f.SpeedButton1->SetBounds(m.xBoton, m.yBoton, m.anchoBoton, 24);
    f.SpeedButton1->SetHint(
        "Agregar Clientes,\r\nPresione este Boton si desea abrir la ventana para agregar Clientes.");
    f.SpeedButton1->SetShowHint(true);
    f.Label3 = EtiquetaEn(g, "Verificar Dirección", 10, m.yEtiquetaDireccion);
    f.StaticText1 = new TStaticText(g);
    f.StaticText1->SetBounds(m.xDireccion, m.yDireccion, m.anchoDireccion, 38);
    f.StaticText1->SetColor(clWhite);
    f.StaticText1->SetBorderStyle(m.bordeDireccion);
}

// The hidden look-up lists of the RFC and name boxes; made last, they lie over the boxes below.
template <class F> void CreaListasClientes(F& f, const MedidasReceptor& m) {
    f.ListBox2 = new TListBox(f.GroupBox1);
    f.ListBox2->SetBounds(45, 42, 130, 50);
    f.ListBox2->SetVisible(false);
    f.ListBox1 = new TListBox(f.GroupBox1);
    f.ListBox1->SetBounds(m.xNombre, 42, m.anchoListaNombre, 50);
    f.ListBox1->SetVisible(false);
}

// The open company's branches, "MATRIZ" chosen when it is one of them, else the first.
void LlenaSucursales(TComboBox* sucursales);

// The menu of the invoice's and the waybill's receptor and lower groups: the text import, the
// drafts, the additional information and the VAT rate (16% checked by the window).
template <class F> void CreaMenuArchivo(F& f) {
    f.JvPopupMenu1 = new TPopupMenu(&f);
    TPopupMenu* m = f.JvPopupMenu1;
    f.ImportarFactura1 = OpcionEn(m, nullptr, "ImportarFactura1", "Importar Factura");
    OpcionEn(m, nullptr, "N1", "-");
    f.GuardarFactura1 = OpcionEn(m, nullptr, "GuardarFactura1", "Guardar Factura");
    f.AbrirFactura1 = OpcionEn(m, nullptr, "AbrirFactura1", "Abrir Factura");
    OpcionEn(m, nullptr, "N2", "-");
    f.InformacinAdicional1 = OpcionEn(m, nullptr, "InformacinAdicional1", "Información Adicional");
    f.IVA1 = OpcionEn(m, nullptr, "IVA1", "IVA");
    f.N161 = OpcionEn(m, f.IVA1, "N161", "16%");
    f.N111 = OpcionEn(m, f.IVA1, "N111", "11%");
}

// F1 or F5 in the name box lists the company's clients by that name; the other lists hide.
template <class F> void BuscaClientesPorNombre(F& f, uint16_t key) {
    if ((key != VK_F1 && key != VK_F5) || !Data)
        return;
    f.ListBox2->SetVisible(false);
    f.ListBox3->SetVisible(false);
    LlenaListaBusqueda(f.ListBox1, TCatalogoClientes(*Data->QNTDB).BuscaNombres(f.Edit1->Text()));
}

// F1 or F5 in the RFC box lists the company's clients by that RFC; the other lists hide.
template <class F> void BuscaClientesPorRfc(F& f, uint16_t key) {
    if ((key != VK_F1 && key != VK_F5) || !Data)
        return;
    f.ListBox1->SetVisible(false);
    f.ListBox3->SetVisible(false);
    LlenaListaBusqueda(f.ListBox2, TCatalogoClientes(*Data->QNTDB).BuscaRfcs(f.Edit2->Text()));
}

// A double click in a look-up list of the receipt and the waybill: the picked entry into `caja`,
// and the client it names, with its RFC and mail, into the receptor. False when nothing was picked.
bool TomaClienteDeLista(TDestinoCliente& destino, TListBox* lista, TEdit* caja, ClaveCliente clave);

// Enter in the RFC box of the receipt and the waybill never reaches the box: a complete RFC of a
// client fills the receptor; an unknown one is offered for registering. True when the user wants
// it registered and holds the clients right (without it the gate asks for the access key, and the
// user presses Enter again).
bool RfcPorRegistrar(TDestinoCliente& destino, TEdit* rfc, char32_t& key);

// The generic public receptor of a sale to the general public, in the company's country.
template <class F> void PoneVentaAlPublico(F& f) {
    f.Edit2->SetText("XAXX010101000");
    f.Edit2->SetEnabled(false);
    f.Edit1->SetText("VENTA AL PUBLICO EN GENERAL");
    f.Receptor.pais = Data ? Data->emisorDomicilio.pais : std::string();
    f.Receptor.noi.clear();
    f.Receptor.loc.clear();
}

// "Ret. IVA %" just checked for the receptor `rfc`. Without an RFC the box is unchecked after a
// warning (false). A person's company retaining from a company with an RFC of its own is asked
// the retained rate into `tasa`.
bool PideRetencionIva(TComponent* ventana, TCheckBox* casilla, const std::string& rfc, TReal* tasa);
