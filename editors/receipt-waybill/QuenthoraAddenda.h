#pragma once
// The program's own addenda namespace and its schema: one pair for every document the editors
// issue (invoice, receipt and waybill), written with the prefix "quenthora".

inline constexpr const char* kAddendaNamespace = "http://www.quenthora.mx/addenda/1";
inline constexpr const char* kAddendaSchema = "http://www.quenthora.mx/addenda/1/quenthora.xsd";
