/*
 * Builds the "Exportar a COI 5.x" window: a date picker, a value list with a branch row and the
 * account rows, a progress bar and a save dialog. On create it shows the company's saved accounts
 * and offers the branch aliases, choosing MATRIZ when it is one of them. "Guardar" proposes a file
 * name, checks the four accounts before anything is written, saves them to the company settings,
 * reads the day's movements of the branch and writes one ".Pol" file for each kind, income then
 * egress, beside the chosen file. Form23 points at the open window and is cleared when it closes
 * or is destroyed.
 */
#include "Unit23.h"

#include "ChildWindows.h"
#include "CompanyTables.h"
#include "DialogService.h"
#include "Exceptions.h"
#include "Unit9.h"

#include <filesystem>

namespace fs = std::filesystem;
using namespace CoiPolicy;

TForm23* Form23 = nullptr;

namespace {

constexpr const char* kBranchRow = "Sucursal/Matriz";
constexpr const char* kCaption = "Exportar a COI 5.x";

} // namespace

TForm23::TForm23(TComponent* Owner) : TForm(Owner) {
    SetName("Form23");
    SetCaption(kCaption);
    SetBorderStyle(TFormBorderStyle::bsSingle);
    SetBorderIcons({TBorderIcon::biSystemMenu});
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poDesktopCenter);
    SetClientWidth(400);
    SetClientHeight(224);
    Font().SetSize(8);

    ActionList1 = new TActionList(this);
    Action1 = ActionList1->Add("Action1", "Guardar");
    ActionToolBar1 = new TToolBar(this);
    ActionToolBar1->SetAlign(TAlign::alTop);
    ActionToolBar1->SetShowCaptions(true);
    ActionToolBar1->AddAction(Action1);

    DateTimePicker1 = new TDateTimePicker(this);
    DateTimePicker1->SetBounds(8, 36, 186, 21);
    ValueListEditor1 = new TValueListEditor(this);
    ValueListEditor1->SetBounds(8, 64, 384, 124);
    ValueListEditor1->SetColWidths(0, 190);
    ValueListEditor1->SetTitleCaptions("", "");
    // The branch row comes first, then the account rows; every later lookup goes by these row
    // captions.
    ValueListEditor1->InsertRow(kBranchRow, "", true);
    for (const char* row : kAccountRows)
        ValueListEditor1->InsertRow(row, "", true);
    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetBounds(8, 198, 384, 16);
    ProgressBar1->SetStep(1);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Title = kCaption;
    SaveDialog1->Filter = "Poliza modelo de COI 5.x|*.Pol";

    Action1->OnExecute = Handler(this, &TForm23::Action1Execute);
    OnCreate = Handler(this, &TForm23::FormCreate);
    OnClose = Handler(this, &TForm23::FormClose);
    DoCreate();
}

TForm23::~TForm23() {
    if (Form23 == this)
        Form23 = nullptr;
}

void TForm23::FormCreate(TObject*) {
    DateTimePicker1->SetDate(Date());
    for (const char* row : kAccountRows)
        ValueListEditor1->ItemProps(row).EditMask = "0000000000";
    TItemProp& branch = ValueListEditor1->ItemProps(kBranchRow);
    // Without an open company the rows stay empty and the branch has no pick list.
    if (!Data)
        return;
    const TAccounts saved = ReadAccounts(SettingsPath(Data->claveEmpresa));
    // The pointers follow the order of kAccountRows, so row i shows field i; Accounts() reads them
    // back in the same order.
    const std::string* values[4] = {&saved.COV, &saved.CDV, &saved.COVC, &saved.CDVC};
    for (int i = 0; i < 4; ++i)
        ValueListEditor1->SetValues(kAccountRows[i], *values[i]);

    branch.PickList = BranchAliases(*Data->QNTDB, Data->claveEmpresa);
    // When MATRIZ is not among the aliases, the branch row stays empty.
    for (const std::string& alias : branch.PickList)
        if (alias == "MATRIZ")
            ValueListEditor1->SetValues(kBranchRow, "MATRIZ");
}

void TForm23::FormClose(TObject*, TCloseAction& Action) {
    // caFree destroys the window; clearing Form23 makes ShowForm23 build a new one next time.
    Action = TCloseAction::caFree;
    Form23 = nullptr;
}

TAccounts TForm23::Accounts() const {
    // The positional order must match the field order used by FormCreate: rows 0 to 3 are COV,
    // CDV, COVC, CDVC.
    return {CleanAccount(ValueListEditor1->Values(kAccountRows[0])),
            CleanAccount(ValueListEditor1->Values(kAccountRows[1])),
            CleanAccount(ValueListEditor1->Values(kAccountRows[2])),
            CleanAccount(ValueListEditor1->Values(kAccountRows[3]))};
}

void TForm23::Action1Execute(TObject*) {
    const TAccounts accounts = Accounts();
    const TDateTime day = DateTimePicker1->Date();
    const std::string branch = ValueListEditor1->Values(kBranchRow);
    const std::string rfc = Data ? Data->emisorRFC : std::string();
    // The proposed name is the income one; only the folder of the user's choice is used later.
    SaveDialog1->FileName = BaseName(rfc, branch, day, TKind::Income);
    if (!SaveDialog1->Execute())
        return;
    // An account that is not ten digits would post to an account COI does not have.
    const int invalid = InvalidAccount(accounts);
    // The check comes before SaveAccounts, so an invalid account is never stored in the settings.
    if (invalid >= 0) {
        Dialogs().MessageBox(kCaption,
                             "La cuenta \"" + std::string(kAccountRows[invalid]) +
                                 "\" debe tener exactamente 10 dígitos; no se exportó ninguna póliza.",
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    if (!Data)
        return;
    SaveAccounts(SettingsPath(Data->claveEmpresa), accounts);
    const auto movements = ReadMovements(*Data->QNTDB, Data->claveEmpresa, branch, day);
    // With no movements nothing else is written, though the accounts are already saved.
    if (!movements)
        return;
    ProgressBar1->SetMin(0);
    // Each of the two kinds steps the bar once per movement, so 5 movements give a maximum of 10,
    // reached after the egress pass.
    ProgressBar1->SetMax(int(movements->size()) * 2);
    ProgressBar1->SetPosition(0);
    int year = 0, month = 0, dayOfMonth = 0;
    // Only the day of the month goes to PolicyText.
    DecodeDate(day, year, month, dayOfMonth);
    const fs::path folder = fs::path(SaveDialog1->FileName).parent_path();
    for (const TKind kind : {TKind::Income, TKind::Egress}) {
        for (size_t i = 0; i < movements->size(); ++i)
            ProgressBar1->StepIt();
        const std::string text = PolicyText(kind, dayOfMonth, accounts, *movements);
        // An empty policy text writes no file for that kind; each file name is rebuilt for its
        // kind, so the income and egress files stay apart.
        if (!text.empty())
            WriteFile((folder / (BaseName(rfc, branch, day, kind) + ".Pol")).string(), text);
    }
}

void ShowForm23() {
    ShowSingleWindow(Form23);
    Form23->BringToFront();
}
