/*
 * Builds, on the first call only, the fixed table of the wizard's query boxes as a function-local
 * static that every caller shares. Each row pairs a BridgeQuery key with its placeholder, input
 * caption, prompt and refusal text, and with the bit, group and step that WizardSteps::QueryTested
 * receives. The eight main queries carry single bits from 1 to 128 in four groups. The seven
 * additional queries are built from one row shape by Additional.
 */
#include "QueryFamily.h"

namespace {

constexpr const char* kIdVenta = "$IDVENTA$";
constexpr const char* kVentaRefusal = "Debe de ingresar un ID de venta válido";
constexpr const char* kArticuloRefusal = "Debe de ingresar un IDARTICULO válido";
constexpr const char* kRfcRefusal = "Debe de ingresar un RFC válido";
constexpr const char* kAdditionalPrompt = "Capture un valor para le IDVENTA y pruebe su consulta";

// Additional queries have bit 0 and group 0, so QueryTested sends them straight to step 9 without
// marking any bit.
QueryMember Additional(BridgeQuery key) {
    return {key, kIdVenta, "IDVenta", kAdditionalPrompt, kVentaRefusal, 0, 0, 9};
}

} // namespace

const std::array<QueryMember, kWizardQueryCount>& QueryFamily() {
    // Bits pair up by group: 1 and 2 (group 1) lead to step 3, 4 and 8 (group 2) to step 4, 16 and
    // 32 (group 3) to step 5, and 64 and 128 (group 4) to step 8.
    static const std::array<QueryMember, kWizardQueryCount> family = {{
        {BridgeQuery::VentaGeneral, kIdVenta, "IDVenta", kAdditionalPrompt, kVentaRefusal, 1, 1, 3},
        {BridgeQuery::VentaParcialidad, "$IDCOMPROBANTEPARCIALIDAD$", "$IDCOMPROBANTEPARCIALIDAD$",
         "Capture un valor para le IDCOMPROBANTEPARCIALIDAD y pruebe su consulta", kVentaRefusal, 2, 1, 3},
        {BridgeQuery::VentaGlobalDetalle, kIdVenta, "IDVenta",
         "Capture un valor para IDVENTA y pruebe su consulta", kVentaRefusal, 4, 2, 4},
        {BridgeQuery::VentaGlobalAduana, "$IDARTICULO$", "$IDARTICULO$",
         "Capture un valor para IDARTICULO y pruebe su consulta", kArticuloRefusal, 16, 3, 5},
        {BridgeQuery::VentaGlobalCuentaPredial, "$IDARTICULO$", "IDARTICULO",
         "Capture un valor para $IDARTICULO$ y pruebe su consulta", kArticuloRefusal, 32, 3, 5},
        {BridgeQuery::VentaGlobalImpuestos, kIdVenta, kIdVenta,
         "Capture un valor para IDVENTA y pruebe su consulta", kVentaRefusal, 8, 2, 4},
        {BridgeQuery::ReceptorGeneral, "$IDCLIENTE$", "IDCliente",
         "Capture un valor para IDCLIENTE y pruebe su consulta", kRfcRefusal, 64, 4, 8},
        {BridgeQuery::ReceptorDireccionFiscal, "$IDCLIENTE$", "IDCliente",
         "Capture un valor para IDCLIENTE y pruebe su consulta", kRfcRefusal, 128, 4, 8},
        Additional(BridgeQuery::AdicionalInfo),
        Additional(BridgeQuery::AdicionalEtiqueta),
        Additional(BridgeQuery::AdicionalLeyenda),
        Additional(BridgeQuery::AdicionalFirma),
        Additional(BridgeQuery::AdicionalImagen),
        Additional(BridgeQuery::AdicionalExtra),
        Additional(BridgeQuery::AdicionalDesglose),
    }};
    return family;
}
