/*
 * Issues one sale loaded from the bridge's ODBC source as a stamped document, then files it.
 * TBridgeRoad::Run refuses sales that are incomplete or don't fit the chosen series, and asks for
 * confirmation. It then reserves a folio through an IssueJournal attempt and builds the XML with
 * TXMLFile. It checks that XML against the column values its records will write, seals it and
 * sends it to be stamped. On success, FileStamped hands the stamped text to IssueFiling with
 * callbacks that consume the folio, record the sale through RecordIssuedSale, and make the QR, the
 * print copy carrying the addenda, and the ticket or PDF. The global SealedXmlText is the text
 * shared between building, sealing and sending within one Run.
 */
#include "BridgeRoad.h"

#include "FileAccess.h"
#include "IssueChecks.h"

#include "BridgeJournalKinds.h"
#include "CertUtils.h"
#include "CompanyTables.h"
#include "Currency.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "IssueFiling.h"
#include "IssueFilingSteps.h"
#include "IssueJournal.h"
#include "IssueOutput.h"
#include "IssuePdf.h"
#include "IssueRun.h"
#include "IssueSealing.h"
#include "IssueStamping.h"
#include "Postings.h"
#include "PrinterSettings.h"
#include "Program.h"
#include "QrBitmap.h"
#include "QuoteIdent.h"
#include "RoadScopes.h"
#include "SaleTotalsCheck.h"
#include "SealSlots.h"
#include "SeriesPanel.h"
#include "Signer.h"
#include "TQuery.h"
#include "TSession.h"
#include "TableCatalogue.h"
#include "TableCreation.h"
#include "TransactionGuard.h"
#include "XMLDocument.h"
#include "XMLFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace BridgeODBC {

// Reset at the start of each Run and set to the unsealed text once built. It is handed to the
// sealer with the sealed path, then replaced by the same text with the seal and certificate filled
// into the root.
std::string SealedXmlText;

namespace {

// The leading space lets calls be chained straight after an element name: Attribute("id", "3")
// gives ` id="3"`, with the value escaped.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + EscapeXmlText(value) + "\"";
}

// Gives two decimals and no grouping, so 1234.5 becomes "1234.50" and 0.004 becomes "0.00".
std::string Money(double v) {
    return FormatFloat("########0.00", v);
}

// Trims before converting, so values padded with spaces in the document still parse.
double Amount(const std::string& text) {
    return StrToFloat(Trim(text));
}

// The same name in another folder of the program folder, with another extension when given:
// only the folders and the extension change.
std::string Beside(const std::string& programFolder, const std::string& path, const char* folder,
                   const char* extension = nullptr) {
    const fs::path issued = fs::path(programFolder) / "xmlexped";
    // A path under xmlexped keeps its subfolders: with folder "pdfexped" and ".pdf",
    // <program>/xmlexped/R/A1.xml becomes <program>/pdfexped/R/A1.pdf.
    fs::path relative = fs::path(path).lexically_relative(issued);
    // A path outside xmlexped gives a relative path starting with "..", so only its file name is
    // kept: C:/other/X.xml becomes <program>/<folder>/X.xml.
    if (relative.empty() || *relative.begin() == "..")
        relative = fs::path(path).filename();
    fs::path out = fs::path(programFolder) / folder / relative;
    if (extension)
        out.replace_extension(extension);
    return out.string();
}

// The root's end tag, which the stamped text gets back after the stamp.
constexpr const char* kRootEnd = "</cfdi:Comprobante>";

} // namespace

// Returns an empty string when all six lists are empty, even if tituloComprobante or cantidadLetra
// is set. Otherwise it wraps one addenda:Addenda element whose child groups follow a fixed order:
// fields, legends, labels, signatures, breakdown, images.
std::string BuildAdditionalDataAddenda(const TSaleLoader& s) {
    if (s.AdditionalFields.empty() && s.Legends.empty() && s.Labels.empty() && s.Signatures.empty() &&
        s.Images.empty() && s.Breakdown.empty())
        return {};
    const std::string uri = kBridgeAddendaNamespace;
    // schemaLocation pairs the namespace with the same text plus ".xsd".
    std::string t =
        "<cfdi:Addenda xmlns:addenda=\"" + uri + "\" xsi:schemaLocation=\"" + uri + " " + uri + ".xsd\">";
    t += "<addenda:Addenda ";
    // Each optional attribute ends with its own space, so the opening tag stays well formed with
    // none, one or both.
    if (!s.tituloComprobante.empty())
        t += "tituloComprobante=\"" + EscapeXmlText(s.tituloComprobante) + "\" ";
    if (!s.cantidadLetra.empty())
        t += "cantidadLetra=\"" + EscapeXmlText(s.cantidadLetra) + "\" ";
    t += ">";
    // An empty list writes no wrapper at all. Each item becomes one self-closing element, with
    // attributes produced by the given lambda.
    const auto group = [&t](const std::vector<TInformacionAdicional>& items, const char* outer,
                            const char* inner, auto&& attributes) {
        if (items.empty())
            return;
        t += std::string("<addenda:") + outer + ">";
        for (const TInformacionAdicional& item : items)
            t += std::string("<addenda:") + inner + attributes(item) + " />";
        t += std::string("</addenda:") + outer + ">";
    };
    group(s.AdditionalFields, "CamposAdicionales", "CampoAdicional", [](const TInformacionAdicional& i) {
        return Attribute("titulo", i.GetTitulo()) + Attribute("valor", i.GetValor()) +
               Attribute("id", i.GetId());
    });
    group(s.Legends, "Leyendas", "Leyenda", [](const TInformacionAdicional& i) {
        return Attribute("valor", i.GetValor()) + Attribute("id", i.GetId());
    });
    group(s.Labels, "Etiquetas", "Etiqueta", [](const TInformacionAdicional& i) {
        return Attribute("valor", i.GetValor()) + Attribute("id", i.GetId());
    });
    // In signatures the item's value is written as "nombre"; its title, position and area follow.
    group(s.Signatures, "Firmas", "Firma", [](const TInformacionAdicional& i) {
        return Attribute("nombre", i.GetValor()) + Attribute("id", i.GetId()) +
               Attribute("titulo", i.GetTitulo()) + Attribute("cargo", i.GetCargo()) +
               Attribute("area", i.GetArea());
    });
    // In the breakdown the value goes into "cantidad" and the id into "orden".
    group(s.Breakdown, "Desglose", "ElementoDesglose", [](const TInformacionAdicional& i) {
        return Attribute("titulo", i.GetTitulo()) + Attribute("cantidad", i.GetValor()) +
               Attribute("orden", i.GetId());
    });
    // In images the value is the image's "path".
    group(s.Images, "Imagenes", "Imagen", [](const TInformacionAdicional& i) {
        return Attribute("path", i.GetValor()) + Attribute("id", i.GetId());
    });
    t += "</addenda:Addenda></cfdi:Addenda>";
    return t;
}

// The same relative name under xmlImpresion, with the extension kept.
std::string PrintCopyPath(const std::string& programFolder, const std::string& xmlPath) {
    return Beside(programFolder, xmlPath, "xmlImpresion");
}

// The same relative name under pdfexped, with the extension changed to .pdf.
std::string PdfPathOf(const std::string& programFolder, const std::string& xmlPath) {
    return Beside(programFolder, xmlPath, "pdfexped", ".pdf");
}

TSaleFigures FiguresOf(const TComprobante& c) {
    TSaleFigures f;
    f.total = Amount(c.GetTotal());
    // A document without TipoCambio counts at rate 1, so later total × rate products equal the
    // total.
    f.rate = c.GetTipoCambio().empty() ? 1.0 : Amount(c.GetTipoCambio());
    double iva = 0;
    bool anyIva = false;
    bool sameRate = true;
    std::string rate;
    // Without an Impuestos node, ivaret and isrret keep whatever TSaleFigures starts them at.
    if (TImpuestos* taxes = c.GetImpuestos()) {
        auto* transfers = taxes->GetTraslados();
        // Only IVA transfers are summed. The first one sets the rate and each later one is
        // compared to it, so transfers at 16 and 0 make sameRate false.
        for (int i = 0; i < transfers->Count(); ++i) {
            const TTraslado& t = *transfers->Objects(i);
            if (t.GetImpuesto() != "IVA")
                continue;
            iva += Amount(t.GetImporte());
            if (anyIva && t.GetTasa() != rate)
                sameRate = false;
            rate = t.GetTasa();
            anyIva = true;
        }
        // Retentions are summed separately for IVA and ISR; any other tax is ignored.
        double ivaret = 0, isrret = 0;
        auto* retentions = taxes->GetRetenciones();
        for (int i = 0; i < retentions->Count(); ++i) {
            const TRetencion& r = *retentions->Objects(i);
            if (r.GetImpuesto() == "IVA")
                ivaret += Amount(r.GetImporte());
            else if (r.GetImpuesto() == "ISR")
                isrret += Amount(r.GetImporte());
        }
        // A zero sum is stored as -1, as are absent local totals below.
        f.ivaret = ivaret != 0 ? ivaret : -1;
        f.isrret = isrret != 0 ? isrret : -1;
    }
    f.ivaSum = Money(iva);
    // "--" when no IVA transfer exists, the shared rate when all agree, "---" when they differ.
    f.tipoIVA = !anyIva ? "--" : sameRate ? rate : "---";
    // "0.00" when the document carries no total of transferred taxes, "-1.00" when it carries one
    // but IVA sums to zero, otherwise the IVA sum, for example "16.00".
    f.cfdImp = c.GetTotalImpuestosTrasladados().empty() ? "0.00" : iva == 0 ? "-1.00" : f.ivaSum;
    f.locret = c.GetTotalRetencionesLocales().empty() ? -1 : Amount(c.GetTotalRetencionesLocales());
    f.loctra = c.GetTotalTrasladosLocales().empty() ? -1 : Amount(c.GetTotalTrasladosLocales());
    // A sale counts as credit when payment conditions are given or the payment method mentions
    // "Parcialidades".
    f.credit =
        !c.GetCondicionesDePago().empty() || c.GetMetodoDePago().find("Parcialidades") != std::string::npos;
    return f;
}

// A sale without Comprobante or Receptor leaves those facts at their defaults rather than failing.
TSaleFacts FactsOf(const TSaleLoader& sale) {
    TSaleFacts facts;
    if (sale.Comprobante) {
        facts.kind = sale.Comprobante->GetTipoDeComprobante();
        facts.moneda = sale.Comprobante->GetMoneda();
        facts.tipoCambio = sale.Comprobante->GetTipoCambio();
    }
    if (sale.Receptor)
        facts.receptorRfc = sale.Receptor->GetRfc();
    return facts;
}

namespace {

// For serie "A", folio 12 and RFC "R" this gives "Documento A12 Expedido a R".
std::string Description(const TIssuedSale& issued, const std::string& rfc) {
    return "Documento " + issued.serie + std::to_string(issued.folio) + " Expedido a " + rfc;
}

} // namespace

// Lists, by table and column, the values the records of RecordIssuedSale will write. Run passes
// these to CheckForIssue before sealing.
std::vector<IssueValidation::TColumnValue> RecordedColumns(const TSaleFacts& sale, const TIssuedSale& issued,
                                                           const TSaleFigures& figures) {
    const std::string& rfc = sale.receptorRfc;
    std::vector<IssueValidation::TColumnValue> values = {
        {"cfd", "total", Money(figures.total)},
        {"cfd", "imp", figures.cfdImp},
        {"cfd", "ltrana", sale.moneda},
        {"cfd", "lretna", sale.tipoCambio},
        {"CFD_Reports", "moneda", sale.moneda},
        {"CFD_Reports", "folio", std::to_string(issued.folio)},
        {"IVAComprobante", "tipoIVA", figures.tipoIVA},
        {"MovTos", "concep", Description(issued, rfc)},
    };
    // The customer's RFC, the serie and the branch name go into both cfd and CFD_Reports.
    for (const char* table : {"cfd", "CFD_Reports"}) {
        values.push_back({table, "rfc_fac", rfc});
        values.push_back({table, "serie", issued.serie});
        values.push_back({table, "sucname", issued.branch});
    }
    return values;
}

// Writes, in order: the report rows, the month row, the currency row, one movement in the books
// and, for ingreso or egreso, the sale posting. All of them go through the company's session under
// its company key.
void RecordIssuedSale(const TBridgeCompany& company, const TSaleFacts& sale, const TIssuedSale& issued,
                      const TSaleFigures& figures) {
    TSession& session = *company.session;
    const std::string& key = company.companyKey;
    const std::string& kind = sale.kind;
    const bool egreso = kind == "egreso";
    const bool traslado = kind == "traslado";
    // egreso is 2, traslado is 3, and any other kind, including an empty one, is 1.
    const int tipo = egreso ? 2 : traslado ? 3 : 1;
    const std::string& rfc = sale.receptorRfc;
    const std::string dateText = FormatDateTime("yyyy-mm-dd hh:nn:ss", issued.issueTime);
    const std::string total = Money(figures.total);
    // The movement amount is in local money: a total of 100 at rate 17.5 gives 1750.
    const Currency amount = Currency::FromDouble(figures.total * figures.rate);
    const std::string description = Description(issued, rfc);
    const IssueFiling::TDocumentNames names{issued.branch,    issued.idfact, issued.serie, issued.folio,
                                            issued.issueTime, dateText,      rfc};
    {
        IssueFiling::TReportRow row;
        row.names = names;
        row.uuid = issued.uuid;
        row.ivaType = figures.tipoIVA;
        // The total passes through Money first, so the report total is rounded to two decimals
        // like the month row's text.
        row.total = StrToCurr(total);
        row.iva = StrToCurr(figures.ivaSum);
        // The kind is told by tipo; a transfer is no credit note.
        row.creditNote = egreso;
        row.rate = Currency::FromDouble(figures.rate);
        row.currency = sale.moneda;
        row.tipo = tipo;
        row.cxc = true;
        row.pagada = false;
        row.ivaex = 0;
        IssueFiling::RecordReportRows(session, key, row);
    }
    {
        IssueFiling::TMonthRow row;
        row.names = names;
        row.total = total;
        row.iva = figures.cfdImp;
        row.tipo = tipo;
        row.ivaret = figures.ivaret;
        row.isrret = figures.isrret;
        row.locret = figures.locret;
        row.loctra = figures.loctra;
        row.ltrana = sale.moneda;
        row.lretna = sale.tipoCambio;
        row.credit = figures.credit;
        IssueFiling::RecordMonthRow(session, key, row);
    }
    {
        const std::string& moneda = sale.moneda;
        // The currency code is 2 for USD, 3 for EUR and 1 for anything else. The last field is 1
        // for those two and 2 otherwise.
        const bool foreign = moneda == "USD" || moneda == "EUR";
        IssueFiling::RecordCurrencyRow(session, key,
                                       {issued.branch, issued.serie, issued.folio,
                                        Currency::FromDouble(figures.rate),
                                        moneda == "USD"   ? 2
                                        : moneda == "EUR" ? 3
                                                          : 1,
                                        foreign ? 1 : 2});
    }
    // A movement is appended for every kind, "NC" for egreso and "V" for all others.
    Postings::TBooks(session, key, company.openingMonth, company.openingYear)
        .AppendMovement(issued.branch, issued.issueTime, egreso ? "NC" : "V", description, amount, 0);
    // Every bridge sale is posted as a cash sale; a transfer posts nothing.
    if (kind == "ingreso" || egreso) {
        TIssueRun run;
        run.serie = issued.serie;
        run.folio = issued.folio;
        run.idfact = issued.idfact;
        run.issueTime = issued.issueTime;
        // The posted amount is the total times the rate, as for the movement.
        IssueFiling::PostSale({issued.branch, rfc, false, egreso, 0}, run, company,
                              figures.total * figures.rate);
    }
}

TBridgeRoad::TBridgeRoad(const TBridgeCompany& company, TBridgeHost& host)
    : m_company(company), m_host(host) {}

namespace {

// Also used as the sealer's say hook, so its messages look the same.
void Warn(const std::string& caption, const std::string& text) {
    Dialogs().MessageBox(caption, text, MsgIcon::Warning, MsgButtons::Ok);
}

// Prefixes the program's product name, as in Titled(" Firmado").
std::string Titled(const char* context) {
    return std::string(ProductName) + context;
}

// The seal and the certificate go into the root element's own empty attributes only, as the
// sealer wrote them into the file: the text sent is the file sealed.
std::string FillRootSeal(std::string text, const std::string& seal, const std::string& certificate) {
    // Offsets come from the unfilled text. With the sello slot at 100 and the certificado slot at
    // 200, the certificate goes in at 200 first and the seal at 100 after. The other order would
    // shift the certificate by the seal's length. A slot that is not found gets nothing.
    const SealSlots slots = FindSealSlots(text);
    std::vector<std::pair<size_t, const std::string*>> inserts;
    if (slots.sello)
        inserts.emplace_back(*slots.sello, &seal);
    if (slots.certificado)
        inserts.emplace_back(*slots.certificado, &certificate);
    // The later place first, so the earlier offset still holds.
    std::sort(inserts.begin(), inserts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Iterating after the descending sort keeps each stored offset valid when its insert happens.
    for (const auto& [at, value] : inserts)
        text.insert(at, *value);
    return text;
}

// The certificate helper's Base64 of a certificate file.
std::string CertificateText(const std::string& path) {
    // getCertificado writes into result, whose text is returned.
    const bstr::Owned file(path);
    bstr::Owned result;
    getCertificado(result.Out(), file.Get());
    return result.Text();
}

} // namespace

// One cycle of kAttempts attempts, 100 ms apart, with a 5 s pause after a failed cycle.
// pauseAfterLastCycle makes that pause come even after the only cycle.
IssueSealing::TSealPlan TBridgeRoad::SealPlan() {
    IssueSealing::TSealPlan plan;
    plan.cycles = 1;
    plan.attempts = kAttempts;
    plan.attemptPauseMs = 100;
    plan.failedCyclePauseMs = 5000;
    plan.pauseAfterLastCycle = true;
    plan.minimumSeal = kMinimumSeal;
    plan.title = Titled(" Firmado");
    plan.errorText = "Se genero un error al abrir la key, verifíque que la contraseña sea correcta";
    plan.shortSealText =
        "No se pudo firmar, espere unos minutos y vuelva a intentar, si continua el problema "
        "cierre la aplicación";
    return plan;
}

// The seal is copied out even when sealing fails. The certificate file is read only after a
// successful seal.
bool TBridgeRoad::SealDocument(const TSelloSucursal& material, const std::string& sealedPath,
                               std::string& seal, std::string& certificate) {
    // The window's messages are processed after each attempt, so the pauses leave it responsive.
    IssueSealing::TSealHooks hooks;
    hooks.say = Warn;
    hooks.processMessages = [this] { m_host.ProcessMessages(); };
    hooks.sleep = sleep;
    const IssueSealing::TSealResult result = IssueSealing::SealDocument(
        SealPlan(), {material.certificado, material.llave, material.password, sealedPath, SealedXmlText},
        hooks);
    seal = result.seal;
    if (result.sealed)
        certificate = CertificateText(material.certificado);
    return result.sealed;
}

BridgeOutcome TBridgeRoad::Run(TSaleLoader& sale, const TBridgeRoadInput& in) {
    // Each run starts from empty paths, issued data and problems, so a refused or failed run shows
    // nothing left over from an earlier one.
    SealedXmlText.clear();
    m_problems.clear();
    m_issued = {};
    m_xmlPath.clear();
    m_printPath.clear();
    m_pdfPath.clear();
    // Nothing loaded: nothing to say.
    if (in.serieItem.empty() || !sale.Comprobante || sale.SaleKey.empty())
        return BridgeOutcome::NotStarted;
    // The series key is taken from the combo item text.
    const std::string serie = SeriesKey(in.serieItem);
    // A sale that was not read whole, or whose series no longer fits it, is never issued.
    if (!in.branchesListed) {
        // A company with no branches listed never reaches confirmation; the result is NotStarted.
        Warn(IncompleteCaption(), std::string(kIncompleteSale) + "\nVenta " + sale.SaleKey +
                                      ": la empresa no tiene matriz ni sucursal de la cual facturarla.");
        return BridgeOutcome::NotStarted;
    }
    // A sale without line descriptions is always refused through NoLinesRefusal; otherwise
    // CheckSale may return no refusal. The caption follows the kind: the incomplete caption, an
    // empty one for a type mismatch, or the check title.
    if (const auto refusal = sale.LineDescriptions.empty()
                                 ? std::optional(NoLinesRefusal(sale, ExpectedVoucherType))
                                 : CheckSale(sale, ExpectedVoucherType)) {
        Warn(refusal->kind == SaleRefusal::Incomplete     ? IncompleteCaption()
             : refusal->kind == SaleRefusal::TypeMismatch ? std::string()
                                                          : Titled(IssueValidation::kCheckTitle),
             refusal->message);
        return BridgeOutcome::NotStarted;
    }
    if (Dialogs().MessageBox(Titled(" Facturación"), "Está apunto de facturar,¿Desea generar la factura?",
                             MsgIcon::Question, MsgButtons::YesNo) != ModalResult::Yes)
        return BridgeOutcome::NotStarted;
    // Totals are settled before anything is written into the document.
    TotalsOfWrittenParts(sale);

    // The host stays busy for the rest of Run, FileStamped included, until Run returns or throws.
    const BusyScope<TBridgeHost> busy(m_host);
    TComprobante& c = *sale.Comprobante;
    TSession& session = *m_company.session;
    m_issued.branch = Trim(in.branchText);
    m_issued.serie = serie;
    // Taken once: the same time becomes Fecha, the report dates and the seed of idfact.
    m_issued.issueTime = Now();
    // The quoted "T" is written literally between the date and the time.
    c.SetFecha(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", m_issued.issueTime));

    TSelloSucursal material;
    // Only when the branch's seal material is read is the certificate number set. Otherwise the
    // default material still goes to SealDocument.
    if (SelloSucursal::LeeSelloSucursal(session, m_company.companyKey, m_issued.branch, material,
                                        (fs::path(m_company.programFolder) / "certikey").string()))
        c.SetNoCertificado(material.numeroCertificado);
    // The place of issue is the municipality, a space and the state.
    if (sale.ExpedidoEn)
        c.SetLugarExpedicion(sale.ExpedidoEn->GetMunicipio() + " " + sale.ExpedidoEn->GetEstado());
    // A document of the company whose stamp stayed unknown is settled before a new folio.
    if (const std::string settled = IssueJournal::SettleUnknownStamps(m_company); !settled.empty()) {
        // From here on a stop returns Failed rather than NotStarted.
        Warn(Titled(" Firmado"), settled);
        return BridgeOutcome::Failed;
    }
    // AssignFolio: reserved now, handed back unless the document goes to stamping.
    IssueJournal::TAttempt attempt(m_company, m_issued.branch, serie, IssueJournal::kOdbcSaleKind);
    // The reserved folio is written into the document and into m_issued before the XML is built.
    m_issued.folio = attempt.Folio();
    c.SetSerie(serie);
    c.SetFolio(std::to_string(m_issued.folio));

    TXMLFile writer;
    // The parts are concatenated in a fixed order, from head to complement; the schema location is
    // then filled and the closing tag appended. The addenda is never part of the sealed text: it
    // only goes to the send plan and the print copy.
    std::string text = writer.BuildHead(&c) + writer.BuildEmisor(&c) +
                       writer.BuildReceptor(sale.CustomerAddress.get(), sale.Receptor.get()) +
                       writer.BuildConceptos(sale.Conceptos) + writer.BuildImpuestos(sale.Impuestos, &c) +
                       writer.BuildComplemento(sale.ImpLocal, &c);
    text = writer.FillSchemaLocation(text) + writer.BuildCierre();
    const std::string addenda = BuildAdditionalDataAddenda(sale);
    SealedXmlText = text;

    // CheckDocument, its figures and the columns its records fill: a document that fails is neither
    // sealed nor stamped and its folio is handed back; the sale stays in the window.
    const IssueValidation::TDocumentCheck check = IssueValidation::CheckForIssue(
        m_company.programFolder, text, {}, RecordedColumns(FactsOf(sale), m_issued, FiguresOf(c)));
    // A check failure keeps the sale in the window and names it in the message.
    if (!check.valid) {
        Warn(Titled(IssueValidation::kCheckTitle), BridgeSale::NamingSale(sale.SaleKey, check.message));
        return BridgeOutcome::Failed;
    }
    std::string seal;
    std::string certificate;
    // Unlike a check failure, a sealing failure clears the sale from the window.
    if (!SealDocument(material, attempt.SealedPath(), seal, certificate)) {
        m_host.ClearSale();
        return BridgeOutcome::Failed;
    }
    SealedXmlText = FillRootSeal(SealedXmlText, seal, certificate);

    // StampDocument, once what is sent is in the journal; the test service takes the serie "A".
    std::error_code ignored;
    // A test company is recognised by ConfiTest.ini in the program folder. An error while looking
    // counts as absent.
    const bool test = fs::exists(fs::path(m_company.programFolder) / "ConfiTest.ini", ignored);
    const TSaleFacts facts = FactsOf(sale);
    const TSaleFigures figures = FiguresOf(c);
    // The root end tag is handed along with the serie; the test service is sent "A" while m_issued
    // keeps the real serie.
    const IssueJournal::TSent sent = attempt.Send(
        test ? "A" : serie, kRootEnd,
        IssueJournal::OdbcSalePlan(facts, m_issued, figures, addenda, OutputChoice(in), in.personalization));
    // Four outcomes follow: not sent, sent but unsettled, refused with an error, or stamped.
    if (!sent.sent) {
        Warn(Titled(" Firmado"), "No se envió el documento a timbrar: " + sent.error);
        return BridgeOutcome::Failed;
    }
    if (sent.unsettled) {
        // It may be stamped: the sale leaves the window, so that it is not issued again as if
        // nothing had been sent.
        Warn(Titled(" Firmado"),
             IssueJournal::UnsettledMessage(m_issued.serie + std::to_string(m_issued.folio), sent));
        m_host.ClearSale();
        return BridgeOutcome::Failed;
    }
    // A refusal keeps the sale in the window.
    if (!sent.error.empty()) {
        Warn(Titled(" Firmado"), IssueStamping::RefusalMessage(sent.error));
        return BridgeOutcome::Failed;
    }
    FileStamped(in, sent.stamped, addenda, facts, figures, attempt);
    return BridgeOutcome::Issued;
}

} // namespace BridgeODBC

namespace BridgeODBC {

// Runs only after a successful stamp; on return the window is cleared and the series reloaded. If
// a filing failure is rethrown, both steps are skipped and the sale stays shown.
void TBridgeRoad::FileStamped(const TBridgeRoadInput& in, const std::string& stamped,
                              const std::string& addenda, const TSaleFacts& facts,
                              const TSaleFigures& figures, IssueJournal::TAttempt& attempt) {
    const std::string& P = m_company.programFolder;
    const std::string& rfc = m_company.issuerRfc;
    // idfact is drawn from the issue time before filing, so the records and names share it.
    m_issued.idfact = IssueFiling::DrawIdFact(m_issued.issueTime);
    // The print copy is written under the document's own name of old, then takes its UUID name.
    m_printPath = (fs::path(P) / "xmlImpresion" /
                   ("CFD" + rfc + m_issued.serie + std::to_string(m_issued.folio) + ".xml"))
                      .string();

    IssueFiling::TFilingSteps steps;
    steps.company = m_company;
    steps.attempt = &attempt;
    steps.serie = m_issued.serie;
    steps.folio = m_issued.folio;
    steps.sealedPath = attempt.SealedPath();
    // Called once the UUID and final XML path are known. The outputs below read m_xmlPath and
    // m_pdfPath, which are set only here.
    steps.named = [&](const std::string& uuid, const std::string& xmlPath) {
        m_issued.uuid = uuid;
        m_xmlPath = xmlPath;
        m_pdfPath = PdfPathOf(P, xmlPath);
    };
    // Consuming the folio is a filing step of its own, separate from the records.
    steps.consumeFolio = [&] {
        IssueFiling::ConsumeFolio(*m_company.session, m_company.companyKey, m_issued.branch, m_issued.serie,
                                  m_issued.folio);
    };
    steps.records = [&] { RecordIssuedSale(m_company, facts, m_issued, figures); };
    // Outputs run in this order: success message, QR, print copy, then ticket or PDF. The PDF
    // offer is added last when no ticket is printed.
    steps.outputs = {
        // Told once the document is filed and recorded: a program stopped while the message waits
        // for its click has lost nothing.
        {.failure = {},
         .make =
             [] {
                 // Shown with a warning icon and one OK button.
                 Dialogs().MessageBox(Titled(" Timbrado"), "Timbrado exitoso.", MsgIcon::Warning,
                                      MsgButtons::Ok);
             },
         .needsFile = false},
        {.failure = IssueFiling::kQrFailure,
         .make = [&] { IssueFiling::WriteQrBitmap(m_company, m_xmlPath); },
         .done = IssueJournal::kDoneQr},
        // The print copy carries the bridge's addenda and takes the document's UUID name, never over
        // another file.
        {.failure = "no se pudo escribir la copia de impresión",
         .make = [&] { m_printPath = WritePrintCopy(m_company, m_issued, stamped, addenda); },
         .needsFile = false,
         .done = IssueJournal::kDonePrintCopy},
        // A ticket asks whether to print it again: what failed is told before.
        {.failure = "no se pudo imprimir o generar el PDF",
         .make = [&] { PrintOrPdf(in); },
         .asks = in.ticketAlways,
         .done = in.ticketAlways ? IssueJournal::kDoneTicket : IssueJournal::kDonePdf},
    };
    // The offer needs the previous output, the PDF, and is answered by the person at the screen.
    if (!in.ticketAlways)
        steps.outputs.push_back({.failure = "no se pudo mostrar el documento",
                                 .make = [&] { OfferPdf(); },
                                 .byPerson = true,
                                 .needsPrevious = true,
                                 .asks = true,
                                 .done = IssueJournal::kDoneOffer});
    // Opens the report of any problems still untold after filing, such as "La factura A12 fue
    // timbrada".
    const std::string lead =
        "La factura " + m_issued.serie + std::to_string(m_issued.folio) + " fue timbrada";
    steps.tell = [&](const IssueFiling::TFilingOutcome& untold) {
        Warn(Titled(" Facturación"), IssueFiling::FilingReport(lead, untold));
    };
    // Filing problems are kept in m_problems; a failure while telling them is rethrown.
    const IssueFiling::TFilingOutcome outcome = IssueFiling::FileStampedDocument(stamped, steps);
    m_problems = outcome.problems;
    if (outcome.tellFailure)
        std::rethrow_exception(outcome.tellFailure);
    // Reloading the series shows the consumed folio and the remaining stamps.
    m_host.ClearSale();
    m_host.ReloadSeries();
}

// A ticket excludes both the PDF and the offer; without a ticket both are chosen.
IssueJournal::TOutputChoice OutputChoice(const TBridgeRoadInput& in) {
    IssueJournal::TOutputChoice choice;
    choice.ticket = in.ticketAlways;
    choice.pdf = choice.offer = !in.ticketAlways;
    return choice;
}

// Drops the stamped text's trailing root end tag when present and appends addenda plus the tag.
// "...<x/></cfdi:Comprobante>" becomes "...<x/>" + addenda + "</cfdi:Comprobante>". Text not
// ending exactly in the tag gets the addenda after all of it.
std::string WritePrintCopy(const TIssueCompany& company, const TIssuedSale& issued,
                           const std::string& stamped, const std::string& addenda) {
    const std::string& P = company.programFolder;
    const std::string& rfc = company.issuerRfc;
    const std::string end = kRootEnd;
    // The stamped text without its root's end tag, which the print copy puts after the addenda.
    const std::string body =
        stamped.size() >= end.size() && stamped.compare(stamped.size() - end.size(), end.size(), end) == 0
            ? stamped.substr(0, stamped.size() - end.size())
            : stamped;
    const std::string text = body + addenda + end;
    const std::string first =
        (fs::path(P) / "xmlImpresion" / ("CFD" + rfc + issued.serie + std::to_string(issued.folio) + ".xml"))
            .string();
    std::error_code ignored;
    fs::create_directories(fs::path(first).parent_path(), ignored);
    // Any write failure throws with the system cause, and the copy is not renamed.
    if (!ReplaceFileContents(first, text))
        throw Exception(first + ": " + SystemErrorCause(errno));
    // A UUID or serie that does not pass validation keeps the copy under its first name.
    if (!IssueFiling::ValidUuid(issued.uuid) || !IssueFiling::ValidSerie(issued.serie))
        return first;
    // The target is xmlImpresion/<RFC>/<serie><folio>-<uuid>.xml. It is reused when it already
    // holds the same text; otherwise the first file is moved there, and a failed move throws.
    const std::string target = (fs::path(P) / "xmlImpresion" / rfc /
                                (issued.serie + std::to_string(issued.folio) + "-" + issued.uuid + ".xml"))
                                   .string();
    fs::create_directories(fs::path(target).parent_path(), ignored);
    // A road stopped after the move leaves the same copy there.
    if (ReadFileContents(target) == std::optional<std::string>(text)) {
        // The duplicate under the first name is removed and the existing target is kept.
        fs::remove(first, ignored);
        return target;
    }
    // The RFC's folder may be on another disk.
    if (!MoveFile(first, target, false))
        throw Exception("no se pudo dar el nombre " + target + ": " + SystemErrorCause(errno));
    return target;
}

// Any earlier PDF at the path is removed first, so a file left from before is never taken as made.
void MakeSalePdf(const TIssueCompany& company, const std::string& printPath, const std::string& pdfPath,
                 const std::string& personalization) {
    // The library reports nothing: only a PDF written after the call counts as made.
    std::error_code ignored;
    fs::remove(pdfPath, ignored);
    MakePdfSince(company, {}, printPath, pdfPath, personalization, FileClockNow());
}

// Writes the print copy again when it was not made or its file under xmlImpresion is missing, and
// returns whether it wrote one. The PDF is made only when asked.
bool MakeRecoveredSaleOutputs(const TIssueCompany& company, const TIssuedSale& issued,
                              const std::string& xmlPath, const std::string& stamped,
                              const std::string& addenda, bool copyMade, bool pdf,
                              const std::string& personalization) {
    const std::string there = PrintCopyPath(company.programFolder, xmlPath);
    const bool write = !copyMade || !fs::exists(there);
    const std::string printPath = write ? WritePrintCopy(company, issued, stamped, addenda) : there;
    if (pdf)
        MakeSalePdf(company, printPath, PdfPathOf(company.programFolder, xmlPath), personalization);
    return write;
}

void TBridgeRoad::PrintOrPdf(const TBridgeRoadInput& in) {
    const std::string& P = m_company.programFolder;
    // Printing a ticket makes no PDF.
    if (in.ticketAlways) {
        TXMLDocument own;
        // The host's document is used when it has one; otherwise a local empty document is passed.
        TXMLDocument* document = m_host.TicketDocument();
        // Driver 1 is passed as 1; any other value becomes 0.
        PrintTicket(in.ticketDriver == 1 ? 1 : 0, in.ticketPort, document ? *document : own, m_xmlPath,
                    PrinterSettings::Read(P));
        return;
    }
    // A PDF the library did not write is this output's failure, listed with the filing's other
    // problems as every road lists it.
    MakeSalePdf(m_company, m_printPath, m_pdfPath, in.personalization);
}

// Only a "Yes" minimizes the window and opens the preview of m_pdfPath.
void TBridgeRoad::OfferPdf() {
    if (Dialogs().MessageBox(
            Titled(" Imprimiendo"),
            "La factura fue generada, la puede consultar en reporte mensual, ¿Desea imprimirla ahora?",
            MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes) {
        m_host.Minimize();
        m_host.ShowPreview(m_pdfPath);
    }
}

} // namespace BridgeODBC
