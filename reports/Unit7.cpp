/*
 * Builds the "Reporte Mensual" window in code and lets the user browse and act on one month of
 * issued documents. The year tabs and month tabs together give SelectedMonth. LoadMonth shows that
 * month's rows from a fresh TMonthDocuments in a grid that DrawCell paints by hand, with pictures
 * in the first three columns. A left click on the copy or cancel picture of a row runs
 * CopyDocument or AskToCancel. The panel buttons and popup write the accounting summary PDF, the
 * SAT text report or a CSV of the month, all reading the open company through the global Data.
 */
#include "Unit7.h"

#include "Cancellation.h"
#include "ChildWindows.h"
#include "DateTime.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "FileContents.h"
#include "Format.h"
#include "GridCells.h"
#include "ImgList.h"
#include "MonthCsv.h"
#include "MonthlySummary.h"
#include "MonthlyTaxReport.h"
#include "Productos.h"
#include "Program.h"
#include "ProgramFolder.h"
#include "ProgramPictures.h"
#include "ReportCalendar.h"
#include "StoredDocumentPath.h"
#include "Unit1.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;

TForm7* Form7 = nullptr;

const char* const kTaxPortal = Unit1::kPortalCFDI;

namespace {

using ReportCalendar::kFirstYear;
using ReportCalendar::kMonths;

// Width and header title of each of the nine grid columns; columns 0 to 3 carry no title, the
// first three being picture cells and column 3 a narrow cell holding the document id.
struct Column {
    int width;
    const char* title;
};
constexpr Column kColumns[9] = {
    {28, ""},       {29, ""},       {28, ""},     {11, ""}, {130, "RFC"}, {142, "Serie/Folio"},
    {141, "Fecha"}, {120, "Monto"}, {115, "IVA"},
};

std::string ProductCaption(const char* suffix) {
    return std::string(ProductName) + suffix;
}

} // namespace

// The SAT report button and the branch file label, list and two buttons are built hidden, so only
// the summary button and Edit1 show in the panel.
TForm7::TForm7(TComponent* Owner) : TForm(Owner) {
    SetName("Form7");
    SetCaption("Reporte Mensual");
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(1003);
    SetClientHeight(486);
    Font().SetSize(8);
    Font().SetStyle({TFontStyle::fsBold});

    Panel1 = new TPanel(this);
    Panel1->SetAlign(TAlign::alRight);
    Panel1->SetWidth(200);
    BitBtn4 = new TBitBtn(Panel1);
    BitBtn4->SetCaption("Generar Resumen Contable");
    BitBtn4->SetBounds(12, 16, 176, 33);
    BitBtn3 = new TBitBtn(Panel1);
    BitBtn3->SetCaption("Generar Reporte Mensual SAT");
    BitBtn3->SetBounds(12, 60, 176, 33);
    BitBtn3->SetVisible(false);
    Label1 = new TLabel(Panel1);
    Label1->SetCaption("Archivos de sucursales");
    Label1->SetBounds(12, 104, 176, 16);
    Label1->SetVisible(false);
    ListBox1 = new TListBox(Panel1);
    ListBox1->SetBounds(12, 122, 176, 200);
    ListBox1->SetVisible(false);
    BitBtn2 = new TBitBtn(Panel1);
    BitBtn2->SetCaption("Agregar");
    BitBtn2->SetBounds(12, 328, 84, 25);
    BitBtn2->SetVisible(false);
    BitBtn1 = new TBitBtn(Panel1);
    BitBtn1->SetCaption("Quitar");
    BitBtn1->SetBounds(104, 328, 84, 25);
    BitBtn1->SetVisible(false);
    Edit1 = new TEdit(Panel1);
    Edit1->SetBounds(12, 446, 176, 21);
    Edit1->SetText("Edit1");

    // Each nested control is inset 4 pixels and shortened by its parent's tab strip: with the
    // 1003-pixel client and 200-pixel panel, the year tabs are 803 wide, the month tabs 795 and
    // the grid 787.
    TabControl1 = new TTabControl(this);
    TabControl1->SetBounds(0, 0, ClientWidth() - Panel1->Width(), ClientHeight());
    TabControl1->SetTabPosition(TTabPosition::tpBottom);
    for (const std::string& year : ReportCalendar::YearTexts())
        TabControl1->Tabs().Add(year);
    TabControl2 = new TTabControl(TabControl1);
    TabControl2->SetBounds(4, 4, TabControl1->Width() - 8,
                           TabControl1->Height() - TabControl1->TabHeight() - 8);
    TabControl2->SetTabPosition(TTabPosition::tpBottom);
    for (const char* month : kMonths)
        TabControl2->Tabs().Add(month);

    StringGrid1 = new TStringGrid(TabControl2);
    StringGrid1->SetBounds(4, 4, TabControl2->Width() - 8,
                           TabControl2->Height() - TabControl2->TabHeight() - 8);
    StringGrid1->SetColCount(9);
    StringGrid1->SetRowCount(5);
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetDefaultRowHeight(20);
    StringGrid1->SetOptions({TGridOption::goRowSelect});
    // With default drawing off, nothing appears in the grid except what StringGrid1DrawCell
    // paints.
    StringGrid1->SetDefaultDrawing(false);
    StringGrid1->SetCursor(TCursor::crHandPoint);
    for (int c = 0; c < 9; ++c)
        StringGrid1->SetColWidths(c, kColumns[c].width);

    StaticText1 = new TStaticText(TabControl2);
    StaticText1->SetBorderStyle(TStaticBorderStyle::sbsSingle);
    StaticText1->SetColor(clInfoBk);
    StaticText1->SetVisible(false);

    ActionList1 = new TActionList(this);
    if (Data)
        ActionList1->SetImages(Data->ImageList1);
    Imprimir = new TAction(ActionList1);
    Imprimir->SetCaption("Imprimir");
    Imprimir->SetImageIndex(kPicturePrint);
    ExportarCsv = new TAction(ActionList1);
    ExportarCsv->SetCaption("Exportar a excel");
    ExportarCsv->SetImageIndex(kPictureExport);
    PopupMenu1 = new TPopupMenu(this);
    Imprimir1 = new TMenuItem(PopupMenu1);
    Imprimir1->SetAction(Imprimir);
    PopupMenu1->Items()->Add(Imprimir1);
    Exportarencvs1 = new TMenuItem(PopupMenu1);
    Exportarencvs1->SetAction(ExportarCsv);
    PopupMenu1->Items()->Add(Exportarencvs1);
    StringGrid1->SetPopupMenu(PopupMenu1);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog2 = new TSaveDialog(this);
    SaveDialog3 = new TSaveDialog(this);
    OpenDialog1 = new TOpenDialog(this);

    TabControl1->OnChange = Handler(this, &TForm7::TabControl1Change);
    TabControl2->OnChange = Handler(this, &TForm7::TabControl2Change);
    StringGrid1->OnDrawCell = Handler(this, &TForm7::StringGrid1DrawCell);
    StringGrid1->OnMouseMove = Handler(this, &TForm7::StringGrid1MouseMove);
    StringGrid1->OnMouseUp = Handler(this, &TForm7::StringGrid1MouseUp);
    BitBtn1->OnClick = Handler(this, &TForm7::BitBtn1Click);
    BitBtn2->OnClick = Handler(this, &TForm7::BitBtn2Click);
    BitBtn3->OnClick = Handler(this, &TForm7::BitBtn3Click);
    BitBtn4->OnClick = Handler(this, &TForm7::BitBtn4Click);
    // The popup's "Imprimir" runs the same handler as the summary button, so it writes the
    // accounting summary PDF.
    Imprimir->OnExecute = Handler(this, &TForm7::BitBtn4Click);
    ExportarCsv->OnExecute = Handler(this, &TForm7::Exportarencvs1Click);

    OnCreate = Handler(this, &TForm7::FormCreate);
    OnClose = Handler(this, &TForm7::FormClose);
    // Called after the OnCreate handler is attached, so FormCreate and Opening find every control
    // already built.
    DoCreate();
}

TForm7::~TForm7() {
    if (Form7 == this)
        Form7 = nullptr;
}

// Throws when no company is open, so every caller stops here instead of reaching a null Data; each
// call builds a new view over the company's database.
TMonthDocuments TForm7::Documents() const {
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    return TMonthDocuments(*Data->QNTDB, Data->claveEmpresa);
}

// The month is the month tab index plus one, and the year is the year tab index plus kFirstYear;
// year tab 2 with month tab 0 gives January of kFirstYear + 2.
TMonth TForm7::SelectedMonth() const {
    return {TabControl2->TabIndex() + 1, TabControl1->TabIndex() + kFirstYear};
}

void TForm7::FormCreate(TObject*) {
    Opening();
}

// Selects the tabs for today's date and writes the titled headers. It enables the branch controls
// only for a main office, loads the company's opening month, applies the VAT settings file and
// sets up the dialogs. It also runs after each SAT report, so the tabs jump back to today then.
void TForm7::Opening() {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    TabControl1->SetTabIndex(year - kFirstYear);
    TabControl2->SetTabIndex(month - 1);
    for (int c = 4; c < 9; ++c)
        StringGrid1->SetCells(c, 0, kColumns[c].title);

    const TMonthDocuments documents = Documents();
    const bool mainOffice = documents.HasMainOffice();
    ListBox1->SetEnabled(mainOffice);
    BitBtn1->SetEnabled(mainOffice);
    BitBtn2->SetEnabled(mainOffice);

    // The grid starts on the month the company was opened in, whatever the tabs show.
    const TMonth opening{Data->mesActual.Month, Data->mesActual.Year};
    if (documents.Exists(opening))
        ShowRows(documents.Rows(opening));

    // From 2010 on the VAT rates 10 and 15 of an old settings file become 11 and 16.
    const std::string ivaIni = (fs::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "IVA.ini")).string();
    // The error_code overload makes a filesystem error count as a missing file instead of
    // throwing.
    std::error_code ec;
    if (fs::exists(ivaIni, ec))
        Productos::LeeTasaIVA(ivaIni, Date());

    // SaveDialog2 serves both the document copy and the summary; the summary handler overwrites
    // its file name each time.
    SaveDialog2->Filter = "Saved File|*.sav";
    SaveDialog2->FileName = "saved.sav";
    SaveDialog2->Title = ProductName;
    SaveDialog1->Filter = "Reporte Mensual SAT|*.txt";
    SaveDialog1->DefaultExt = "txt";
    SaveDialog1->FileName = "saved.txt";
    SaveDialog1->Title = "Reporte mensual SAT " + std::string(ProductName);
    SaveDialog3->Filter = "Archivo Separado por comas (Excel)|*.csv";
    SaveDialog3->DefaultExt = "csv";
    SaveDialog3->Title = "Exportar a csv (Excel) " + std::string(ProductName);
    OpenDialog1->Filter = "Reporte mensual de Sucursal|*.suc";
    OpenDialog1->DefaultExt = "suc";
    OpenDialog1->Title = "Reporte menual de Sucursales " + std::string(ProductName);
}

void TForm7::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form7, Action);
}

// The row count is one more than the rows, leaving room for the fixed header, so an empty list
// leaves only the header. Columns 1 and 2 stay blank because DrawCell paints their pictures;
// column 0 keeps the state as a number that DrawCell compares with "0".
void TForm7::ShowRows(const std::vector<TMonthRow>& rows) {
    StringGrid1->SetRowCount(int(rows.size()) + 1);
    int r = 1;
    for (const TMonthRow& row : rows) {
        StringGrid1->SetCells(0, r, IntToStr(row.state));
        StringGrid1->SetCells(1, r, "");
        StringGrid1->SetCells(2, r, "");
        StringGrid1->SetCells(3, r, row.idfact);
        StringGrid1->SetCells(4, r, row.rfc_fac);
        StringGrid1->SetCells(5, r, SerieFolioText(row.serie, row.folio));
        StringGrid1->SetCells(6, r, row.fecha);
        StringGrid1->SetCells(7, r, GridAmount("########0.00", row.total));
        StringGrid1->SetCells(8, r, GridAmount("########0.00", row.imp));
        ++r;
    }
}

void TForm7::LoadMonth() {
    // Shrinking to the header first means a month without a table shows an empty grid rather than
    // the rows of the previous month.
    StringGrid1->SetRowCount(1);
    const TMonthDocuments documents = Documents();
    const TMonth month = SelectedMonth();
    if (documents.Exists(month))
        ShowRows(documents.Rows(month));
    StringGrid1->Invalidate();
}

void TForm7::TabControl1Change(TObject*) {
    LoadMonth();
}

// Only a month change updates Edit1, and only when that month has a table; otherwise Edit1 keeps
// its last text.
void TForm7::TabControl2Change(TObject*) {
    LoadMonth();
    const TMonthDocuments documents = Documents();
    if (documents.Exists(SelectedMonth()))
        Edit1->SetText(documents.TableName(SelectedMonth()) + ".DB");
}

// The header row is white text on black. Body cells get a white fill, then a picture in columns 0
// to 2, centered text in 4 to 6 and DrawAmountCell in 7 and 8, while column 3 stays blank.
// Centering starts text at left plus half the spare width: a 130-wide cell with 70-wide text
// starts 30 pixels in. Every cell ends with a black frame.
void TForm7::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    TCanvas& canvas = StringGrid1->Canvas();
    const int width = Rect.Width();
    // Draws nothing without a company or an image list, or when the index is not below the list's
    // count.
    const auto picture = [&](int index) {
        if (Data && Data->ImageList1 && index < Data->ImageList1->Count())
            Data->ImageList1->Draw(canvas, Rect.Left + 5, Rect.Top + 2, index);
    };
    const std::string text = StringGrid1->Cells(ACol, ARow);
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
        canvas.FillRect(Rect);
        canvas.TextOut(Rect.Left + (width - canvas.TextWidth(text)) / 2, Rect.Top + 2, text);
    } else {
        canvas.Brush().Color = clWhite;
        canvas.Font().SetColor(clBlack);
        canvas.FillRect(Rect);
        if (ACol == 0)
            picture(text == "0" ? kPictureCancelled : kPictureValid);
        else if (ACol == 1)
            picture(kPictureCopy);
        else if (ACol == 2)
            picture(kPictureCancel);
        else if (ACol >= 4 && ACol <= 6)
            canvas.TextOut(Rect.Left + (width - canvas.TextWidth(text)) / 2, Rect.Top + 2, text);
        else if (ACol >= 7) {
            DrawAmountCell(canvas, Rect, text);
        }
    }
    canvas.Brush().Color = clBlack;
    canvas.FrameRect(Rect);
}

void TForm7::StringGrid1MouseMove(TObject*, TShiftState, int X, int Y) {
    static constexpr const char* kHints[3] = {"Estado de la factura Vigente/Cancelada",
                                              "Copia la factura a...", "Cancela la factura"};
    // The three hints match the state, copy and cancel columns in that order.
    FollowCellHint(StringGrid1, StaticText1, kHints, X, Y);
}

void TForm7::StringGrid1MouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    // Only the left button acts; CellAt turns the pixel position into a column and row.
    if (Button != TMouseButton::mbLeft)
        return;
    int col, row;
    CellAt(StringGrid1, X, Y, col, row);
    CellCommand(col, row);
}

void TForm7::CellCommand(int ACol, int ARow) {
    // The header row and positions past the last row are ignored.
    if (ARow < 1 || ARow >= StringGrid1->RowCount())
        return;
    if (ACol == 1)
        CopyDocument(ARow);
    else if (ACol == 2)
        AskToCancel(ARow);
}

// Only the folder of the chosen save path is used; the XML and the PDF beside it keep their own
// names. The key takes the company and issuer from Data, and serie and folio split from column 5.
// A failed copy does not stop the other, and the message lists each failure on its own line.
void TForm7::CopyDocument(int row) {
    if (!SaveDialog2->Execute())
        return;
    const fs::path folder = fs::path(SaveDialog2->FileName).parent_path();
    StoredDocumentPath::TDocumentKey key{Data->claveEmpresa, Data->emisorRFC, {}, {}};
    SplitSerieFolio(StringGrid1->Cells(5, row), key.serie, key.folio);
    const std::string xml = StoredDocumentPath::Xml(*Data->QNTDB, key);
    std::string failures;
    for (const std::string& source : {xml, StoredDocumentPath::PdfBesideXml(xml)})
        if (const auto failure = StoredDocumentPath::CopyInto(source, folder))
            failures += *failure + "\n";
    if (!failures.empty())
        Dialogs().MessageBox(ProductCaption(" Copiar factura"),
                             "No se copiaron todos los archivos:\n" + failures, MsgIcon::Warning,
                             MsgButtons::Ok);
}

void TForm7::AskToCancel(int row) {
    // Without a company or the cancel permission, the click does nothing and shows no message.
    if (!Data || !Data->verificaAcceso(TPermiso::cancel))
        return;
    if (Dialogs().MessageBox(ProductCaption(" Cancelar factura"),
                             "¿Desea cancelar la factura " + StringGrid1->Cells(5, row) + " ?",
                             MsgIcon::Question, MsgButtons::YesNo) == ModalResult::Yes)
        CancelInvoice(StringGrid1->Cells(3, row));
}

// Builds the cancellation for the company's current month and cancels the document of the selected
// month by its id from column 3. Any exception is kept as text, so the grid is reloaded in every
// case before the error is shown. The tax portal opens only for a finished cancellation whose
// kind's rule asks for it.
void TForm7::CancelInvoice(const std::string& idfact) {
    std::optional<TCancelled> cancelled;
    std::string failure;
    try {
        TCancellation cancellation(*Data->QNTDB, Data->claveEmpresa,
                                   {Data->mesActual.Month, Data->mesActual.Year});
        cancelled = cancellation.Cancel(idfact, SelectedMonth());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (cancelled && RuleOf(cancelled->kind).opensPortal)
        OpenTaxPortal();
    LoadMonth();
    if (!failure.empty())
        Dialogs().MessageBox(ProductCaption(" Cancelar factura"),
                             "No se canceló la factura; nada de la cancelación quedó escrito.\n" + failure,
                             MsgIcon::Error, MsgButtons::Ok);
}

void TForm7::OpenTaxPortal() {
    ShellOpenOrTell(Caption(), Unit1::PortalCFDI());
}

void TForm7::BitBtn2Click(TObject*) {
    if (!OpenDialog1->Execute())
        return;
    // A file already in the list under the same path text is not added twice.
    if (ListBox1->Items().IndexOf(OpenDialog1->FileName) < 0)
        ListBox1->Items().Add(OpenDialog1->FileName);
}

void TForm7::BitBtn1Click(TObject*) {
    const int index = ListBox1->ItemIndex();
    // ItemIndex is -1 when nothing is selected, and then nothing is removed.
    if (index >= 0)
        ListBox1->Items().Delete(index);
}

// Every listed branch file is checked against the issuer RFC and the selected month, with one
// message per file that does not match. The standard file name is proposed only when all match,
// but the report can still be saved either way.
void TForm7::BitBtn3Click(TObject*) {
    const TMonth month = SelectedMonth();
    bool allMatch = true;
    for (int i = 0; i < ListBox1->Items().Count(); ++i) {
        const std::string path = ListBox1->Items()[i];
        if (!MonthlyTaxReport::BranchFileMatches(path, Data->emisorRFC, month)) {
            allMatch = false;
            Dialogs().MessageBox(ProductCaption(" Reporte Inválido"),
                                 "Reporte de sucursal " + fs::path(path).filename().string() +
                                     " no corresponde a la fecha del reporte que desea crear.",
                                 MsgIcon::Information, MsgButtons::Ok);
        }
    }
    if (allMatch)
        SaveDialog1->FileName = MonthlyTaxReport::FileName(Data->emisorRFC, month);
    if (SaveDialog1->Execute()) {
        const std::string report = MonthlyTaxReport::Build(Documents(), month);
        // The report is written under the standard name in the chosen folder, whatever name was
        // typed. A failed write throws, so Opening below is not reached.
        const fs::path target = fs::path(SaveDialog1->FileName).parent_path() /
                                MonthlyTaxReport::FileName(Data->emisorRFC, month);
        if (!ReplaceFileContents(target.string(), report))
            throw Exception("No se pudo escribir " + target.string() + ".");
        Dialogs().MessageBox(ProductCaption(" Reportes mensuales"), "Reporte mensual generado...",
                             MsgIcon::Information, MsgButtons::Ok);
        StringGrid1->SetRowCount(1);
    }
    Opening();
}

// Does nothing for a month without a table. The PDF goes to the chosen folder under the standard
// name. Build errors and PDF errors each show their own message and stop. After writing, the user
// may open the PDF in the main window's viewer when Form1 exists.
void TForm7::BitBtn4Click(TObject*) {
    const TMonthDocuments documents = Documents();
    const TMonth month = SelectedMonth();
    if (!documents.Exists(month))
        return;
    const std::string name = MonthlySummary::FileName(month, Data->emisorRFC);
    SaveDialog2->FileName = name;
    if (!SaveDialog2->Execute())
        return;
    const std::string path = (fs::path(SaveDialog2->FileName).parent_path() / name).string();
    const char* const caption = " Reportes mensuales";

    // The repaired issuer texts stay in the data module for the rest of the run.
    MonthlySummary::TIssuer issuer{Data->emisorNombre,
                                   Data->emisorRFC,
                                   Data->emisorDomicilio.calle,
                                   Data->emisorDomicilio.noExterior,
                                   Data->emisorDomicilio.noInterior,
                                   Data->emisorDomicilio.colonia,
                                   Data->emisorDomicilio.cp,
                                   Data->emisorDomicilio.localidad,
                                   Data->emisorDomicilio.municipio,
                                   Data->emisorDomicilio.estado,
                                   Data->emisorDomicilio.pais};
    MonthlySummary::RepairIssuerTexts(issuer);
    // Only the name, street and colonia are written back; the other repaired fields reach WritePdf
    // alone.
    Data->emisorNombre = issuer.nombre;
    Data->emisorDomicilio.calle = issuer.calle;
    Data->emisorDomicilio.colonia = issuer.colonia;

    MonthlySummary::TSummary summary;
    try {
        summary = MonthlySummary::Build(MonthlySummary::Read(documents, month));
    } catch (const std::exception& e) {
        Dialogs().MessageBox(ProductCaption(caption),
                             std::string("No se generó el resumen contable.\n") + e.what(), MsgIcon::Error,
                             MsgButtons::Ok);
        return;
    }
    try {
        const std::string logo =
            (fs::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "dimage.bmp")).string();
        MonthlySummary::WritePdf(summary, issuer, month, logo, path, this);
    } catch (const std::exception&) {
        Dialogs().MessageBox(ProductCaption(caption),
                             "Usted esta deseando sobreecribir este archivo, cierre el archivo.",
                             MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    if (Dialogs().MessageBox("Imprimiendo", "¿Desea imprimir este reporte?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes &&
        Form1)
        Form1->muestraVisor(path);
}

// Asks for the target before checking the month, so a month without a table ends silently after
// the dialog. A failed write throws instead of showing a message.
void TForm7::Exportarencvs1Click(TObject*) {
    if (!SaveDialog3->Execute())
        return;
    const TMonthDocuments documents = Documents();
    const TMonth month = SelectedMonth();
    if (!documents.Exists(month))
        return;
    const std::string csv = MonthCsv::Build(documents, month);
    if (!ReplaceFileContents(SaveDialog3->FileName, csv))
        throw Exception("No se pudo escribir " + SaveDialog3->FileName + ".");
    Dialogs().MessageBox(ProductCaption(" Exportar a csv"), "Archivo de exportación creado",
                         MsgIcon::Information, MsgButtons::Ok);
}

void ShowForm7() {
    ShowSingleWindow(Form7);
    Form7->BringToFront();
}
