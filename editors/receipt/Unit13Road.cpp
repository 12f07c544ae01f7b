// The receipt window's side of its issuing road: the snapshot of its boxes, the window the road
// shows its decisions in, and the window's own entry points of stamping and postings, which
// forward to the routines every document kind shares.

#include "FileContents.h"
#include "IssueStamping.h"
#include "Parcialidades.h"
#include "Postings.h"
#include "ProgramFolder.h"
#include "QrBitmap.h"
#include "ReceiptRoad.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit9.h"
#include "WindowRoadHost.h"
#include "WindowsToCome.h"

#include <filesystem>

namespace {

// The receipt window as the road sees it.
class TReceiptWindowHost : public TWindowRoadHost<TReceiptHost, TForm13> {
public:
    using TWindowRoadHost::TWindowRoadHost;

    // Without advanced options the window is left as it was. With them, the donee flag, the
    // authorization number and date, and the layout choices all come from the options together.
    void ApplyOptions(const TDocumentOptions& o) override {
        if (!o.hasAdvanced)
            return;
        f.IsDonee = o.donataria;
        f.DonationAuthNumber = o.advanced.nautorizacion;
        f.DonationAuthDate = o.advanced.fautorizacion;
        f.UseOwnLayout = o.advanced.uses;
        f.LayoutTemplate = o.advanced.templateFile;
        f.LayoutInvoiceFormat = o.advanced.invoiceFormat;
    }
    // Turns black again each of the six labels that MarkLabel can turn red.
    void LabelsBlack() override {
        for (TLabel* l : {f.Label1, f.Label2, f.Label3, f.Label26, f.Label15, f.Label18})
            l->Font().SetColor(clBlack);
    }
    // Rfc, Address, Amount and Concept each have their own label. Any other kind falls through to
    // Label18.
    void MarkLabel(ReceiptLabel label) override {
        TLabel* l = label == ReceiptLabel::Rfc       ? f.Label2
                    : label == ReceiptLabel::Address ? f.Label3
                    : label == ReceiptLabel::Amount  ? f.Label26
                    : label == ReceiptLabel::Concept ? f.Label15
                                                     : f.Label18;
        l->Font().SetColor(clRed);
    }
    // Clears through the Unit13 routine, which acts on the receipt window it holds.
    void ClearDocument() override { Unit13::ClearReceptor(); }
    // Sets the payment form back to its first item and empties the three captions that depend on
    // it.
    void ResetPaymentForm() override {
        f.ComboBox6->SetItemIndex(0);
        for (TLabel* l : {f.Label11, f.Label29, f.Label41})
            l->SetCaption("");
    }
};

} // namespace

// Copies every box the road needs into one value, so Run works on a fixed picture of the window.
// serieItem is empty when no series is selected. The kind is Lease only for ComboBox7 index 1. IVA
// index 0 gives Zero and 1 gives Exempt; any other index, -1 included, gives Normal. The totals
// are taken from the Unit13 globals rather than the labels.
TReceiptSnapshot TForm13::Snapshot() const {
    TReceiptSnapshot s;
    s.serieChosen = ComboBox9->ItemIndex() >= 0;
    s.serieItem = s.serieChosen ? ComboBox9->Items()[ComboBox9->ItemIndex()] : std::string();
    s.branchListEmpty = ComboBox4->Items().Count() == 0;
    s.branchText = ComboBox4->Text();
    s.receptorRfc = Edit2->Text();
    s.receptorName = Edit1->Text();
    s.receptor = Receptor;
    s.unit = ComboBox8->Text();
    s.conceptText = Memo1->Text();
    s.amountText = Edit13->Text();
    s.cuentaPredial = Edit3->Text();
    s.kind = ComboBox7->ItemIndex() == 1 ? ReceiptKind::Lease : ReceiptKind::Fee;
    s.ivaKind = ComboBox10->ItemIndex() == 0   ? ReceiptIvaKind::Zero
                : ComboBox10->ItemIndex() == 1 ? ReceiptIvaKind::Exempt
                                               : ReceiptIvaKind::Normal;
    s.ivaRate = Edit16->Text();
    s.retainIva = CheckBox4->Checked();
    s.twoThirds = RadioButton1->Checked();
    s.allIva = RadioButton2->Checked();
    s.isrRate = Edit14->Text();
    s.localTransferredName = Edit15->Text();
    s.localTransferredRate = Edit22->Text();
    s.localRetainedName = Edit24->Text();
    s.localRetainedRate = Edit23->Text();
    s.discountReason = Edit20->Text();
    s.paymentFormText = ComboBox6->Text();
    s.paymentMethod = ComboBox5->Text();
    s.accountNumber = Edit5->Text();
    s.credit = CheckBox1->Checked();
    s.dueDate = DateTimePicker1->Date();
    s.interest = Edit4->Text();
    s.showPagare = CheckBox2->Checked();
    s.currency = ComboBox1->ItemIndex();
    s.installments = InstallmentDialogBoxes();
    TTotalesRecibo& t = s.totals;
    t.amount = Unit13::Amount;
    t.discount = Unit13::Discount;
    t.subtotal = Unit13::Subtotal;
    t.iva = Unit13::Iva;
    t.localTransferred = Unit13::LocalTransferred;
    t.ivaRetained = Unit13::IvaRetained;
    t.isrRetained = Unit13::IsrRetained;
    t.localRetained = Unit13::LocalRetained;
    t.total = Unit13::Total;
    s.subtotalCaption = Label17->Caption();
    s.ivaCaption = Label23->Caption();
    s.localTransferredCaption = Label37->Caption();
    s.retainedIvaCaption = Label16->Caption();
    s.retainedIsrCaption = Label22->Caption();
    s.localRetainedCaption = Label38->Caption();
    s.showCurrency = ShowCurrency;
    s.sixDecimals = SixDecimals;
    // An empty suffix falls back to "MXN".
    s.currencySuffix = CurrencySuffix.empty() ? std::string("MXN") : CurrencySuffix;
    s.showAdditionalFields = ShowAdditionalFields;
    s.additionalInfo = AdditionalInfo;
    return s;
}

// Shared by every receipt window. BitBtn2Click works on a copy of it, so one run's TXT switches
// never reach the stored settings.
TReceiptSettings TForm13::RoadSettings;

void TForm13::BitBtn2Click(TObject*) {
    // Does nothing without a database or while the button is disabled.
    if (!Data || !BitBtn2->Enabled())
        return;
    TReceiptWindowHost host(*this);
    // With a series chosen, the totals are recomputed first, so the snapshot copies current Unit13
    // globals. Without one, it copies whatever the last recalculation left.
    if (ComboBox9->ItemIndex() >= 0)
        RecalculateTotals();
    TReceiptSettings settings = RoadSettings;
    const VentanaPorVenir::InterruptoresBridgeTXT txt = VentanaPorVenir::InterruptoresTXT();
    // The TXT export switches are read fresh on each run, replacing the stored ones in the copy
    // only.
    settings.txt = {txt.exportaTXT, txt.detalleTXT, txt.separador};
    TReceiptRoad(OpenIssueCompany(), host, settings).Run(Snapshot());
    // Runs after Run returns, whatever its outcome, so the folio display follows any folio the run
    // used.
    ShowNextFolios(*this);
}

void TForm13::CadenaOriginalTimbrado(const std::string& stampedText) {
    IssueStamping::CadenaOriginalTimbrado(stampedText);
}

void TForm13::PostAccountingEntry(const std::string& account, const std::string& description, Currency amount,
                                  const std::string& side) {
    // Each posting asks OpenCompanyBooks() anew; the window keeps no books of its own.
    OpenCompanyBooks().PostAccountingEntry(account, description, amount, side);
}

void TForm13::UpdateAccountBalance(const std::string& account, const std::string& side, Currency amount) {
    OpenCompanyBooks().UpdateAccountBalance(account, side, amount);
}

void TForm13::PostReceivable(const std::string& branch, const std::string& idfact, TDateTime issueTime,
                             TDateTime dueDate, const std::string& serie, int folio,
                             const std::string& receptorRfc, Currency amount) {
    OpenCompanyBooks().PostReceivable(branch, idfact, issueTime, dueDate, serie, folio, receptorRfc, amount);
}
