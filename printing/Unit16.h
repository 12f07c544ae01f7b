#pragma once
// "Valida CFD": checks the seal of a CFD or CFDI XML file against its cadena original with the
// certificate that sealed it (the document's own, or a .cer file the user chooses when the
// document carries none), and shows the certificate's number and end of validity, the issue date
// and the result.

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "XMLDocument.h"

class TForm16 : public TForm {
public:
    explicit TForm16(TComponent* Owner);
    ~TForm16() override;

    TGroupBox* GroupBox1;
    TLabel* Label1; // "Certificado"
    TEdit* Edit2;   // the chosen certificate file
    TBitBtn* BitBtn2;
    TLabel* Label2; // "CFD:"
    TEdit* Edit1;   // the chosen document
    TBitBtn* BitBtn1;
    TGroupBox* GroupBox2; // "Validacion"
    TLabel* Label3;       // "Serie Certificado:"
    TLabel* Label4;       // certificate number
    TLabel* Label5;       // "Caducidad Certificado:"
    TLabel* Label6;       // end of validity
    TLabel* Label7;       // "CFD Expedido:"
    TLabel* Label8;       // issue date
    TLabel* Label9;       // "CFD Valido:"
    TLabel* Label10;      // "Valido" or "No Valido"
    TStaticText* StaticText1;
    TXMLDocument XMLDocument1;
    TOpenDialog* OpenDialog1; // the document
    TOpenDialog* OpenDialog2; // the certificate

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);

private:
    // The document's certificado, fecha and sello (empty when missing).
    struct TSealed {
        std::string certificado, fecha, sello;
    };
    TSealed ReadDocument(const std::string& path);
    void ClearValues();
    // Gives the signer (its certificate already set) the document and its seal, and shows the
    // certificate's number, its end of validity and the verification.
    void ShowCheck(class TSigner& signer, const std::string& sello, bool certificateText);
    void ReportFailure(const std::exception& e);
};

extern TForm16* Form16;
