/*
 * Creates the PDF of a CFD in two ways. With a document chosen in the combo box, which lists the
 * month's issued documents, Action2Execute finds its stored XML and print copy. It writes the PDF
 * with the external generator (for a print copy or a "traslado" document) or with TCFDViewer after
 * setting the stamp chain and the QR bitmap. With the combo box empty, FreeRoad renders the
 * document chosen in OpenDialog1 from the chosen template and format into a file picked with the
 * save dialog. Both paths judge success with FileMark, not by the calls returning.
 */
#include "Unit37.h"

#include "CFDRender.h"
#include "CFDViewer.h"
#include "ChildWindows.h"
#include "DateTime.h"
#include "DialogService.h"
#include "Format.h"
#include "IssuedMonth.h"
#include "PdfLibrary.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "QrBitmap.h"
#include "StampChain.h"
#include "StoredDocumentPath.h"
#include "Unit9.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

TForm37* Form37 = nullptr;

namespace {

const char* const kSuccess = "El PDF se ha generado de manera correcta.";
const char* const kFormatError =
    "Error de formato, verifique que el formato de los archivos \"Formato, Template y "
    "CFD\" esten correctos.";
const char* const kThreeFiles = "Favor de indicar CFD a convertir, asi como Template y Formato a usar.";
const char* const kNotWritten =
    "No se generó el PDF del comprobante; revise que su XML y su copia de impresión "
    "existan y estén completos.";
// File names shorter than five characters count as not chosen, so the empty FileName of a dialog
// never confirmed is rejected.
constexpr size_t kShortestFileName = 5;

std::string FacturasCaption() {
    return std::string(ProductName) + " Facturas";
}

// Appending an empty path component gives the program folder with a trailing separator. Callers
// can then add "db/..." or "certikey/..." by plain string concatenation.
std::string Folder() {
    return (fs::path(ProgramFolder()) / "").string();
}

// What a file was before a step that should write it anew: a PDF that is still the same file with
// the same time afterwards was not written.
class FileMark {
public:
    // The file's state is taken at construction, so the mark must be made before the step that
    // writes the file.
    explicit FileMark(std::string path) : m_path(std::move(path)), m_before(Stat(m_path)) {}
    bool WrittenSince() const {
        const auto now = Stat(m_path);
        // The file counts as written when it exists now and either did not exist before or differs
        // in inode, modification time or size. For example, a PDF rewritten within the same second
        // still counts through its nanoseconds or size, while an untouched file compares equal and
        // gives false.
        return now && (!m_before || *now != *m_before);
    }

private:
    struct State {
        ino_t inode;
        int64_t seconds;
        int64_t nanoseconds;
        off_t size;
        bool operator==(const State&) const = default;
    };
    static std::optional<State> Stat(const std::string& path) {
        struct stat s {};
        // Anything that is not a regular file, such as a folder at that path, counts as absent.
        if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
            return std::nullopt;
        return State{s.st_ino, s.st_mtim.tv_sec, s.st_mtim.tv_nsec, s.st_size};
    }
    std::string m_path;
    std::optional<State> m_before;
};

// Reads the file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creation errors are stored in ec and not reported here.
void MakeParentFolder(const std::string& file) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
}

} // namespace

TForm37::TForm37(TComponent* Owner) : TForm(Owner) {
    SetName("Form37");
    SetCaption("CFD VIEWER - CREATOR PDF");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(600);
    SetClientHeight(178);
    Font().SetStyle({TFontStyle::fsBold});

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Comprobante Fiscal Digital (CFD) a Crear en PDF");
    GroupBox2->SetBounds(8, 4, 480, 168);
    const auto label = [this](const char* caption, int left, int top) {
        auto* l = new TLabel(GroupBox2);
        l->SetCaption(caption);
        l->SetBounds(left, top, 130, 16);
        return l;
    };
    Label1 = label("Fecha:", 12, 26);
    DateTimePicker1 = new TDateTimePicker(GroupBox2);
    DateTimePicker1->SetFormat("MM/yyyy");
    DateTimePicker1->SetBounds(60, 22, 100, 22);
    Label2 = label("CFD:", 180, 26);
    ComboBox1 = new TComboBox(GroupBox2);
    ComboBox1->SetStyle(TComboBoxStyle::csDropDownList);
    ComboBox1->SetBounds(220, 22, 248, 22);
    // Each row has a label, a disabled edit that only the dialog fills, and a "?" button. The
    // three rows are placed 34 pixels apart.
    const auto fileRow = [this, &label](const char* caption, int top, TLabel*& l, TEdit*& edit,
                                        TButton*& button) {
        l = label(caption, 12, top + 4);
        edit = new TEdit(GroupBox2);
        edit->SetEnabled(false);
        edit->SetBounds(150, top, 280, 22);
        button = new TButton(GroupBox2);
        button->SetCaption("?");
        button->SetBounds(436, top, 30, 22);
    };
    fileRow("CFD a crear en PDF:", 60, Label3, Edit3, Button1);
    fileRow("Template a usar", 94, Label4, Edit1, Button2);
    fileRow("Formato a usar", 128, Label5, Edit2, Button3);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetBounds(496, 4, 96, 168);
    ActionManager1 = new TActionList(this);
    if (Data)
        ActionManager1->SetImages(Data->ImageList1);
    Action1 = ActionManager1->Add("Action1", "Enviar");
    Action2 = ActionManager1->Add("Action2", "Crear PDF");
    Action3 = ActionManager1->Add("Action3", "Cancelar");
    ActionToolBar1 = new TToolBar(GroupBox3);
    ActionToolBar1->SetAlign(TAlign::alLeft);
    ActionToolBar1->SetShowCaptions(true);
    ActionToolBar1->AddAction(Action2);
    ActionToolBar1->AddAction(Action3);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Filter = "Comprobante Fiscal Digital (CFD)|*.xml";
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->Filter = "Template (Plantilla de impresión)|*.xml";
    OpenDialog3 = new TOpenDialog(this);
    OpenDialog3->Filter = "Invoice Format (Formato de impresión)|*.xml";
    for (TOpenDialog* d : {OpenDialog1, OpenDialog2, OpenDialog3})
        d->DefaultExt = "*.xml";
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = "Impresion PDF de CFD|*.pdf";
    SaveDialog1->DefaultExt = "*.pdf";

    DateTimePicker1->OnChange = [this](TObject* s) { DateTimePicker1Change(s); };
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    Button3->OnClick = [this](TObject* s) { Button3Click(s); };
    Action2->OnExecute = [this](TObject* s) { Action2Execute(s); };
    Action3->OnExecute = [this](TObject* s) { Action3Execute(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
    DoCreate();
}

TForm37::~TForm37() {
    if (Form37 == this)
        Form37 = nullptr;
}

void TForm37::FormCreate(TObject*) {
    DateTimePicker1->SetDate(Date());
    FillDocuments(Data->mesActual.Month, Data->mesActual.Year);
    const std::string product = ProductName;
    OpenDialog1->Title = "Seleccione el CFD a convertir " + product;
    OpenDialog2->Title = "Seleccione el Template a usar " + product;
    OpenDialog3->Title = "Seleccione el formato de impresión a usar " + product;
    SaveDialog1->Title = "Guardar PDF como " + product;
}

void TForm37::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form37, Action);
}

// Lists the documents of every branch in one flat list, branch by branch, without the branch
// names.
void TForm37::FillDocuments(int month, int year) {
    ComboBox1->Items().Clear();
    for (const auto& branch : IssuedMonth::ByBranch(*Data->QNTDB, Data->claveEmpresa, month, year))
        for (const std::string& document : branch.documents)
            ComboBox1->Items().Add(document);
}

void TForm37::DateTimePicker1Change(TObject*) {
    // A month without its table puts the picker back to today and changes nothing else.
    if (const auto picked =
            IssuedMonth::MonthWithTable(*Data->QNTDB, Data->claveEmpresa, DateTimePicker1->Date()))
        FillDocuments(picked->month, picked->year);
    else
        DateTimePicker1->SetDate(Date());
}

void TForm37::DateTimePicker1CloseUp(TObject* Sender) {
    DateTimePicker1Change(Sender);
}

void TForm37::Button1Click(TObject*) {
    if (OpenDialog1->Execute())
        Edit3->SetText(OpenDialog1->FileName);
}

void TForm37::Button2Click(TObject*) {
    if (OpenDialog2->Execute())
        Edit1->SetText(OpenDialog2->FileName);
}

void TForm37::Button3Click(TObject*) {
    if (OpenDialog3->Execute())
        Edit2->SetText(OpenDialog3->FileName);
}

void TForm37::Action3Execute(TObject*) {
    Close();
}

// Stores the stamp chain computed from the whole XML text in Data->CadenaOriginalTimbre.
void TForm37::CadenaOriginalTimbrado(const std::string& stampedXml) {
    Data->CadenaOriginalTimbre = StampChainOf(stampedXml);
}

// The QR bitmap is written to one file per RFC under certikey, so each PDF overwrites the previous
// bitmap. The uuid out-value is not used here.
void TForm37::WriteQrBitmap(const std::string& xmlPath) {
    const std::string qr = Folder() + "certikey/CFD" + Data->emisorRFC + ".bmp";
    MakeParentFolder(qr);
    std::string uuid;
    BuildQrBitmap(xmlPath, qr, uuid);
}

// The logo is set only when the company's dimage.bmp exists. The QR always comes from the
// document.
void TForm37::SetPictures(TCFDViewer& viewer) {
    const std::string logo = Folder() + "db/" + Data->claveEmpresa + "dimage.bmp";
    if (fs::is_regular_file(logo))
        viewer.SetLogoFile(logo);
    viewer.UseDocumentQr();
}

// The entry is the combo box text, split into serie and folio for the lookup. When a print copy
// exists beside the XML, the PDF path is derived from the print copy; otherwise it is the render
// path of the XML's issued place.
TForm37::TStoredDocument TForm37::StoredDocument(const std::string& entry) const {
    StoredDocumentPath::TDocumentKey key{Data->claveEmpresa, Data->emisorRFC, {}, {}};
    SplitSerieFolio(entry, key.serie, key.folio);
    TStoredDocument document;
    document.xml = StoredDocumentPath::Xml(*Data->QNTDB, key);
    const std::string printCopy = StoredDocumentPath::PrintCopyOfXml(document.xml);
    if (fs::is_regular_file(printCopy)) {
        document.printCopy = printCopy;
        document.pdf = StoredDocumentPath::PdfOfPrintCopy(printCopy);
    } else {
        document.pdf = render::PdfPathForXml(StoredDocumentPath::IssuedPlace(document.xml));
    }
    return document;
}

// On the viewer path the order matters. The stamp chain and QR bitmap are made before TCFDViewer
// is built from the XML, and the PDF's folder is created before GeneratePdf.
void TForm37::MakeStoredPdf(const TStoredDocument& document) {
    TXMLDocument stored;
    stored.LoadFromFile(document.xml); // a missing or damaged XML stops here
    // A print copy takes precedence over everything else, including the traslado case below.
    if (!document.printCopy.empty()) {
        GeneraPdfExterno(Folder(), document.printCopy, document.pdf, "", Data->claveEmpresa);
        return;
    }
    // A waybill, told by its own type as the PDF generation library tells it, was printed by that
    // library when it was issued, titled "CARTA PORTE": it is printed the same way again, so that
    // the new PDF reads as the first one.
    if (const TXMLNode root = stored.DocumentElement();
        root && LowerCase(root.Attribute("tipoDeComprobante")) == "traslado") {
        GeneraPdfExterno(Folder(), document.xml, document.pdf, "", Data->claveEmpresa);
        return;
    }
    CadenaOriginalTimbrado(ReadWhole(document.xml));
    WriteQrBitmap(document.xml);
    MakeParentFolder(document.pdf);
    TCFDViewer viewer(document.xml, XMLDocument1, this);
    SetPictures(viewer);
    viewer.GeneratePdf(document.pdf);
}

void TForm37::Action2Execute(TObject*) {
    // An empty combo box switches to the free route, which uses the dialog-chosen files instead of
    // a stored document.
    if (ComboBox1->Text().empty()) {
        FreeRoad();
        return;
    }
    bool written = false;
    try {
        const TStoredDocument document = StoredDocument(ComboBox1->Text());
        // The mark is taken after StoredDocument, so it watches the exact PDF path that the
        // generation writes to.
        const FileMark mark(document.pdf);
        MakeStoredPdf(document);
        // A generator that returns normally but leaves the file unchanged still ends in the error
        // box below, because success is read from the file rather than from the call.
        written = mark.WrittenSince();
    } catch (const std::exception& e) {
        // The exception's text follows the fixed message, and the written check is skipped.
        Dialogs().MessageBox(FacturasCaption(), std::string(kNotWritten) + "\n" + e.what(), MsgIcon::Error,
                             MsgButtons::Ok);
        return;
    }
    if (written)
        Dialogs().MessageBox(FacturasCaption(), kSuccess, MsgIcon::Information, MsgButtons::Ok);
    else
        Dialogs().MessageBox(FacturasCaption(), kNotWritten, MsgIcon::Error, MsgButtons::Ok);
}

void TForm37::FreeRoad() {
    const auto fail = [] {
        Dialogs().MessageBox(FacturasCaption(), kFormatError, MsgIcon::Warning, MsgButtons::Ok);
    };
    // All three dialogs must hold a name of at least five characters. Otherwise the "three files"
    // warning and the format error are shown one after the other.
    if (OpenDialog1->FileName.size() < kShortestFileName ||
        OpenDialog2->FileName.size() < kShortestFileName ||
        OpenDialog3->FileName.size() < kShortestFileName) {
        Dialogs().MessageBox(FacturasCaption(), kThreeFiles, MsgIcon::Warning, MsgButtons::Ok);
        fail();
        return;
    }
    // Cancelling the save dialog also shows the format error.
    if (!SaveDialog1->Execute()) {
        fail();
        return;
    }
    const std::string pdf = SaveDialog1->FileName;
    // The mark is taken before any writing, so an existing file at the chosen path must change to
    // count as written.
    const FileMark mark(pdf);
    try {
        WriteQrBitmap(OpenDialog1->FileName);
        TCFDViewer viewer(OpenDialog1->FileName, XMLDocument1, this);
        SetPictures(viewer);
        viewer.GeneratePdfFromTemplate(pdf, OpenDialog2->FileName, OpenDialog3->FileName);
    } catch (const std::exception&) {
        fail();
        return;
    }
    if (mark.WrittenSince())
        Dialogs().MessageBox(FacturasCaption(), kSuccess, MsgIcon::Information, MsgButtons::Ok);
    else
        fail();
}
