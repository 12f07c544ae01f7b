#pragma once
// Typed access to a draft document (".isf"): root QNT_SAVEINVOICE with the children HEAD, TAXES,
// DETAILS (CONCEPT rows), RDETAILS, ADITIONAL (OPC1 to OPC6) and TEMPLATES, every value an
// attribute. The invoice and waybill editors write HEAD Tipo 1 and the receipt editor Tipo 2.
//
// Reading rules: a child getter returns the first child of that name and appends an empty one when
// there is none; a text getter adds an absent attribute empty; a number or flag getter throws
// EConvertError for an absent or empty value, except TAXES tret_iva, which reads 0. Setters create
// or replace the attribute. The forms of the values are those of DraftNode.h.
//
//   auto draft = GetQNT_SAVEINVOICE(document);   // the editors' save, on their own document
//   draft.HEAD().Set_rfc("XAXX010101000");
//   auto opened = LoadQNT_SAVEINVOICE(path);    // the editors' open

#include "DraftNode.h"

#include <string>

class TXMLHEAD : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    std::string Get_rfc() const { return GetText("rfc"); }
    int8_t Get_moneda() const { return GetSmallInt("moneda"); }
    int8_t Get_TipoIva() const { return GetSmallInt("TipoIva"); }
    int8_t Get_MetodoPago() const { return GetSmallInt("MetodoPago"); }
    std::string Get_Descuento() const { return GetText("Descuento"); }
    int8_t Get_forma() const { return GetSmallInt("forma"); }
    int8_t Get_Tipo() const { return GetSmallInt("Tipo"); }
    std::string Get_InvoiceFormat() const { return GetText("InvoiceFormat"); }
    std::string Get_InvoiceTemplate() const { return GetText("InvoiceTemplate"); }
    void Set_rfc(const std::string& v) const { SetText("rfc", v); }
    void Set_moneda(int v) const { SetSmallInt("moneda", v); }
    void Set_TipoIva(int v) const { SetSmallInt("TipoIva", v); }
    void Set_MetodoPago(int v) const { SetSmallInt("MetodoPago", v); }
    void Set_Descuento(const std::string& v) const { SetText("Descuento", v); }
    void Set_forma(int v) const { SetSmallInt("forma", v); }
    void Set_Tipo(int v) const { SetSmallInt("Tipo", v); }
    void Set_InvoiceFormat(const std::string& v) const { SetText("InvoiceFormat", v); }
    void Set_InvoiceTemplate(const std::string& v) const { SetText("InvoiceTemplate", v); }
};

// The invoice and waybill editors use descuento to local; the receipt editor also tret_isr and
// rlocal_name, and writes isn and local as numbers.
class TXMLTAXES : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    double Get_descuento() const { return GetDecimal("descuento"); }
    double Get_iva() const { return GetDecimal("iva"); }
    bool Get_ret_iva() const { return GetFlag("ret_iva"); }
    // 0 when absent or empty: drafts of older editors do not carry it.
    double Get_tret_iva() const;
    double Get_tret_isr() const { return GetDecimal("tret_isr"); }
    bool Get_isn() const { return GetFlag("isn"); }
    std::string Get_rlocal_name() const { return GetText("rlocal_name"); }
    double Get_tasa_isn() const { return GetDecimal("tasa_isn"); }
    bool Get_local() const { return GetFlag("local"); }
    std::string Get_local_name() const { return GetText("local_name"); }
    double Get_tasa_local() const { return GetDecimal("tasa_local"); }
    void Set_descuento(double v) const { SetDecimal("descuento", v); }
    void Set_iva(double v) const { SetDecimal("iva", v); }
    void Set_ret_iva(bool v) const { SetFlag("ret_iva", v); }
    void Set_tret_iva(double v) const { SetDecimal("tret_iva", v); }
    void Set_tret_isr(double v) const { SetDecimal("tret_isr", v); }
    void Set_isn(bool v) const { SetFlag("isn", v); }
    void Set_rlocal_name(const std::string& v) const { SetText("rlocal_name", v); }
    void Set_tasa_isn(double v) const { SetDecimal("tasa_isn", v); }
    void Set_local(bool v) const { SetFlag("local", v); }
    void Set_local_name(const std::string& v) const { SetText("local_name", v); }
    void Set_tasa_local(double v) const { SetDecimal("tasa_local", v); }
};

// One row of the concept table. descrip holds the description as the CFDI text escaping returns it
// (DraftText.h reads it back).
class TXMLCONCEPT : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    std::string Get_unidad() const { return GetText("unidad"); }
    double Get_cantidad() const { return GetDecimal("cantidad"); }
    std::string Get_descrip() const { return GetText("descrip"); }
    double Get_precio() const { return GetDecimal("precio"); }
    std::string Get_impuestos() const { return GetText("impuestos"); }
    void Set_unidad(const std::string& v) const { SetText("unidad", v); }
    void Set_cantidad(double v) const { SetDecimal("cantidad", v); }
    void Set_descrip(const std::string& v) const { SetText("descrip", v); }
    void Set_precio(double v) const { SetDecimal("precio", v); }
    void Set_impuestos(const std::string& v) const { SetText("impuestos", v); }
};

// The CONCEPT children of DETAILS, in document order; other children are not items.
class TXMLDETAILS : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    int Count() const;
    // Throws EListError outside 0 to Count() - 1.
    TXMLCONCEPT Get_Item(int index) const;
    void Clear() const;
    void Delete(int index) const;
    // Removes the item; -1 when it is not an item of this list, else its former index.
    int Remove(const TXMLCONCEPT& item) const;
    TXMLCONCEPT Add() const;
    // A new empty item that becomes item `index` (0 to Count()).
    TXMLCONCEPT Insert(int index) const;
};

class TXMLRDETAILS : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    std::string Get_Concepto() const { return GetText("Concepto"); }
    std::string Get_NPredial() const { return GetText("NPredial"); }
    double Get_Monto() const { return GetDecimal("Monto"); }
    void Set_Concepto(const std::string& v) const { SetText("Concepto", v); }
    void Set_NPredial(const std::string& v) const { SetText("NPredial", v); }
    void Set_Monto(double v) const { SetDecimal("Monto", v); }
};

// OPC1 to OPC6 differ only in their element name.
class TXMLOPC : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    std::string Get_VALUE() const { return GetText("VALUE"); }
    void Set_VALUE(const std::string& v) const { SetText("VALUE", v); }
};
using TXMLOPC1 = TXMLOPC;
using TXMLOPC2 = TXMLOPC;
using TXMLOPC3 = TXMLOPC;
using TXMLOPC4 = TXMLOPC;
using TXMLOPC5 = TXMLOPC;
using TXMLOPC6 = TXMLOPC;

class TXMLADITIONAL : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    TXMLOPC1 Get_OPC1() const { return ChildAs<TXMLOPC1>("OPC1"); }
    TXMLOPC2 Get_OPC2() const { return ChildAs<TXMLOPC2>("OPC2"); }
    TXMLOPC3 Get_OPC3() const { return ChildAs<TXMLOPC3>("OPC3"); }
    TXMLOPC4 Get_OPC4() const { return ChildAs<TXMLOPC4>("OPC4"); }
    TXMLOPC5 Get_OPC5() const { return ChildAs<TXMLOPC5>("OPC5"); }
    TXMLOPC6 Get_OPC6() const { return ChildAs<TXMLOPC6>("OPC6"); }
    // OPC<k>, k from 1 to 6.
    TXMLOPC Get_OPC(int k) const;
};

// Declared by the format; no editor writes or reads it.
class TXMLTEMPLATES : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    std::string Get_TEMPLATE() const { return GetText("TEMPLATE"); }
    std::string Get_FORMAT() const { return GetText("FORMAT"); }
    void Set_TEMPLATE(const std::string& v) const { SetText("TEMPLATE", v); }
    void Set_FORMAT(const std::string& v) const { SetText("FORMAT", v); }
};

class TXMLQNT_SAVEINVOICE : public TXMLDraftNode {
public:
    using TXMLDraftNode::TXMLDraftNode;
    TXMLHEAD Get_HEAD() const { return ChildAs<TXMLHEAD>("HEAD"); }
    TXMLTAXES Get_TAXES() const { return ChildAs<TXMLTAXES>("TAXES"); }
    TXMLDETAILS Get_DETAILS() const { return ChildAs<TXMLDETAILS>("DETAILS"); }
    TXMLRDETAILS Get_RDETAILS() const { return ChildAs<TXMLRDETAILS>("RDETAILS"); }
    TXMLADITIONAL Get_ADITIONAL() const { return ChildAs<TXMLADITIONAL>("ADITIONAL"); }
    TXMLTEMPLATES Get_TEMPLATES() const { return ChildAs<TXMLTEMPLATES>("TEMPLATES"); }
};

// Binds the root of a document the caller holds: an inactive document is activated (empty when it
// has neither a file name nor text), an empty one gets the root element. A root of another name
// (or in a namespace) throws EXMLDocError "Interface not supported".
TXMLQNT_SAVEINVOICE GetQNT_SAVEINVOICE(TXMLDocument& document);
// Loads the file into a new document, kept alive by the returned node and those taken from it.
// A missing, unreadable or malformed file throws the load error (EXMLDocError); another root as
// above.
TXMLQNT_SAVEINVOICE LoadQNT_SAVEINVOICE(const std::string& fileName);
