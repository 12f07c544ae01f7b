#pragma once
// What a document editor offers the client window in its capture and register modes. The invoice
// editor (object name "Form8") and the receipt editor ("Form13") implement it beside TForm; the
// client window fills only an owner with one of those names that implements it, and treats any
// other owner (the waybill editor) as the plain catalogue.

#include <string>

class TEdit;

// The editor's ten receiver texts (its `Receptor`).
struct TReceptorCliente {
    std::string direccion;
    std::string noe;
    std::string noi;
    std::string colonia;
    std::string cp;
    std::string loc;
    std::string mun;
    std::string edo;
    std::string pais;
    std::string mail;
};

class TDestinoCliente {
public:
    virtual ~TDestinoCliente() = default;
    // The editor's receiver-name box (its Edit1) and RFC box (its Edit2).
    virtual TEdit* CajaNombreReceptor() = 0;
    virtual TEdit* CajaRfcReceptor() = 0;
    // The editor's receiver texts.
    virtual TReceptorCliente& ReceptorCliente() = 0;
    // Shows the address from the receiver texts.
    virtual void ShowReceptorAddress() = 0;
};
