// The invoice editor's side of the issuing road: the snapshot of its boxes, the window the road
// shows its decisions in, and the editor's own entry points of stamping and postings.

#include "DescAdi.h"
#include "FileContents.h"
#include "InvoiceRoad.h"
#include "IssueFiling.h"
#include "IssueStamping.h"
#include "Parcialidades.h"
#include "Postings.h"
#include "ProgramFolder.h"
#include "QrBitmap.h"
#include "Unit1.h"
#include "Unit8.h"
#include "Unit9.h"
#include "WindowRoadHost.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace {

// BitBtn2Click calls this once per run and passes the result straight into the TIssueRoad
// constructor.
TIssueCompany OpenCompany() {
    return OpenIssueCompany();
}

// The editor window as the road sees it.
class TEditorHost : public TWindowRoadHost<TIssueHost, TForm8> {
public:
    using TWindowRoadHost::TWindowRoadHost;

    // Without advanced options nothing is assigned, so the donataria flag, its authorization
    // number and date, and the view configuration keep the values the window already had.
    void ApplyOptions(const TDocumentOptions& o) override {
        if (!o.hasAdvanced)
            return;
        f.Donataria = o.donataria;
        f.DonatAuthorizationNumber = o.advanced.nautorizacion;
        f.DonatAuthorizationDate = o.advanced.fautorizacion;
        f.ViewConfig.uses = o.advanced.uses;
        f.ViewConfig.templateFile = o.advanced.templateFile;
        f.ViewConfig.invoiceFormat = o.advanced.invoiceFormat;
    }
    // Copies the road's customs lists by position: the list at index i lands in CustomsLists slot
    // i.
    void CustomsListed(const TCustomsLists& customs) override {
        for (size_t i = 0; i < customs.size(); ++i)
            f.CustomsLists[i] = customs[i];
    }
    // The counterpart of MarkRfcLabel and MarkAddressLabel, which turn Label2 or Label3 red for
    // the field that failed.
    void LabelsBlack() override {
        for (TLabel* l : {f.Label1, f.Label2, f.Label3})
            l->Font().SetColor(clBlack);
    }
    void MarkRfcLabel() override { f.Label2->Font().SetColor(clRed); }
    void MarkAddressLabel() override { f.Label3->Font().SetColor(clRed); }
    // Issuing is set alongside the base class's own busy handling; BitBtn2Click returns at once
    // while Issuing is set, so a second click during a run does nothing.
    void SetBusy(bool busy) override {
        f.Issuing = busy;
        TWindowRoadHost::SetBusy(busy);
    }
    // Empties the concept table and the receptor, which live in Unit8's shared state rather than
    // in the window.
    void ClearDocument() override {
        Unit8::ClearConcepts();
        Unit8::ClearReceptor();
    }
    TForm* Window() override { return &f; }
    // When Form1 is null, the mail request is dropped without any message.
    void ShowMail(const std::string& address, const std::string& name, const std::string& xmlPath) override {
        if (Form1)
            Form1->muestraCorreo(address, name, xmlPath);
    }
};

} // namespace

// Starts true and is passed as settings.output on every run of BitBtn2Click.
bool IssueRoadOutput = true;

// Copies each box the road needs into a plain TIssueSnapshot, so the road reads values rather than
// controls. Combo choices are kept as both index and text, and the IEPS registry is flattened into
// name/value pairs in registry order. The totals come from Unit8's shared totals, so they reflect
// the last recalculation, which BitBtn2Click runs just before taking the snapshot.
TIssueSnapshot TForm8::Snapshot() const {
    TIssueSnapshot s;
    s.receptorRfc = Edit2->Text();
    s.receptorName = Edit1->Text();
    s.receptor = Receptor;
    s.serieChosen = ComboBox9->ItemIndex() >= 0;
    // With no serie chosen, the item text stays empty instead of indexing the list with -1.
    s.serieItem = s.serieChosen ? ComboBox9->Items()[ComboBox9->ItemIndex()] : std::string();
    s.branchListEmpty = ComboBox4->Items().Count() == 0;
    s.branchText = ComboBox4->Text();
    // These are exact text comparisons: the document is a credit note only when the combo reads
    // "Nota de Credito" exactly.
    s.creditNote = ComboBox7->Text() == "Nota de Credito";
    s.paymentForm = ComboBox6->ItemIndex();
    s.paymentFormText = ComboBox6->Text();
    s.installments = InstallmentDialogBoxes();
    s.credit = CheckBox1->Checked();
    s.dueDate = DateTimePicker1->Date();
    s.showPagare = CheckBox4->Checked();
    s.interest = Edit3->Text();
    s.discountReason = Edit20->Text();
    s.currency = ComboBox1->ItemIndex();
    s.currencyText = ComboBox1->Text();
    s.paymentMethodCodes = PaymentMethodCodes();
    s.accountNumber = Edit10->Text();
    s.orderNumber = Edit4->Text();
    s.showCurrencies = chk1->Checked();
    s.globalSale = RadioButton6->Checked();
    s.sendByMail = CheckBox6->Checked();

    s.ivaExempt = ComboBox10->Text() == "Excento de IVA";
    s.ivaRate = Edit16->Text();
    s.initialIvaText = Unit8::InitialIvaText;
    s.retainIva = CheckBox2->Checked();
    s.isn = CheckBox3->Checked();
    s.isnRate = Edit22->Text();
    s.localTax = ComboBox8->ItemIndex();
    s.localTaxRate = Edit23->Text();
    s.localTransferredName = Edit5->Text();
    s.localTransferredRate = Edit6->Text();
    s.localRetainedName = Edit7->Text();
    s.localRetainedRate = Edit8->Text();
    for (int i = 0; i < IepsByRate.Count(); ++i)
        s.iepsByRate.emplace_back(IepsByRate.Names(i), IepsByRate.ValueFromIndex(i));

    // Rows run from 1 to RowCount, and the identification item of row r is ConceptItems entry r-1.
    for (int row = 1; row <= Unit8::RowCount; ++row) {
        const TConceptTable& t = Unit8::ConceptTable;
        TIssueConcept c;
        c.cantidad = t.At(colCantidad, row);
        c.unidad = t.At(colUnidad, row);
        // ConceptItems exists only after the first concept and may hold fewer items than there are
        // rows; in that case noIdentificacion stays empty.
        if (Unit8::ConceptItems && row - 1 < Unit8::ConceptItems->Count())
            if (const conceptosItem* item = Unit8::ConceptItems->Item(row - 1))
                c.noIdentificacion = item->noIdentificacion;
        c.descripcion = t.At(colDescripcion, row);
        c.precio = t.At(colPrecio, row);
        c.importe = t.At(colImporte, row);
        c.pedimento = t.At(colPedimento, row);
        c.fechaPedimento = t.At(colFechaPedimento, row);
        c.aduana = t.At(colAduana, row);
        // Grid columns 1 to 5 of the row go into grid[0] to grid[4].
        for (int col = 1; col <= 5; ++col)
            c.grid[size_t(col - 1)] = StringGrid1->Cells(col, row);
        s.concepts.push_back(std::move(c));
    }
    TIssueTotals& t = s.totals;
    t.subtotal = Unit8::Subtotal;
    t.discount = Unit8::DiscountAmount;
    t.iva = Unit8::IvaAmount;
    t.retainedIva = Unit8::RetainedIva;
    t.ieps = Unit8::IepsTotal;
    t.isn = Unit8::IsnAmount;
    t.issh = Unit8::IsshAmount;
    t.rsf = Unit8::RsfAmount;
    t.localTransferred = Unit8::LocalTransferred;
    t.localRetained = Unit8::LocalRetained;
    t.localTransferredTotal = Unit8::LocalTransferredTotal;
    t.localRetainedTotal = Unit8::LocalRetainedTotal;
    t.total = Unit8::Total;
    s.subtotalCaption = Label22->Caption();
    s.ivaCaption = Label23->Caption();
    s.iepsCaption = Label9->Caption();

    s.servicesEnabled = ServicesEnabled;
    s.servicesAmount = JvValidateEdit1->Value();
    s.additionalFieldsShown = AdditionalFieldsShown;
    // When AdditionalInfo is null, the snapshot keeps a default-constructed value.
    if (AdditionalInfo)
        s.additionalInfo = *AdditionalInfo;
    // When there is no description window instance, descriptionActive and descriptionText keep
    // their defaults.
    if (TDescAdiF* d = TDescAdiF::Instance()) {
        s.descriptionActive = d->Active;
        s.descriptionText = d->Memo1->Text();
    }
    s.specialData = SpecialData;
    s.precision = Precision();
    return s;
}

// Ignored while a run is in progress or when Data is null. The order matters: GenerationResult is
// cleared before the run so that only the road can set it again, and the totals are recalculated
// from the grid before Snapshot reads them.
void TForm8::BitBtn2Click(TObject*) {
    if (Issuing || !Data)
        return;
    Unit8::GenerationResult = false;
    Unit8::RecalculateTotals(StringGrid1, Unit8::RowCount);
    TIssueSettings settings;
    settings.silent = Unit8::SilentMode;
    const VentanaPorVenir::InterruptoresBridgeTXT txt = VentanaPorVenir::InterruptoresTXT();
    settings.generationAlert = txt.alertaGeneracion;
    settings.printAlert = txt.alertaImpresion;
    settings.txt = {txt.exportaTXT, txt.detalleTXT, txt.separador};
    // Printer settings are read only when their file exists in the program folder; otherwise
    // settings.printer keeps its default.
    if (PrinterSettings::FileExists(ProgramFolder()))
        settings.printer = PrinterSettings::Read(ProgramFolder());
    settings.output = IssueRoadOutput;
    settings.beforeStamp = Unit8::BeforeStamp;
    // The host wraps this window for one run: the road is built, run and discarded within the next
    // statement, and ShowNextFolios runs after Run returns.
    TEditorHost host(*this);
    TIssueRoad(OpenCompany(), host, settings).Run(Snapshot());
    ShowNextFolios(*this);
}

// Each posting calls OpenCompanyBooks again and forwards its arguments unchanged;
// UpdateAccountBalance takes the side before the amount, unlike PostAccountingEntry.
void TForm8::PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                                 const std::string& side) {
    OpenCompanyBooks().PostAccountingEntry(account, description, amount, side);
}

void TForm8::UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount) {
    OpenCompanyBooks().UpdateAccountBalance(account, side, amount);
}

void TForm8::PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                            TDateTime dueDate, const std::string& serie, int folio,
                            const std::string& receptorRfc, Currency amount) {
    OpenCompanyBooks().PostReceivable(branch, idfact, issueTime, dueDate, serie, folio, receptorRfc, amount);
}

void TForm8::CadenaOriginalTimbrado(const std::string& stampedText) {
    IssueStamping::CadenaOriginalTimbrado(stampedText);
}
