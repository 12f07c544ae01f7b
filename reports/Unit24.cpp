/*
 * Builds the "Mis Cuentas Contables" window: year tabs along the bottom, month tabs nested inside
 * them, and two owner-drawn five-column grids, one with the month's balances and one with the
 * year's. Each tab change reloads both lists into m_month and m_year and refills both grids. The
 * print action sends those cached lists and the month's journal to WritePdf, then offers the
 * written file to the main window's viewer. Form24 points at the open window and is cleared when
 * the window is destroyed.
 */
#include "Unit24.h"

#include "ChildWindows.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"
#include "GridCells.h"
#include "ImgList.h"
#include "Program.h"
#include "ProgramPictures.h"
#include "ReportCalendar.h"
#include "Unit1.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace AccountBalances;

TForm24* Form24 = nullptr;

namespace {

// The header of both grids; FillGrid writes it into row 0.
constexpr const char* kHeader[5] = {"Cuenta", "Descripción", "Debe", "Haber", "Saldo"};

void FillGrid(TStringGrid* grid, const std::vector<TBalance>& rows) {
    // One row per balance, plus the header in row 0.
    grid->SetRowCount(int(rows.size()) + 1);
    for (int c = 0; c < 5; ++c)
        grid->SetCells(c, 0, kHeader[c]);
    int r = 1;
    for (const TBalance& b : rows) {
        grid->SetCells(0, r, b.cuenta);
        grid->SetCells(1, r, b.descrip);
        grid->SetCells(2, r, CurrToStr(b.debe));
        grid->SetCells(3, r, CurrToStr(b.haber));
        grid->SetCells(4, r, CurrToStr(b.saldo));
        ++r;
    }
    // The repaint goes through DrawCell, which does all the drawing because default drawing is
    // off.
    grid->Invalidate();
}

// The grid fills its group box below the caption.
TStringGrid* BalanceGrid(TGroupBox* parent, const int (&widths)[5]) {
    auto* grid = new TStringGrid(parent);
    // The grid is inset 6 px on each side and starts 18 px down, below the group box caption.
    grid->SetBounds(6, 18, parent->Width() - 12, parent->Height() - 24);
    grid->SetColCount(5);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(16);
    // With default drawing off, the grid paints nothing itself; DrawCell draws every cell.
    grid->SetDefaultDrawing(false);
    for (int c = 0; c < 5; ++c)
        grid->SetColWidths(c, widths[c]);
    return grid;
}

} // namespace

TForm24::TForm24(TComponent* Owner) : TForm(Owner) {
    SetName("Form24");
    SetCaption("Mis Cuentas Contables");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(789);
    SetClientHeight(475);
    Font().SetSize(8);

    ActionList1 = new TActionList(this);
    if (Data)
        ActionList1->SetImages(Data->ImageList1);
    Action1 = ActionList1->Add("Action1", "Imprimir");
    Action1->SetImageIndex(kPicturePrint);
    ActionToolBar1 = new TToolBar(this);
    ActionToolBar1->SetAlign(TAlign::alRight);
    ActionToolBar1->SetWidth(70);
    ActionToolBar1->SetShowCaptions(true);
    ActionToolBar1->AddAction(Action1);

    TabControl1 = new TTabControl(this);
    // The year tabs fill the client area left of the 70 px toolbar.
    TabControl1->SetBounds(0, 0, ClientWidth() - ActionToolBar1->Width(), ClientHeight());
    TabControl1->SetTabPosition(TTabPosition::tpBottom);
    for (const std::string& year : ReportCalendar::YearTexts())
        TabControl1->Tabs().Add(year);
    TabControl2 = new TTabControl(TabControl1);
    // The month tabs sit inside the year tabs, inset 4 px and above the year tab strip.
    TabControl2->SetBounds(4, 4, TabControl1->Width() - 8,
                           TabControl1->Height() - TabControl1->TabHeight() - 8);
    TabControl2->SetTabPosition(TTabPosition::tpBottom);
    for (const char* month : ReportCalendar::kMonths)
        TabControl2->Tabs().Add(month);

    // The free height is split between the two boxes; the second takes the odd pixel, so 401 gives
    // 200 and 201.
    const int inner = TabControl2->Height() - TabControl2->TabHeight() - 8;
    GroupBox1 = new TGroupBox(TabControl2);
    GroupBox1->SetCaption("Mi Cuenta del Mes");
    GroupBox1->SetBounds(4, 4, TabControl2->Width() - 8, inner / 2);
    GroupBox2 = new TGroupBox(TabControl2);
    GroupBox2->SetCaption("Mis Cuentas del Ejercicio");
    GroupBox2->SetBounds(4, 4 + inner / 2, TabControl2->Width() - 8, inner - inner / 2);
    StringGrid1 = BalanceGrid(GroupBox1, {81, 330, 70, 75, 73});
    StringGrid2 = BalanceGrid(GroupBox2, {80, 332, 70, 75, 73});

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->FileName = "Reporte";
    SaveDialog1->Filter = "Reportes PDF|*.pdf";

    TabControl1->OnChange = Handler(this, &TForm24::TabControl1Change);
    TabControl2->OnChange = Handler(this, &TForm24::TabControl2Change);
    StringGrid1->OnDrawCell = Handler(this, &TForm24::StringGrid1DrawCell);
    StringGrid2->OnDrawCell = Handler(this, &TForm24::StringGrid2DrawCell);
    Action1->OnExecute = Handler(this, &TForm24::Action1Execute);
    OnCreate = Handler(this, &TForm24::FormCreate);
    OnClose = Handler(this, &TForm24::FormClose);
    DoCreate();
}

TForm24::~TForm24() {
    if (Form24 == this)
        Form24 = nullptr;
}

int TForm24::SelectedYear() const {
    // Tab i is taken as year kFirstYear + i; FormCreate uses the same mapping backwards.
    return TabControl1->TabIndex() + ReportCalendar::kFirstYear;
}

void TForm24::FormCreate(TObject*) {
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // Month tab i is month i + 1, the inverse of SelectedMonth.
    TabControl1->SetTabIndex(year - ReportCalendar::kFirstYear);
    TabControl2->SetTabIndex(month - 1);
    // Loads the current month's balances once when the window is created.
    LoadAccountBalances(month, year);
    SaveDialog1->Title = "Cuentas Contables " + std::string(ProductName);
}

void TForm24::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form24, Action);
}

void TForm24::TabControl1Change(TObject*) {
    LoadAccountBalances(SelectedMonth(), SelectedYear());
}

void TForm24::TabControl2Change(TObject*) {
    LoadAccountBalances(SelectedMonth(), SelectedYear());
}

void TForm24::LoadAccountBalances(int month, int year) {
    // Thrown from FormCreate as well, so without a company the window does not get past creation.
    if (!Data)
        throw Exception("No hay una empresa abierta.");
    m_month = MonthBalances(*Data->QNTDB, Data->claveEmpresa, month, year);
    m_year = YearBalances(*Data->QNTDB, Data->claveEmpresa, year);
    FillGrid(StringGrid1, m_month);
    FillGrid(StringGrid2, m_year);
}

void TForm24::StringGrid1DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawCell(StringGrid1, ACol, ARow, Rect);
}

void TForm24::StringGrid2DrawCell(TObject*, int ACol, int ARow, TRect Rect, TGridDrawState) {
    DrawCell(StringGrid2, ACol, ARow, Rect);
}

void TForm24::DrawCell(TStringGrid* grid, int ACol, int ARow, TRect Rect) {
    // Every paint sets the row back to 16 px.
    grid->SetRowHeights(ARow, 16);
    TCanvas& canvas = grid->Canvas();
    if (ARow == 0) {
        canvas.Brush().Color = clBlack;
        canvas.Font().SetColor(clWhite);
    } else if (IsParentRow(ARow)) {
        canvas.Brush().Color = RGB(170, 170, 170);
        canvas.Font().SetColor(clWhite);
    } else {
        canvas.Brush().Color = clWhite;
        canvas.Font().SetColor(clBlack);
    }
    canvas.FillRect(Rect);
    const std::string text = grid->Cells(ACol, ARow);
    // The header and the account column are centred, the description is left-aligned, and the
    // amount columns go through DrawAmountCell.
    if (ARow == 0 || ACol == 0)
        canvas.TextRect(Rect, Rect.Left + (Rect.Width() - canvas.TextWidth(text)) / 2, Rect.Top + 2, text);
    else if (ACol == 1)
        canvas.TextRect(Rect, Rect.Left, Rect.Top + 2, text);
    else
        DrawAmountCell(canvas, Rect, text);
    // FrameRect uses the brush colour set above, so each row's border takes its fill colour.
    canvas.FrameRect(Rect);
}

void TForm24::Action1Execute(TObject*) {
    if (!Data)
        return;
    const int month = SelectedMonth();
    const int year = SelectedYear();
    const std::string name = FileName(month, year, Data->emisorRFC);
    // The dialog proposes the generated name without its last four characters, in the folder
    // chosen last time.
    SaveDialog1->FileName =
        (fs::path(SaveDialog1->FileName).parent_path() / name.substr(0, name.size() - 4)).string();
    if (!SaveDialog1->Execute())
        return;
    // Only the folder of the user's choice is kept; the file is always named by FileName, whatever
    // was typed.
    const std::string path = (fs::path(SaveDialog1->FileName).parent_path() / name).string();
    const std::string caption = std::string(ProductName) + " Imprimiendo";
    // A report that could not be written is not offered: the preview would show a missing or an
    // older file.
    try {
        // The cached lists match the tabs, because every tab change reloads them before printing
        // is possible.
        WritePdf(m_month, m_year, Journal(*Data->QNTDB, Data->claveEmpresa, month, year), Data->claveEmpresa,
                 month, year, path, this);
    } catch (const std::exception& e) {
        Dialogs().MessageBox(caption, std::string("No se generó el reporte contable.\n") + e.what(),
                             MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The viewer opens only when the user answers Yes and the main window exists.
    if (Dialogs().MessageBox(caption, "¿Desea imprimir este reporte?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes &&
        Form1)
        Form1->muestraVisor(path);
}

void ShowForm24() {
    ShowSingleWindow(Form24);
    Form24->BringToFront();
}
