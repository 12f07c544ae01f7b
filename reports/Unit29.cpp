/*
 * Builds the "Reporte de venta" window: an interval (exact dates, a year from ComboBox3, or
 * everything), a filter on one RFC or one branch, four grouping boxes, and two lists: ListBox1
 * holds the available column keys and ListBox2 the chosen ones in display order. Print checks the
 * input, lets SalesReport::Expressions prune both lists to what the grouping can show, reads the
 * full options, keeps the statement in m_lastSql, reads the report, writes the PDF and offers it
 * to the viewer. BitBtn5 resets both lists after every print attempt, whether it succeeds, stops
 * early or throws.
 */
#include "Unit29.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Format.h"
#include "ProgramFolder.h"
#include "QuoteIdent.h"
#include "ReportCalendar.h"
#include "TQuery.h"
#include "Unit1.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace SalesReport;

TForm29* Form29 = nullptr;

namespace {

constexpr const char* kCaption = "Reportes ERP";
constexpr const char* kAll = "Seleccionar Todos";

std::vector<std::string> Items(const TListBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->Items().Count(); ++i)
        out.push_back(list->Items()[i]);
    return out;
}

void SetItems(TListBox* list, const std::vector<std::string>& items) {
    list->Items().Clear();
    for (const std::string& item : items)
        list->Items().Add(item);
}

// Moves the selected item of `from` to the end of `to`.
void MoveSelected(TListBox* from, TListBox* to) {
    // Without a selection nothing moves.
    const int i = from->ItemIndex();
    if (i < 0)
        return;
    // Items go to the end, so the chosen order is the order in which they were moved.
    to->Items().Add(from->Items()[i]);
    from->Items().Delete(i);
}

TComboBox* DropDownList(TWinControl* parent, int x, int y, int width) {
    auto* box = new TComboBox(parent);
    // A drop-down list allows no typed text, so Text() is always one of the items or empty;
    // Options relies on this when comparing with kAll and "RFC".
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->SetBounds(x, y, width, 21);
    return box;
}

TLabel* LabelAt(TWinControl* parent, int x, int y, const char* text) {
    auto* label = new TLabel(parent);
    label->SetCaption(text);
    label->SetBounds(x, y, 70, 16);
    return label;
}

int YearOf(TDateTime value) {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return y;
}

} // namespace

TForm29::TForm29(TComponent* Owner) : TForm(Owner) {
    SetName("Form29");
    SetCaption("Reporte de venta");
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(560);
    SetClientHeight(430);
    Font().SetSize(8);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetCaption("Intervalos de tiempo");
    GroupBox1->SetBounds(8, 8, 544, 104);
    RadioButton1 = new TRadioButton(GroupBox1);
    RadioButton1->SetCaption("Fechas Exactas");
    RadioButton1->SetBounds(12, 20, 120, 18);
    RadioButton2 = new TRadioButton(GroupBox1);
    RadioButton2->SetCaption("Ejercicio");
    RadioButton2->SetBounds(12, 46, 120, 18);
    RadioButton3 = new TRadioButton(GroupBox1);
    RadioButton3->SetCaption("Todo");
    RadioButton3->SetBounds(12, 72, 120, 18);
    LabelAt(GroupBox1, 150, 22, "De:");
    DateTimePicker1 = new TDateTimePicker(GroupBox1);
    DateTimePicker1->SetBounds(180, 18, 130, 21);
    LabelAt(GroupBox1, 330, 22, "Al:");
    DateTimePicker2 = new TDateTimePicker(GroupBox1);
    DateTimePicker2->SetBounds(360, 18, 130, 21);
    ComboBox3 = DropDownList(GroupBox1, 180, 44, 90);
    for (const std::string& year : ReportCalendar::YearTexts())
        ComboBox3->Items().Add(year);

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetCaption("Filtros");
    GroupBox2->SetBounds(8, 118, 270, 80);
    LabelAt(GroupBox2, 10, 22, "Filtrar por:");
    ComboBox1 = DropDownList(GroupBox2, 90, 18, 170);
    ComboBox1->Items().Add("RFC");
    ComboBox1->Items().Add("Sucursales");
    LabelAt(GroupBox2, 10, 50, "Condicion:");
    ComboBox2 = DropDownList(GroupBox2, 90, 46, 170);

    GroupBox3 = new TGroupBox(this);
    GroupBox3->SetCaption("Agrupar");
    GroupBox3->SetBounds(286, 118, 266, 80);
    CheckBox1 = new TCheckBox(GroupBox3);
    CheckBox1->SetCaption("por RFC");
    CheckBox1->SetBounds(12, 22, 110, 18);
    CheckBox2 = new TCheckBox(GroupBox3);
    CheckBox2->SetCaption("por Sucursal");
    CheckBox2->SetBounds(12, 48, 110, 18);
    CheckBox3 = new TCheckBox(GroupBox3);
    CheckBox3->SetCaption("por Mes");
    CheckBox3->SetBounds(140, 22, 110, 18);
    CheckBox4 = new TCheckBox(GroupBox3);
    CheckBox4->SetCaption("por Año");
    CheckBox4->SetBounds(140, 48, 110, 18);

    GroupBox4 = new TGroupBox(this);
    GroupBox4->SetCaption("Datos");
    GroupBox4->SetBounds(8, 204, 544, 180);
    ListBox1 = new TListBox(GroupBox4);
    ListBox1->SetBounds(12, 20, 220, 150);
    ListBox2 = new TListBox(GroupBox4);
    ListBox2->SetBounds(312, 20, 220, 150);
    // In order: "<<" resets the lists, "<" returns the selected column, ">" chooses the selected
    // column and ">>" chooses all; the buttons are stacked 34 px apart.
    const char* arrows[4] = {"<<", "<", ">", ">>"};
    TBitBtn** buttons[4] = {&BitBtn1, &BitBtn2, &BitBtn3, &BitBtn4};
    for (int i = 0; i < 4; ++i) {
        *buttons[i] = new TBitBtn(GroupBox4);
        (*buttons[i])->SetCaption(arrows[i]);
        (*buttons[i])->SetBounds(246, 28 + 34 * i, 52, 26);
    }
    BitBtn5 = new TBitBtn(this);
    BitBtn5->SetCaption("Imprimir");
    BitBtn5->SetBounds(350, 394, 96, 28);
    BitBtn6 = new TBitBtn(this);
    BitBtn6->SetCaption("Borrar Datos");
    BitBtn6->SetBounds(456, 394, 96, 28);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Title = kCaption;
    SaveDialog1->Filter = "Reporte ERP de Quenthora|*.pdf";

    ComboBox1->OnChange = Handler(this, &TForm29::ComboBox1Change);
    BitBtn1->OnClick = Handler(this, &TForm29::BitBtn1Click);
    BitBtn2->OnClick = Handler(this, &TForm29::BitBtn2Click);
    BitBtn3->OnClick = Handler(this, &TForm29::BitBtn3Click);
    BitBtn4->OnClick = Handler(this, &TForm29::BitBtn4Click);
    BitBtn5->OnClick = Handler(this, &TForm29::BitBtn5Click);
    BitBtn6->OnClick = Handler(this, &TForm29::BitBtn6Click);
    // All four boxes share one handler; the Sender tells which box was clicked.
    for (TCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        box->OnClick = Handler(this, &TForm29::CheckBox1Click);
    ResetColumns();
    RadioButton3->SetChecked(true);
    OnCreate = Handler(this, &TForm29::FormCreate);
    OnClose = Handler(this, &TForm29::FormClose);
    DoCreate();
}

TForm29::~TForm29() {
    if (Form29 == this)
        Form29 = nullptr;
}

void TForm29::FormCreate(TObject*) {
    const TDateTime now = Now();
    DateTimePicker1->SetDateTime(now);
    DateTimePicker2->SetDateTime(now);
    // Selects the current year when it is in the list; otherwise IndexOf gives -1 and nothing is
    // selected.
    ComboBox3->SetItemIndex(ComboBox3->Items().IndexOf(IntToStr(YearOf(now))));
    ComboBox1->SetItemIndex(0);
    // Called directly so that ComboBox2 is filled for "RFC" before the user changes anything.
    ComboBox1Change(ComboBox1);
}

void TForm29::FormClose(TObject*, TCloseAction& Action) {
    CloseBackToMainWindow(Form29, Action);
}

void TForm29::ComboBox1Change(TObject*) {
    ComboBox2->Items().Clear();
    // kAll is always the first item, and selecting it at the end leaves the report unfiltered by
    // default.
    ComboBox2->Items().Add(kAll);
    if (Data) {
        std::vector<std::string> values;
        if (ComboBox1->Text() == "Sucursales") {
            values = BranchAliases(*Data->QNTDB, Data->claveEmpresa);
        } else {
            TQuery q(*Data->QNTDB);
            // The group by gives each issued RFC once; the company table name is quoted as an
            // identifier.
            q.SQL.Add("select rfc_fac from " +
                      QuoteIdent(CompanyTableName("CFD_Reports", Data->claveEmpresa)) + " group by rfc_fac");
            values = FirstColumnTexts(q);
        }
        for (const std::string& v : values)
            ComboBox2->Items().Add(v);
    }
    ComboBox2->SetItemIndex(0);
}

void TForm29::ResetColumns() {
    ListBox2->Items().Clear();
    // The reset list does not include kCount, which comes back only when a grouping box is ticked
    // again.
    SetItems(ListBox1, ColumnKeys());
}

void TForm29::BitBtn1Click(TObject*) {
    ResetColumns();
}

void TForm29::BitBtn6Click(TObject*) {
    ResetColumns();
}

void TForm29::BitBtn2Click(TObject*) {
    MoveSelected(ListBox2, ListBox1);
}

void TForm29::BitBtn3Click(TObject*) {
    MoveSelected(ListBox1, ListBox2);
}

void TForm29::BitBtn4Click(TObject*) {
    // Moves every available column, keeping their order, after those already chosen.
    for (int i = 0; i < ListBox1->Items().Count(); ++i)
        ListBox2->Items().Add(ListBox1->Items()[i]);
    ListBox1->Items().Clear();
}

void TForm29::CheckBox1Click(TObject* Sender) {
    auto* box = dynamic_cast<TCheckBox*>(Sender);
    // Only a tick adds the count, and only when it is in neither list, so it is never listed
    // twice; unticking leaves it for Expressions to drop.
    if (box && box->Checked() && ListBox1->Items().IndexOf(kCount) < 0 &&
        ListBox2->Items().IndexOf(kCount) < 0)
        ListBox1->Items().Add(kCount);
}

TOptions TForm29::Options() const {
    TOptions o;
    o.byRfc = CheckBox1->Checked();
    o.byBranch = CheckBox2->Checked();
    o.byMonth = CheckBox3->Checked();
    o.byYear = CheckBox4->Checked();
    // A checked "Fechas Exactas" wins, then "Ejercicio"; otherwise the whole history is used.
    o.interval = RadioButton1->Checked()   ? TInterval::Exact
                 : RadioButton2->Checked() ? TInterval::Year
                                           : TInterval::All;
    if (o.interval == TInterval::Exact) {
        o.from = DateTimePicker1->Date();
        o.to = DateTimePicker2->Date();
    } else if (o.interval == TInterval::Year) {
        // The year's bounds are built as day/month/year text, so "2015" gives 01/01/2015 to
        // 31/12/2015.
        o.from = StrToDate("01/01/" + ComboBox3->Text());
        o.to = StrToDate("31/12/" + ComboBox3->Text());
    }
    // Filtering needs a selected item other than kAll.
    o.filtered = ComboBox2->Text() != kAll && ComboBox2->ItemIndex() >= 0;
    // When the filter is not on RFC, filterValue is taken as a branch alias.
    o.filterRfc = ComboBox1->Text() == "RFC";
    o.filterValue = ComboBox2->Text();
    return o;
}

void TForm29::BitBtn5Click(TObject*) {
    // Whatever happens, the next report starts from the full list of columns.
    try {
        Print();
    } catch (...) {
        ResetColumns();
        throw;
    }
    ResetColumns();
}

void TForm29::Print() {
    if (ListBox2->Items().Count() == 0) {
        Dialogs().MessageBox(kCaption, "¡Seleccione algún dato para mostrar!", MsgIcon::Error,
                             MsgButtons::Ok);
        return;
    }
    // The date order matters only for exact dates.
    if (RadioButton1->Checked() && DateTimePicker2->Date() < DateTimePicker1->Date()) {
        Dialogs().MessageBox(kCaption, "Las fechas son incorrectas, verifique nuevamente.", MsgIcon::Error,
                             MsgButtons::Ok);
        return;
    }
    std::vector<std::string> chosen = Items(ListBox2);
    std::vector<std::string> available = Items(ListBox1);
    // Expressions needs only the grouping flags; the interval and filter are read later by
    // Options().
    TOptions options;
    options.byRfc = CheckBox1->Checked();
    options.byBranch = CheckBox2->Checked();
    options.byMonth = CheckBox3->Checked();
    options.byYear = CheckBox4->Checked();
    const std::vector<std::string> expressions = Expressions(chosen, available, options);
    // The lists show what Expressions dropped, until BitBtn5 resets them after this call.
    SetItems(ListBox2, chosen);
    SetItems(ListBox1, available);
    if (YearOf(DateTimePicker1->Date()) != YearOf(DateTimePicker2->Date()))
        return;
    SaveDialog1->FileName = "ReporteERP.pdf";
    // Without a company nothing is read or written once the dialog closes.
    if (!SaveDialog1->Execute() || !Data)
        return;
    const std::string path = ReportPath(SaveDialog1->FileName);

    TReport report;
    std::string title;
    try {
        options = Options();
        // The statement is kept in m_lastSql; Read gets the same expressions and options.
        m_lastSql = Sql(expressions, options, Data->claveEmpresa);
        report = Read(*Data->QNTDB, chosen, expressions, options, Data->claveEmpresa);
        // For a year interval the combo's text gives the year; the pickers serve exact dates.
        title =
            TitleLine(options.interval, DateTimePicker1->Date(), DateTimePicker2->Date(), ComboBox3->Text());
    } catch (const std::exception& e) {
        Dialogs().MessageBox(kCaption, std::string("No se pudo leer el reporte.\n") + e.what(),
                             MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The issuer fields are given by position in the order TIssuer declares them.
    const MonthlySummary::TIssuer issuer{Data->emisorNombre,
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
    try {
        WritePdf(report, issuer,
                 (fs::path(ProgramFolder()) / "db" / (Data->claveEmpresa + "dimage.bmp")).string(), title,
                 path, this);
    } catch (const std::exception&) {
        Dialogs().MessageBox(kCaption, "Usted esta deseando sobrecribir este archivo, cierre el archivo.",
                             MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    // The viewer opens only when the user answers Yes and the main window exists.
    if (Dialogs().MessageBox("Imprimiendo", "¿Desea imprimir este reporte?", MsgIcon::Question,
                             MsgButtons::YesNo) == ModalResult::Yes &&
        Form1)
        Form1->muestraVisor(path);
}

void ShowForm29() {
    ShowSingleWindow(Form29);
    Form29->BringToFront();
}
