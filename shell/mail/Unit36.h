#pragma once
// The send-by-mail window "Enviar por e-mail": mails one issued document's XML and PDF to its
// receiver over SMTP. The sender address and the SMTP password are asked of the user on every
// send; the password is used for that send only, never stored, shown or written to "1error.txt".
// One window per document: the main window keeps it (retenida) and frees it before the next.

#include "ActnList.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <string>

class TForm36 : public TForm {
public:
    // The window for one document, owned by AOwner: "Destino:" shows destino and "CFD a
    // enviar:" the XML path.
    static TForm36* CreateConDatos(TComponent* AOwner, const std::string& destino,
                                   const std::string& nombreReceptor, const std::string& rutaXml);
    ~TForm36() override;

    TToolBar* ToolBar1;
    TActionList* ActionList1;
    TAction* Action1;
    TAction* Action2;
    TAction* Action3;

    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* Label2;
    TEdit* Edit2;
    TLabel* Label5;
    TEdit* Edit5;
    TGroupBox* GroupBox2;
    TLabel* Label3;
    TEdit* Edit3;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;

    std::string destino;
    std::string nombreReceptor; // kept with the document; the message does not use it
    std::string rutaXml;
    bool retenida = false;

    // Where the SMTP client looks for trust anchors and which port speaks TLS from its first
    // byte: the system's store and port 465 unless set otherwise (a private mail relay, tests).
    std::string CaFile;
    int ImplicitTlsPort = 465;

    bool esCorreoValido(const std::string& address) const;
    bool caracteresCorreo(const std::string& texto) const;
    // Sends one message with the ticked attachments; tells the user how it went and, when it
    // fails, leaves the mail client's error text in "1error.txt" of the current folder.
    void EnviarCorreo(const std::string& usuario, const std::string& password, const std::string& host,
                      const std::string& origen, const std::string& destino, const std::string& asunto,
                      const std::string& cuerpo, const std::string& rutaXml, int puerto);

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Action1Execute(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void Action3Execute(TObject* Sender);
    void Edit1KeyPress(TObject* Sender, char32_t& Key);

private:
    TForm36(TComponent* AOwner, const std::string& destino, const std::string& nombreReceptor,
            const std::string& rutaXml);
};

// The main window's muestraCorreo creates its window through this (TForm36::CreateConDatos).
TForm* CreaVentanaCorreo(TComponent* owner, const std::string& destino, const std::string& nombreReceptor,
                         const std::string& rutaXml);
