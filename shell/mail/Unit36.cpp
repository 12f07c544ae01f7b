/*
 * Builds the send-by-mail window in code and mails one issued document through an SMTP client. The
 * constructor stores the destination and XML path, lays out the boxes and binds three actions.
 * "Enviar" checks the sender, the document path and the password, reads the server settings from
 * dbMail through Data->QMail, and hands everything to EnviarCorreo, which attaches the PDF and XML
 * as ticked. "Ver PDF" opens the PDF that the renderer files beside the XML path shown. Because
 * retenida is set, closing the window hides it, and the window's owner decides when it is freed.
 */
#include "Unit36.h"

#include "CorreoReglas.h"
#include "DialogService.h"
#include "Format.h"
#include "MailMessage.h"
#include "Program.h"
#include "SmtpClient.h"
#include "Unit9.h"

#include <filesystem>
#include <fstream>

namespace {

const char* const kAsunto = "Quenthora - Envío de Factura";
const char* const kCuerpo =
    "Ha recibido este correo debido a que solicito que le enviaran su factura via Mail.";
const char* const kFallo =
    "No se ha podido enviar el correo, revise la información proporcionada y vuelva a intentarlo";
const char* const kArchivoError = "1error.txt";

// The error text alone, replacing an earlier file; the mail client's texts never hold the password.
void GuardaError(const std::string& texto) {
    // Opening with trunc makes each failure replace the previous text. The relative name puts the
    // file in whatever folder is current when the send fails.
    std::ofstream archivo(kArchivoError, std::ios::binary | std::ios::trunc);
    archivo << texto << "\n";
}

} // namespace

TForm36* TForm36::CreateConDatos(TComponent* AOwner, const std::string& destino,
                                 const std::string& nombreReceptor, const std::string& rutaXml) {
    return new TForm36(AOwner, destino, nombreReceptor, rutaXml);
}

TForm* CreaVentanaCorreo(TComponent* owner, const std::string& destino, const std::string& nombreReceptor,
                         const std::string& rutaXml) {
    return TForm36::CreateConDatos(owner, destino, nombreReceptor, rutaXml);
}

TForm36::TForm36(TComponent* AOwner, const std::string& destino_, const std::string& nombreReceptor_,
                 const std::string& rutaXml_)
    : TForm(AOwner), destino(destino_), nombreReceptor(nombreReceptor_), rutaXml(rutaXml_) {
    SetName("Form36");
    SetCaption("Enviar por e-mail");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poScreenCenter);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetClientWidth(420);
    SetClientHeight(250);

    ActionList1 = new TActionList(this);
    Action1 = new TAction(ActionList1);
    Action1->SetName("Action1");
    Action1->SetCaption("&Enviar");
    Action2 = new TAction(ActionList1);
    Action2->SetName("Action2");
    Action2->SetCaption("&Ver PDF");
    Action3 = new TAction(ActionList1);
    Action3->SetName("Action3");
    Action3->SetCaption("&Cancelar");
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->AddAction(Action1);
    ToolBar1->AddAction(Action2);
    ToolBar1->AddAction(Action3);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Enviar a:");
    GroupBox1->SetBounds(8, 44, 404, 112);
    Label1 = new TLabel(GroupBox1);
    Label1->SetCaption("Destino:");
    Label1->SetBounds(12, 26, 60, 16);
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetBounds(80, 22, 310, 22);
    Label2 = new TLabel(GroupBox1);
    Label2->SetCaption("Origen:");
    Label2->SetBounds(12, 54, 60, 16);
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetBounds(80, 50, 310, 22);
    Label5 = new TLabel(GroupBox1);
    Label5->SetCaption("Pass:");
    Label5->SetBounds(12, 82, 60, 16);
    Edit5 = new TEdit(GroupBox1);
    Edit5->SetBounds(80, 78, 160, 22);
    // The password is masked and never filled in by the code, so the user types it for every send.
    Edit5->SetPasswordChar('*');

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Comprobante Fiscal Digital (CFD) a enviar");
    GroupBox2->SetBounds(8, 162, 404, 80);
    Label3 = new TLabel(GroupBox2);
    Label3->SetCaption("CFD a enviar:");
    Label3->SetBounds(12, 26, 80, 16);
    Edit3 = new TEdit(GroupBox2);
    Edit3->SetBounds(96, 22, 294, 22);
    // The document box is read-only, so the path that is sent is always the one the window was
    // created with.
    Edit3->SetReadOnly(true);
    CheckBox1 = new TCheckBox(GroupBox2);
    CheckBox1->SetCaption("Formato PDF");
    CheckBox1->SetBounds(96, 52, 110, 18);
    // Both formats start ticked, so by default a send attaches the PDF and the XML together.
    CheckBox1->SetChecked(true);
    CheckBox2 = new TCheckBox(GroupBox2);
    CheckBox2->SetCaption("Formato XML");
    CheckBox2->SetBounds(220, 52, 110, 18);
    CheckBox2->SetChecked(true);

    Action1->OnExecute = Handler(this, &TForm36::Action1Execute);
    Action2->OnExecute = Handler(this, &TForm36::Action2Execute);
    Action3->OnExecute = Handler(this, &TForm36::Action3Execute);
    Edit1->OnKeyPress = Handler(this, &TForm36::Edit1KeyPress);
    OnShow = Handler(this, &TForm36::FormShow);
    OnClose = Handler(this, &TForm36::FormClose);

    // FormClose reads this flag, so with it set, "Cancelar" and the close box only hide the
    // window.
    retenida = true;
    DoCreate();
    // The boxes are filled from the stored members only after DoCreate has run.
    Edit1->SetText(destino);
    Edit3->SetText(rutaXml);
}

TForm36::~TForm36() = default;

bool TForm36::caracteresCorreo(const std::string& texto) const {
    return Correo::caracteresCorreo(texto);
}

bool TForm36::esCorreoValido(const std::string& address) const {
    return Correo::esCorreoValido(address);
}

void TForm36::Edit1KeyPress(TObject*, char32_t& Key) {
    if (Key >= U'A' && Key <= U'Z')
        Key = Key - U'A' + U'a';
}

void TForm36::FormShow(TObject*) {
    // Each time the window is shown, "Enviar" is enabled again, whatever state it was left in.
    Action1->SetEnabled(true);
}

void TForm36::FormClose(TObject*, TCloseAction& Action) {
    Action = retenida ? TCloseAction::caHide : TCloseAction::caFree;
}

void TForm36::Action1Execute(TObject*) {
    const std::string password = Edit5->Text();
    const std::string origen = Edit2->Text();
    const std::string documento = Edit3->Text();
    // All three must hold: the sender passes esCorreoValido, the path in "CFD a enviar:" is longer
    // than 14 UTF-8 characters, and a password was typed. The destination box is not checked here.
    if (esCorreoValido(origen) && Utf8Length(documento) > 14 && !password.empty()) {
        // The settings are read again on every send, so a change saved in the mail settings window
        // applies to the next send without reopening this window.
        const Correo::TConfiguracionCorreo configuracion = Correo::LeeConfiguracion(*Data->QMail);
        if (configuracion.Completa()) {
            EnviarCorreo(configuracion.usuario, password, configuracion.host, origen, Edit1->Text(), kAsunto,
                         kCuerpo, documento, StrToInt(configuracion.puerto));
        } else {
            Dialogs().MessageBox(std::string(ProductName) + " - EMail", "No ha configurado su correo.",
                                 MsgIcon::Warning, MsgButtons::Ok);
        }
        return;
    }
    // The message depends only on the path length. A path of 14 characters or fewer asks for the
    // document; a longer one shows the address text, which is also what appears when only the
    // password was left empty.
    const std::string texto =
        Utf8Length(documento) > 14
            ? "e-mail no válido, indique un mail correcto ej: facturacion@miempresa.com.mx"
            : "Indique el documento a enviar";
    Dialogs().MessageBox(std::string(ProductName) + " BUZÓN CFD", texto, MsgIcon::Warning, MsgButtons::Ok);
}

void TForm36::EnviarCorreo(const std::string& usuario, const std::string& password, const std::string& host,
                           const std::string& origen, const std::string& destino_, const std::string& asunto,
                           const std::string& cuerpo, const std::string& rutaXml_, int puerto) {
    SmtpClient mailman;
    mailman.SmtpHost = host;
    mailman.SmtpPort = puerto;
    mailman.SmtpUsername = usuario;
    mailman.SmtpPassword = password;
    // Both values come from the window's members, so a caller can change them between creating the
    // window and sending.
    mailman.CaFile = CaFile;
    mailman.ImplicitTlsPort = ImplicitTlsPort;

    MailMessage mensaje;
    mensaje.Subject = asunto;
    mensaje.Body = cuerpo;
    mensaje.FromAddress = origen;
    // There is one recipient, with an empty display name, taken from the "Destino:" box.
    mensaje.AddTo("", destino_);
    // A missing file is left out, as the attachment steps were never checked.
    if (!rutaXml_.empty()) {
        if (CheckBox1->Checked())
            mensaje.AddFileAttachment(Correo::RutaPdf(rutaXml_));
        if (CheckBox2->Checked())
            mensaje.AddFileAttachment(rutaXml_);
    }

    if (mailman.SendEmail(mensaje)) {
        if (!mailman.CloseSmtpConnection())
            ShowMessage(kFallo);
        ShowMessage("¡Correo enviado con éxito!");
    } else {
        // The error text is read from the client before the client goes out of scope at the end of
        // the method.
        GuardaError(mailman.LastErrorText());
        ShowMessage(kFallo);
    }
}

void TForm36::Action2Execute(TObject*) {
    const std::string pdf = Correo::RutaPdf(Edit3->Text());
    std::error_code ec;
    // Passing error_code makes a missing or unreadable path return false instead of throwing, so
    // the user gets the error message instead.
    if (!pdf.empty() && std::filesystem::is_regular_file(pdf, ec)) {
        ShellOpenOrTell(std::string(ProductName) + " CFD Viewer", pdf);
        return;
    }
    Dialogs().MessageBox(std::string(ProductName) + " CFD Viewer",
                         "El CFD que intena ver no tiene un archivo en formato PDF", MsgIcon::Error,
                         MsgButtons::Ok);
}

void TForm36::Action3Execute(TObject*) {
    // Close goes through FormClose, so "Cancelar" hides the window and does not free it.
    Close();
}
