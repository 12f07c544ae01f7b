/*
 * Reads and writes the records the SAE bridge keeps beside its invoices. These are a customer row
 * from the configured customer query, the customer's address from dbclientes, the installment
 * parent passed to the company's installment file, and the rows of the company's sae_ctr control
 * table that tie an SAE document (tip_doc, clv_doc) to its series, folio and UUID.
 * InsertControlRow writes the noParc codes that FindInstallmentParent searches for, and
 * FindInvoicedSaeDocument answers in the "serie->folio" form. Values are bound as parameters; only
 * table names and fixed clauses become part of the SQL.
 */
#include "SaeRecords.h"

#include "EditorRules.h"

#include "CompanyInstallmentFile.h"
#include "CompanyTables.h"
#include "Exceptions.h"
#include "Format.h"
#include "OpenGuard.h"
#include "Pelvora.h"
#include "QueryPlaceholders.h"
#include "QuoteIdent.h"
#include "TQuery.h"
#include "TSession.h"
#include "bstr.h"

namespace SaeRecords {

namespace {

std::string ControlTable(const std::string& key) {
    return QuoteIdent(CompanyTableName("sae_ctr", key));
}

// The first column of the first control row of the SAE document matching `more`.
std::string FirstControl(TSession& session, const std::string& key, const std::string& columns,
                         const std::string& tipDoc, const std::string& clvDoc, const std::string& more) {
    TQuery q(session);
    // The text of `columns` and `more` becomes part of the SQL as given, and the two callers in
    // this file pass only fixed text; the document keys are bound.
    q.SQL.Add("select " + columns + " from " + ControlTable(key) +
              " where tip_doc = :tip and clv_doc = :clv" + more + " order by rowid limit 1");
    q.ParamByName("tip").SetAsString(tipDoc);
    q.ParamByName("clv").SetAsString(clvDoc);
    OpenGuard open(q);
    if (q.Eof())
        return {};
    // Two columns come back joined, such as "A->120"; a single column comes back as it stands, and
    // no row gives "".
    return q.FieldCount() > 1 ? q.Fields[0].AsString() + "->" + q.Fields[1].AsString()
                              : q.Fields[0].AsString();
}

} // namespace

std::optional<TSaeRow> QueryCustomer(TSession& session, const std::string& query, const std::string& rfc) {
    // Blanks typed or pasted around the RFC are no part of it.
    const std::optional<BoundQuery> bound = BindPlaceholders(query, {{"$IDCLIENTE$", Trim(rfc)}});
    // BindPlaceholders gives nothing when the RFC cannot be placed into the query; the call then
    // stops with this message and the query never runs.
    if (!bound)
        throw Exception("El RFC no puede ir en la consulta del cliente");
    TQuery q(session);
    q.SQL.Add(bound->Sql);
    // Values are bound by position, in the order BindPlaceholders returned them.
    for (size_t k = 0; k < bound->Values.size(); ++k)
        q.Params()[int(k)].SetAsString(bound->Values[k]);
    OpenGuard open(q);
    std::optional<TSaeRow> found;
    // All rows merge into one: a later row overwrites a column of the same name (letter case
    // ignored), and every value is upper-cased. No rows give nullopt, so finding nothing differs
    // from finding a row of empty values.
    for (; !q.Eof(); q.Next()) {
        if (!found)
            found.emplace();
        for (int c = 0; c < q.FieldCount(); ++c) {
            const std::string name = q.Fields[c].FieldName();
            const std::string value = UpperCase(q.Fields[c].AsString());
            bool set = false;
            for (auto& [n, v] : *found)
                if (SameText(n, name)) {
                    v = value;
                    set = true;
                }
            if (!set)
                found->emplace_back(name, value);
        }
    }
    return found;
}

std::string TSaeCustomerAddress::AddressText() const {
    using ReglasFactura::StripNA;
    // Gives two lines: street, numbers, colony and postal code, then locality, municipality, state
    // and country. "N/A" parts become empty, but cp and pais are kept as they are, and Trim and
    // TrimLeft remove the leading blanks left by empty parts.
    return Trim(StripNA(direccion) + " " + StripNA(noe) + " " + StripNA(nint) + " " + StripNA(colonia) + " " +
                cp + "\r\n" +
                TrimLeft(StripNA(localidad) + " " + StripNA(mun) + " " + StripNA(edo) + " " + pais));
}

TSaeRow TSaeCustomerAddress::Values() const {
    // Gives the same parts under the writer's keys with every value trimmed; unlike AddressText,
    // "N/A" is kept here.
    return {{"CALLE", Trim(direccion)}, {"NEXT", Trim(noe)}, {"NINT", Trim(nint)},
            {"COL", Trim(colonia)},     {"CP", Trim(cp)},    {"LOCALIDAD", Trim(localidad)},
            {"MUNI", Trim(mun)},        {"EDO", Trim(edo)},  {"PAIS", Trim(pais)},
            {"MAIL", Trim(mail)}};
}

TSaeCustomerAddress LoadCustomerAddress(TSession& session, const std::string& rfc) {
    TSaeCustomerAddress a;
    TQuery q(session);
    // collate ES_CI matches the RFC regardless of letter case; when several rows match, the first
    // by rowid is taken.
    q.SQL.Add("select razon, rfc, direccion, noe, noi, colonia, cp, loc, mun, edo, pais, mail from "
              "\"dbclientes\" where rfc = :rfc collate ES_CI order by rowid limit 1");
    q.ParamByName("rfc").SetAsString(Trim(rfc));
    OpenGuard open(q);
    // With no match, found stays false and every field stays empty.
    if (q.Eof())
        return a;
    const auto f = [&q](const char* name) { return q.FieldByName(name).AsString(); };
    // Only noi, cp and loc turn "N/A" into empty here; the other columns keep it, and
    // AddressText's StripNA drops it from them later.
    const auto na = [](const std::string& v) { return v == "N/A" ? std::string() : v; };
    a.found = true;
    a.razon = f("razon");
    a.rfc = f("rfc");
    a.direccion = f("direccion");
    a.noe = f("noe");
    a.nint = na(f("noi"));
    a.colonia = f("colonia");
    a.cp = na(f("cp"));
    a.localidad = na(f("loc"));
    a.mun = f("mun");
    a.edo = f("edo");
    a.pais = f("pais");
    a.mail = f("mail");
    return a;
}

void SaveParentRecord(const std::string& companyKey, const std::string& companyFolder,
                      const TSaeControlRecord& r) {
    TComprobantePadre parent;
    parent.nParcialidad = bstr::Alloc(r.installments);
    parent.total = bstr::Alloc(r.total);
    parent.fecha = bstr::Alloc(r.fecha);
    parent.uuid = bstr::Alloc(r.uuid);
    // The callback receives the key and folder that CompanyInstallmentFile::Save supplies and
    // passes them, with the parent filled above, to saveComprobantePadre.
    CompanyInstallmentFile::Save(companyKey, companyFolder,
                                 [&parent](const char16_t* key, const char16_t* folder) {
                                     saveComprobantePadre(key, folder, &parent);
                                 });
}

void InsertControlRow(TSession& session, const std::string& companyKey, const TSaeControlRecord& r) {
    TQuery q(session);
    q.SQL.Add("insert into " + ControlTable(companyKey) +
              " (idfac, tip_doc, clv_doc, serie, folio, fecha, mes, ano, noParc, uuid, montoTot, fecOrig,"
              " uuidOrig) values (:idfact, :tip_doc, :clv_doc, :serie, :folio, :fecha, :mes, :ano, :noParc,"
              " :uuid, :montoTot, :fecOrig, :uuidOrig)");
    q.ParamByName("idfact").SetAsString(r.idfact);
    q.ParamByName("tip_doc").SetAsString(r.tipDoc);
    q.ParamByName("clv_doc").SetAsString(r.clvDoc);
    q.ParamByName("serie").SetAsString(r.serie);
    // The folio is bound as an integer through StrToInt, so it must be made of digits; the
    // document keys are bound as text.
    q.ParamByName("folio").SetAsInteger(StrToInt(r.folio));
    q.ParamByName("fecha").SetAsDate(r.written);
    q.ParamByName("mes").SetAsInteger(r.mes);
    q.ParamByName("ano").SetAsInteger(r.ano);
    TParam& parc = q.ParamByName("noParc");
    // noParc codes: 0 for a single payment, -1 for the parent of installments, the installment's
    // number for an installment, and null for none; FindInstallmentParent searches for the -1.
    switch (r.form) {
    case SaePaymentForm::Single:
        parc.SetAsInteger(0);
        break;
    case SaePaymentForm::Parent:
        parc.SetAsInteger(-1);
        break;
    case SaePaymentForm::Installment:
        parc.SetAsInteger(r.installment);
        break;
    case SaePaymentForm::None:
        parc.Clear();
        break;
    }
    // Only a parent row carries the total and the original date; rows of every other form write
    // empty text in those columns.
    const bool parent = r.form == SaePaymentForm::Parent;
    q.ParamByName("uuid").SetAsString(r.uuid);
    q.ParamByName("montoTot").SetAsString(parent ? r.total : std::string());
    q.ParamByName("fecOrig").SetAsString(parent ? r.fecha : std::string());
    q.ParamByName("uuidOrig").SetAsString(r.uuidOrig);
    q.ExecSQL();
}

std::string FindInvoicedSaeDocument(TSession& session, const std::string& companyKey,
                                    const std::string& tipDoc, const std::string& clvDoc) {
    return FirstControl(session, companyKey, "serie, folio", tipDoc, clvDoc, "");
}

std::string FindInstallmentParent(TSession& session, const std::string& companyKey, const std::string& tipDoc,
                                  const std::string& clvDoc) {
    // Gives the UUID of the document's parent row (noParc = -1), or "" when there is no such row.
    return FirstControl(session, companyKey, "uuid", tipDoc, clvDoc, " and noParc = -1");
}

} // namespace SaeRecords
