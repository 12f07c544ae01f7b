#pragma once
// The namespace and schema of the program's own addenda in receipts and waybills: both editors
// write this one pair (the invoice writes its own, kAddendaNamespace of QuenthoraAddenda.h), so a
// reader of the filed documents tells them apart from invoices. The waybill's builder includes
// this header too; the prefix of the elements is the same "quenthora" as the invoice's.

inline constexpr const char* kReceiptAddendaPrefix = "quenthora";
inline constexpr const char* kReceiptAddendaNamespace = "http://www.quenthora.mx/addenda/recibos/1";
inline constexpr const char* kReceiptAddendaSchema =
    "http://www.quenthora.mx/addenda/recibos/1/quenthora.xsd";
