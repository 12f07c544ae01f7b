#pragma once
// The client window "Clientes" in its three modes:
// - catalogue (the main window's "Clientes"): search, save, delete;
// - capture (CreateForCapture, a sale to a foreigner without RFC): the receiver's name and address
//   go into the editor and are not stored;
// - register (CreateForRegister): the client is stored and goes into the editor.
// The editor modes apply only to an owner window named "Form8" or "Form13" that implements
// TDestinoCliente; any other owner gets the catalogue.

#include "ActnList.h"
#include "AppEvnts.h"
#include "CatalogoClientes.h"
#include "ClienteDestino.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <cstdint>
#include <string>
#include <vector>

class TForm21 : public TForm {
public:
    // The catalogue.
    explicit TForm21(TComponent* AOwner);
    ~TForm21() override;

    // The capture window of `OwnerForm`, captioned `Caption`. The caller shows it modally and frees it.
    static TForm21* CreateForCapture(TComponent* AOwner, const std::string& Caption, TForm* OwnerForm);
    // The register window of `OwnerForm`. The caller shows it modally and frees it.
    static TForm21* CreateForRegister(TComponent* AOwner, TForm* OwnerForm);

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* Action1; // "&Guardar" (or "Capturar" / "Guardar" in the editor modes)
    TAction* Action2; // "&Eliminar"
    TAction* Action3; // "&Limpiar"

    TLabel* Label1;
    TEdit* Edit1; // name
    TListBox* ListBox1;
    TLabel* Label2;
    TEdit* Edit2; // RFC
    TListBox* ListBox2;
    // Hears Escape in every window of the program while this window exists.
    TApplicationEvents* ApplicationEvents1;
    TLabel* Label3;
    TEdit* Edit3;
    TLabel* Label4;
    TEdit* Edit4;
    TLabel* Label5;
    TEdit* Edit5;
    TLabel* Label6;
    TEdit* Edit6;
    TLabel* Label7;
    TEdit* Edit7;
    TLabel* Label8;
    TEdit* Edit8;
    TLabel* Label9;
    TEdit* Edit9;
    TLabel* Label10;
    TEdit* Edit10;
    TLabel* Label11;
    TEdit* Edit11;
    TLabel* Label18;
    TEdit* Edit18;
    TLabel* Label19;
    TEdit* Edit19;

    // The editor to fill, or nullptr in catalogue mode.
    TForm* ventanaDestino = nullptr;
    // Set when a document editor created the window and keeps it: closing only hides it.
    bool retenida = false;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void Action3Execute(TObject* Sender);
    void CargarAFactura();
    void GuardarCargarAFactura();

    void Edit1KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit2KeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void Edit1DblClick(TObject* Sender);
    void Edit2DblClick(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void Edit2KeyPress(TObject* Sender, char32_t& Key);
    // Escape, pressed anywhere in the program, hides both search lists.
    void ApplicationEvents1ShortCut(TObject* Sender, uint16_t& Key, TShiftState Shift);

    TLabel* EtiquetaDe(CampoCliente campo) const;
    // The owner as an editor to fill: an owner named "Form8" or "Form13" that implements
    // TDestinoCliente; nullptr for any other.
    TDestinoCliente* Destino() const;

private:
    TCatalogoClientes Catalogo() const;
    TCliente Cliente() const;
    void MuestraCliente(const TCliente& c);
    void LimpiaCajas(bool conContacto);
    void MuestraLista(TListBox* lista, const std::vector<std::string>& entradas);
    void AbreLista(TListBox* lista);
    void EntregaADestino(const TCliente& c, bool conRfc);
};

extern TForm21* Form21;

// A document editor's client window: the one it kept is freed, and a new one for it, in register
// mode or in capture mode captioned "Cliente Extranjero", is kept and shown modally.
void AbreClienteDeEditor(TForm* editor, TForm21*& guardada, bool captura);

// A client copied into a document editor: the name, the RFC when `conRfc`, the nine address texts,
// the mail when `conCorreo`; then the editor shows the address.
void EntregaCliente(TDestinoCliente& destino, const TCliente& c, bool conRfc, bool conCorreo);

// "Clientes" of the main window: creates the catalogue on first use and shows it.
void ShowForm21();
