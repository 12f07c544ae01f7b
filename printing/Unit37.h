#pragma once
// "CFD VIEWER - CREATOR PDF": makes the PDF of a CFDI again. A document the company issued,
// chosen by month, serie and folio, gets its PDF beside the stored XML, from its print copy
// through the PDF generation library or else through the renderer with the default layout files;
// any other CFDI gets its PDF from a chosen template and format, where the user says.

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "XMLDocument.h"

#include <string>

class TForm37 : public TForm {
public:
    explicit TForm37(TComponent* Owner);
    ~TForm37() override;

    TGroupBox* GroupBox2; // "Comprobante Fiscal Digital (CFD) a Crear en PDF"
    TLabel* Label1;       // "Fecha:"
    TDateTimePicker* DateTimePicker1;
    TLabel* Label2; // "CFD:"
    TComboBox* ComboBox1;
    TLabel* Label3; // "CFD a crear en PDF:"
    TEdit* Edit3;
    TButton* Button1;
    TLabel* Label4; // "Template a usar"
    TEdit* Edit1;
    TButton* Button2;
    TLabel* Label5; // "Formato a usar"
    TEdit* Edit2;
    TButton* Button3;
    TGroupBox* GroupBox3;
    TActionList* ActionManager1;
    TToolBar* ActionToolBar1;
    TAction* Action1; // "Enviar": no item, no handler
    TAction* Action2; // "Crear PDF"
    TAction* Action3; // "Cancelar"
    TOpenDialog* OpenDialog1;
    TOpenDialog* OpenDialog2;
    TOpenDialog* OpenDialog3;
    TSaveDialog* SaveDialog1;
    TXMLDocument XMLDocument1;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void DateTimePicker1Change(TObject* Sender);
    void DateTimePicker1CloseUp(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Action2Execute(TObject* Sender);
    void Action3Execute(TObject* Sender);

    // The stamp complement's original string of the stamped XML text into the data module, where
    // the renderer's default layout prints it.
    void CadenaOriginalTimbrado(const std::string& stampedXml);

private:
    void FillDocuments(int month, int year);
    // A stored document's files, from its list entry "serie->folio".
    struct TStoredDocument {
        std::string xml;
        std::string printCopy; // empty when the document has none
        std::string pdf;
    };
    TStoredDocument StoredDocument(const std::string& entry) const;
    // Its PDF, from the print copy through the PDF generation library, else through the renderer.
    void MakeStoredPdf(const TStoredDocument& document);
    void FreeRoad();
    // The QR bitmap of the document, program folder + certikey/CFD<issuer RFC>.bmp, for whatever
    // reads it there.
    void WriteQrBitmap(const std::string& xmlPath);
    // The renderer on the document with the company's logo and the document's own QR code (never
    // the certikey bitmap, which another process may be rewriting).
    void SetPictures(class TCFDViewer& viewer);
};

extern TForm37* Form37;
