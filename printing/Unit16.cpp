/*
 * Checks a CFD's seal in a small stay-on-top window. Choosing a document with BitBtn1 reads the
 * certificado, fecha and sello attributes from its root element. When the certificate text is
 * there, a TSigner checks the seal at once. When it is not, BitBtn2 is enabled so the user can
 * pick a .cer file, and the check then runs with that file against the document named in Edit1.
 * Any exception on either path clears the four value labels and shows one error box.
 */
#include "Unit16.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Program.h"
#include "Signer.h"

TForm16* Form16 = nullptr;

namespace {

// Creates a label owned by the parent, 16 pixels high and 180 wide unless a width is given. The
// caller's member is set through the reference, so the form's field holds the new label.
void NewLabel(TLabel*& label, TWinControl* parent, const char* text, int left, int top, int width = 180) {
    label = new TLabel(parent);
    label->SetCaption(text);
    label->SetBounds(left, top, width, 16);
}

} // namespace

TForm16::TForm16(TComponent* Owner) : TForm(Owner) {
    SetName("Form16");
    SetCaption("Valida CFD");
    SetBorderStyle(TFormBorderStyle::bsToolWindow);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(440);
    SetClientHeight(149);
    Font().SetName("Arial");
    Font().SetSize(7);
    Font().SetStyle({TFontStyle::fsBold});

    // Edit2 and BitBtn2 start disabled. The certificate row only opens once a chosen document
    // turns out to carry no certificate of its own (see BitBtn1Click).
    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetBounds(4, 2, 432, 52);
    NewLabel(Label1, GroupBox1, "Certificado", 8, 8, 80);
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetEnabled(false);
    Edit2->SetBounds(8, 24, 170, 20);
    BitBtn2 = new TBitBtn(GroupBox1);
    BitBtn2->SetCaption("?");
    BitBtn2->SetEnabled(false);
    BitBtn2->SetBounds(182, 24, 28, 20);
    NewLabel(Label2, GroupBox1, "CFD:", 220, 8, 80);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetEnabled(false);
    Edit1->SetBounds(220, 24, 172, 20);
    BitBtn1 = new TBitBtn(GroupBox1);
    BitBtn1->SetCaption("?");
    BitBtn1->SetBounds(396, 24, 28, 20);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Validacion");
    GroupBox2->SetBounds(4, 56, 432, 64);
    NewLabel(Label3, GroupBox2, "Serie Certificado:", 8, 16, 100);
    // The even-numbered labels start empty and carry the values. ClearValues empties exactly these
    // four.
    NewLabel(Label4, GroupBox2, "", 8, 36, 110);
    NewLabel(Label5, GroupBox2, "Caducidad Certificado:", 118, 16, 120);
    NewLabel(Label6, GroupBox2, "", 118, 36, 120);
    NewLabel(Label7, GroupBox2, "CFD Expedido:", 242, 16, 100);
    NewLabel(Label8, GroupBox2, "", 242, 36, 110);
    NewLabel(Label9, GroupBox2, "CFD Valido:", 356, 16, 70);
    NewLabel(Label10, GroupBox2, "", 356, 36, 70);

    StaticText1 = new TStaticText(this);
    StaticText1->SetAlignment(TAlignment::taCenter);
    StaticText1->SetCaption("Si este validador difiere al resultado del validador del SAT, este ultimo sera "
                            "el unico tomado como oficial.");
    StaticText1->SetBounds(4, 124, 432, 20);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = "Archivo CFD en XML|*.xml|Archivo CFD|*.cfd";
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->Filter = "Certificado *.cer|*.cer";

    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

// Clears the global only if it still names this instance, so a newer window already stored in
// Form16 is not lost when an older one is destroyed.
TForm16::~TForm16() {
    if (Form16 == this)
        Form16 = nullptr;
}

void TForm16::FormCreate(TObject*) {
    OpenDialog1->Title = std::string("Seleccione el CFD a validar ") + ProductName;
    OpenDialog2->Title = std::string("Seleccione el Certificado de Sello de Facturación ") + ProductName;
}

void TForm16::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form16, Action);
}

// Deactivating before setting the file name makes each call load the file anew, even when the same
// path is chosen twice. A missing attribute yields an empty string, which BitBtn1Click takes to
// mean "no certificate in the document".
TForm16::TSealed TForm16::ReadDocument(const std::string& path) {
    XMLDocument1.SetActive(false);
    XMLDocument1.SetFileName(path);
    XMLDocument1.SetActive(true);
    const TXMLNode root = XMLDocument1.DocumentElement();
    if (!root)
        throw Exception("El archivo no tiene elemento raíz");
    return {root.Attribute("certificado"), root.Attribute("fecha"), root.Attribute("sello")};
}

void TForm16::ClearValues() {
    for (TLabel* label : {Label4, Label6, Label8, Label10})
        label->SetCaption("");
}

// The values are cleared first, so a failed check never shows values next to the error. The
// exception's text follows a fixed first line.
void TForm16::ReportFailure(const std::exception& e) {
    ClearValues();
    Dialogs().MessageBox(Caption(), std::string("No se pudo validar el CFD.\n") + e.what(), MsgIcon::Error,
                         MsgButtons::Ok);
}

// Number and expiry come from the same source as the check: the certificate text set from the
// document when certificateText is true, otherwise the file given to SetCertificateFile. Only the
// verification's return code decides failure. The issue date is set by the callers after this
// returns.
void TForm16::ShowCheck(TSigner& signer, const std::string& sello, bool certificateText) {
    signer.SetXmlFile(Edit1->Text());
    signer.SetSealToVerify(sello);
    std::string number, expiry, result;
    int32_t verified = SignerOk;
    if (certificateText) {
        signer.GetCertificateNumberFromText(number);
        signer.GetCertificateExpiryFromText(expiry);
        verified = signer.VerifyWithCertificateText(result);
    } else {
        signer.GetCertificateNumber(number);
        signer.GetCertificateExpiry(expiry);
        verified = signer.VerifyWithCertificateFile(result);
    }
    // A document the signer cannot read is a failure, not an empty result.
    if (verified != SignerOk)
        throw Exception("No se pudo leer el documento para verificar su sello");
    Label4->SetCaption(number);
    Label6->SetCaption(expiry);
    Label10->SetCaption(result);
}

// Cancelling the dialog leaves the earlier document and its values in place.
void TForm16::BitBtn1Click(TObject*) {
    if (!OpenDialog1->Execute())
        return;
    Edit1->SetText(OpenDialog1->FileName);
    // A previous document's values never stay beside this one.
    ClearValues();
    try {
        const TSealed sealed = ReadDocument(Edit1->Text());
        if (sealed.certificado.empty()) {
            BitBtn2->SetEnabled(true); // the user supplies the certificate file
        } else {
            TSigner signer;
            signer.SetCertificateText(sealed.certificado);
            ShowCheck(signer, sealed.sello, true);
        }
        // The date is shown on both branches, but only after the check passed. A throw inside
        // ShowCheck skips this line, and ReportFailure empties the date label.
        Label8->SetCaption(sealed.fecha);
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

// The document is read again from Edit1 rather than kept from the earlier read, so the seal and
// date come from the file as it is now.
void TForm16::BitBtn2Click(TObject*) {
    if (!OpenDialog2->Execute())
        return;
    Edit2->SetText(OpenDialog2->FileName);
    ClearValues();
    try {
        const TSealed sealed = ReadDocument(Edit1->Text());
        TSigner signer;
        signer.SetCertificateFile(Edit2->Text());
        ShowCheck(signer, sealed.sello, false);
        // The button is disabled again only after a successful check. After a failure it stays
        // enabled, so another certificate can be tried.
        BitBtn2->SetEnabled(false);
        Label8->SetCaption(sealed.fecha);
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}
