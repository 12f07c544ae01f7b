#pragma once
// The client look-up lists of the editors' receptor groups, one by name and one by RFC.

#include "CatalogoClientes.h"

#include <optional>
#include <string>

class TListBox;

enum class ClaveCliente { Nombre, Rfc };

struct ClienteDeLista {
    std::string entrada;  // the picked entry as the list shows it
    bool hallado = false; // a client of the company has it
    TCliente cliente;
};

// A double click in a look-up list: the list hides, then the picked entry and the client it names,
// read by name or by RFC from the open company's tables. Nothing when no entry is picked or no
// company is open.
std::optional<ClienteDeLista> ClienteElegido(TListBox* lista, ClaveCliente clave);
