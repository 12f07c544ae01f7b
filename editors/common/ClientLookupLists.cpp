/*
 * Hides the list on every double click, then, only when an entry is picked and Data is set, loads
 * that entry's client by name or RFC, with hallado recording whether the load succeeded.
 */
#include "ClientLookupLists.h"

#include "StdCtrls.h"
#include "Unit9.h"

std::optional<ClienteDeLista> ClienteElegido(TListBox* lista, ClaveCliente clave) {
    lista->SetVisible(false);
    const int i = lista->ItemIndex();
    if (i < 0 || !Data)
        return std::nullopt;
    ClienteDeLista elegido;
    elegido.entrada = lista->Items()[i];
    TCatalogoClientes catalogo(*Data->QNTDB);
    elegido.hallado = clave == ClaveCliente::Nombre
                          ? catalogo.CargaPorNombre(elegido.entrada, elegido.cliente)
                          : catalogo.CargaPorRfc(elegido.entrada, elegido.cliente);
    return elegido;
}
