/*
 * Connects the waybill window to its issuing road. TWindowHost adapts TForm39 to the road's host
 * callbacks: applying options, colouring the labels, clearing the document and resetting the
 * payment form. Snapshot copies the window's boxes into a TWaybillSnapshot. GenerateWaybill
 * recalculates the totals before taking that snapshot, runs IssueWaybill on it and then shows the
 * next folios.
 */
#include "Unit39Road.h"

#include "IssueRun.h"
#include "IssueStamping.h"
#include "Parcialidades.h"
#include "Postings.h"
#include "Unit1.h"
#include "Unit39.h"
#include "Unit9.h"
#include "WindowRoadHost.h"

namespace {

// The waybill window as the road sees it.
class TWindowHost : public TWindowRoadHost<TWaybillHost, TForm39> {
public:
    using TWindowRoadHost::TWindowRoadHost;

    // Without advanced options the waybill is not a donataria, the number is empty and the date is
    // NoAuthorizationDate().
    void ApplyOptions(const TDocumentOptions& o) override {
        f.Donataria = o.hasAdvanced && o.donataria;
        f.DonationNumber = o.hasAdvanced ? o.advanced.nautorizacion : std::string();
        f.DonationDate = o.hasAdvanced ? o.advanced.fautorizacion : AdvancedSettings::NoAuthorizationDate();
    }
    void LabelsBlack() override {
        for (TLabel* l : {f.Label1, f.Label2, f.Label3})
            l->Font().SetColor(clBlack);
    }
    // The Rfc label turns Label2 red; any other label turns Label3 red.
    void MarkLabel(WaybillLabel label) override {
        (label == WaybillLabel::Rfc ? f.Label2 : f.Label3)->Font().SetColor(clRed);
    }
    // Focus moves to the grid first, if it can take it, and then the concepts and the receptor are
    // cleared.
    void ClearDocument() override {
        if (f.StringGrid1->CanFocus())
            f.StringGrid1->SetFocus();
        Unit39::ClearConcepts();
        Unit39::ClearReceptor();
    }
    void ResetPaymentForm() override {
        f.ComboBox6->SetItemIndex(0);
        for (TLabel* l : {f.Label34, f.Label41, f.Label43})
            l->SetCaption("");
    }
};

} // namespace

void TForm39::CadenaOriginalTimbrado(const std::string& stampedText) {
    IssueStamping::CadenaOriginalTimbrado(stampedText);
}

void TForm39::PostReceivable(const std::string& branch, const std::string& idfact, Currency amount,
                             const std::string& receptorRfc, int folio, const std::string& serie,
                             TDateTime dueDate, TDateTime issueTime) {
    // Only reorders the arguments into the books' order; every parameter is passed on.
    OpenCompanyBooks().PostReceivable(branch, idfact, issueTime, dueDate, serie, folio, receptorRfc, amount);
}

namespace Unit39 {

TWaybillSnapshot Snapshot(const TForm39& f) {
    TWaybillSnapshot s;
    s.receptorRfc = f.Edit2->Text();
    s.receptorName = f.Edit1->Text();
    // ItemIndex -1 means no series is chosen, and serieItem then stays empty.
    s.serieChosen = f.ComboBox9->ItemIndex() >= 0;
    s.serieItem = s.serieChosen ? f.ComboBox9->Items()[f.ComboBox9->ItemIndex()] : std::string();
    s.branchListEmpty = f.ComboBox4->Items().Count() == 0;
    s.branchText = f.ComboBox4->Text();
    s.creditNote = f.ComboBox7->ItemIndex() == 1;
    s.paymentForm = f.ComboBox6->ItemIndex();
    s.paymentFormText = f.ComboBox6->Text();
    s.installments = InstallmentDialogBoxes();
    s.credit = f.CheckBox1->Checked();
    s.dueDate = f.DateTimePicker1->Date();
    s.showPagare = f.CheckBox4->Checked();
    s.interest = f.Edit3->Text();
    s.discountReason = f.Edit20->Text();
    s.currency = f.ComboBox1->ItemIndex();
    s.currencyItemText = f.ComboBox1->Text();
    s.paymentMethod = f.ComboBox5->Text();
    s.accountNumber = f.Edit9->Text();
    s.orderNumber = f.Edit4->Text();
    s.showCurrencies = f.chk1->Checked();
    s.ivaExempt = f.ComboBox10->ItemIndex() == 1;
    s.ivaRate = f.Edit16->Text();
    s.retainIva = f.CheckBox2->Checked();
    s.isn = f.CheckBox3->Checked();
    s.isnRate = f.Edit22->Text();
    // The local tax counts while the selector shows one of its items.
    s.localTax = f.ComboBox8->Items().IndexOf(f.ComboBox8->Text());
    s.localTaxRate = f.Edit23->Text();
    s.localTransferredName = f.Edit5->Text();
    s.localTransferredRate = f.Edit6->Text();
    s.localRetainedName = f.Edit7->Text();
    s.localRetainedRate = f.Edit8->Text();
    s.servicesAmount = f.JvValidateEdit1->Value();
    return TakeWaybillSnapshot(f, std::move(s));
}

TWaybillRoad::Outcome GenerateWaybill(TForm39& form) {
    // Without Data nothing runs, not even the totals recalculation.
    if (!Data)
        return TWaybillRoad::Outcome::NotStarted;
    RecalculateTotals(form.StringGrid1, ConceptCount);
    TWindowHost host(form);
    const TWaybillRoad::Outcome outcome = IssueWaybill(Snapshot(form), host);
    // The next folios are shown whatever the outcome.
    ShowNextFolios(form);
    return outcome;
}

} // namespace Unit39
