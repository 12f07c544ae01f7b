#pragma once
// The parts every document kind's snapshot shares: a concept row as the concept tables hold it,
// the totals as the last recalculation left them, and the boxes of the installments dialog.

#include <array>
#include <string>

// One concept row as the concept table holds it; `grid` is the row of the grid as shown (unit,
// description, quantity, price, amount).
struct TIssueConcept {
    std::string cantidad;
    std::string unidad;
    std::string noIdentificacion;
    std::string descripcion;
    std::string precio;
    std::string importe;
    std::string pedimento;
    std::string fechaPedimento; // yyyy-mm-dd
    std::string aduana;
    std::array<std::string, 5> grid;
};

// The editor's totals as the last recalculation left them.
struct TIssueTotals {
    double subtotal = 0;
    double discount = 0;
    double iva = 0;
    double retainedIva = 0;
    double ieps = 0;
    double isn = 0;
    double issh = 0;
    double rsf = 0;
    double localTransferred = 0;
    double localRetained = 0;
    double localTransferredTotal = 0;
    double localRetainedTotal = 0;
    double total = 0;
};

// The boxes of the installments dialog.
struct TInstallmentBoxes {
    std::string count;          // JvEdit1: installments of a parent
    std::string number;         // JvEdit2: x
    std::string of;             // JvEdit3: y
    std::string originalUuid;   // Edit2
    std::string originalDate;   // Edit1
    std::string originalAmount; // JvEdit4, as shown
};
